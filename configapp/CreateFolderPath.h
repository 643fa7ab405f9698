// Making sure every folder of a full path exists.
#pragma once

// Creates the missing folders of a path such as "C:\OrviFileMon\Config", from the drive down.
// True when every folder after the drive exists or was created; false for a path that is not a
// full drive path of at most 260 bytes, a path that holds only a drive, or a failed creation.
bool CreateFolderPath(const char* path);
