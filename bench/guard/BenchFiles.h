// The benchmark's own hands on files, through the ordinary wide file API, as a site's writer uses it.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

struct TreeFile {
    std::string path;
    uint64_t bytes;
    uint64_t lastWrite;
};

struct Tree {
    std::vector<std::string> folders;   // below the root, parents first
    std::vector<TreeFile> files;
    uint64_t bytes = 0;
};

// Everything below a folder; links are not followed.
Tree ListTree(const std::string& root);

// How a tree differs from what it was: a file or folder that is new or gone, a file whose size or
// last write time is not what it was. Restores put back both, so a write that stayed shows here.
struct TreeChanges {
    std::vector<std::string> added, removed, changed;
    size_t Count() const { return added.size() + removed.size() + changed.size(); }
};
TreeChanges CompareTrees(const Tree& before, const Tree& after);

bool MakeFolder(const std::string& path);
// Removes a folder and everything in it; nothing when it is missing.
void RemoveTree(const std::string& folder);

bool RemoveFile(const std::string& path);

// Creates or replaces a file with one write, as a script drops a file.
bool WriteNew(const std::string& path, const std::string& bytes);
std::string ReadAll(const std::string& path);
// Reads every byte of each file once, so that what comes next finds them in the cache.
void ReadThrough(const Tree& tree);

bool Exists(const std::string& path);
// Size and last write time, or false when nothing is there.
bool SizeAndTime(const std::string& path, uint64_t& size, uint64_t& lastWrite);
// Files in a folder whose names begin with prefix.
size_t CountNamed(const std::string& folder, const std::string& prefix);
