// Folders and files on the test bed's drives, made and removed by tests.
#pragma once
#include <string>

// Removes a folder with everything in it (no error if it is missing).
void RemoveTree(const std::string& folder);

// Creates a folder and its missing parents.
void MakeFolders(const std::string& folder);

// Writes bytes to a file, replacing it; reads a whole file ("" when missing).
void WriteBytes(const std::string& path, const std::string& bytes);
std::string ReadBytes(const std::string& path);

// Whether anything is at the path; whether a folder is.
bool FileExists(const std::string& path);
bool IsFolder(const std::string& path);

// The folder of this test program, ending in a backslash.
std::string OwnFolder();

// Files in a folder matching a pattern such as "*.tmp".
int CountFiles(const std::string& folder, const char* pattern);
