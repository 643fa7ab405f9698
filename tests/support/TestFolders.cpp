/*
 * Helpers that make, fill, read, count and remove files and folders. The ones that create, write
 * or remove report no failure, so a test that depends on the result has to look at the disk, for
 * example with FileExists or ReadBytes.
 */
#include "TestFolders.h"

#include <windows.h>

#include <fstream>
#include <sstream>

void RemoveTree(const std::string& folder)
{
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            std::string name = found.cFileName;
            // Following "." or ".." would recurse into this folder again or climb out into its
            // parent.
            if (name == "." || name == "..")
                continue;
            std::string path = folder + "\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(path);
            } else {
                // DeleteFile refuses read-only files, so the attribute is cleared first.
                SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileA(path.c_str());
            }
        } while (FindNextFileA(find, &found));
        // The search handle is closed before the folder is removed, as an open one can keep it in
        // place.
        FindClose(find);
    }
    RemoveDirectoryA(folder.c_str());
    // Does its work when the path names a file; for a folder it fails without effect.
    DeleteFileA(folder.c_str());
}

void MakeFolders(const std::string& folder)
{
    // Walk by characters: the second byte of a character such as 玕 is a backslash.
    const char* start = folder.c_str();
    for (const char* p = start; *p; p = CharNextA(p)) {
        // For "d:\a\b" the backslash at offset 2 is the root's and is skipped, the one at 4
        // creates "d:\a", and the call after the loop creates "d:\a\b". Folders that exist already
        // make the call fail harmlessly.
        if (*p == '\\' && p - start > 2)
            CreateDirectoryA(folder.substr(0, static_cast<size_t>(p - start)).c_str(), nullptr);
    }
    CreateDirectoryA(folder.c_str(), nullptr);
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    // Binary mode keeps line ends as given, with no LF turned into CR LF.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

bool FileExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool IsFolder(const std::string& path)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string OwnFolder()
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    const std::string program = path;
    // The + 1 keeps the backslash.
    return program.substr(0, program.rfind('\\') + 1);
}

int CountFiles(const std::string& folder, const char* pattern)
{
    int count = 0;
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((folder + "\\" + pattern).c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return 0;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            ++count;
    } while (FindNextFileA(find, &found));
    FindClose(find);
    return count;
}
