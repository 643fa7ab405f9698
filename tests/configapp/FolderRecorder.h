// Sees every folder that CreateFolderPath makes, with the security it is made with (Wine keeps
// none, so the tests look at what is asked of it).
#pragma once
#include "CreateFolderPath.h"
#include "DaclSummary.h"

#include <string>
#include <vector>

struct MadeFolder {
    std::string path;
    std::string dacl;   // DaclSummary of the descriptor, "default" without one
};

class FolderRecorder {
public:
    FolderRecorder() { Made().clear(); CurrentCreateDirectoryCall() = Record; }
    ~FolderRecorder() { CurrentCreateDirectoryCall() = CreateDirectoryA; }
    FolderRecorder(const FolderRecorder&) = delete;
    FolderRecorder& operator=(const FolderRecorder&) = delete;

    static std::vector<MadeFolder>& Made()
    {
        static std::vector<MadeFolder> made;
        return made;
    }

private:
    static BOOL WINAPI Record(LPCSTR path, LPSECURITY_ATTRIBUTES security)
    {
        Made().push_back({path, security ? DaclSummary(security->lpSecurityDescriptor) : "default"});
        return CreateDirectoryA(path, security);
    }
};
