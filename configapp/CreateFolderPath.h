// Making sure every folder of a full path exists.
#pragma once
#include <windows.h>

// Creates the missing folders of a path such as "C:\OrviFileMon\Config", from the drive down,
// each with the given security (null: the default). True when every folder after the drive exists
// or was created; false for a path that is not a full drive path of at most 260 bytes, a path that
// holds only a drive, or a failed creation.
bool CreateFolderPath(const char* path, SECURITY_ATTRIBUTES* security = nullptr);

// The call that creates one folder; tests replace it to see the security each folder gets (Wine
// keeps none).
using CreateDirectoryCall = BOOL(WINAPI*)(LPCSTR path, LPSECURITY_ATTRIBUTES security);
CreateDirectoryCall& CurrentCreateDirectoryCall();
