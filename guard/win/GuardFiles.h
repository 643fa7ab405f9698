// The guard's hands on the site's files. It runs as LocalSystem, so nothing here follows a link:
// files are opened with FILE_FLAG_OPEN_REPARSE_POINT, and before a move or a restore the real
// (final) path of what is touched must lie inside the monitored root it was found under.
#pragma once
#include "Digest.h"
#include "FileOutcome.h"
#include "GuardDecision.h"

#include <windows.h>

#include <cstdint>
#include <string>

namespace guard {

// What stands at a path now, links reported as links.
PathState LookAt(const std::string& path);

// The SHA-256 of a file's bytes, read once without following a link; false when unreadable.
bool HashFile(const std::string& path, Digest& digest, uint64_t* size = nullptr);

// Hashes an open file's bytes from its start and, when `to` is given, writes them there too and
// flushes it: what was hashed is what was copied.
bool HashAndCopy(HANDLE from, HANDLE to, Digest& digest, uint64_t& size);

// The whole of a file the guard keeps for itself (an index, a manifest): false when it cannot be
// read or is larger than limit bytes.
bool ReadSmallFile(const std::string& path, std::string& text, uint64_t limit = 1ull << 30);

// A monitored root as the guard checks against it: its path and its real location.
class MonitoredRoot {
public:
    explicit MonitoredRoot(std::string path);
    const std::string& Path() const { return m_path; }
    bool Usable() const { return !m_final.empty(); }
    // Whether the open file or folder really lies inside the root (at any depth, or is the root).
    bool Holds(HANDLE handle) const;

private:
    std::string m_path;
    std::wstring m_final;   // lowered, without "\\?\" and without a trailing backslash
    // The same place as its volume and its path within the volume: what a handle is compared with
    // where its final path cannot be had (Wine gives none past about MAX_PATH characters).
    DWORD m_volume = 0;
    std::wstring m_inVolume;
};

// A path's folder, open for as long as the object lives and shared for reading and writing only,
// so that it can be neither renamed nor removed meanwhile.
class HeldFolder {
public:
    explicit HeldFolder(HANDLE handle) : m_handle(handle) {}
    ~HeldFolder()
    {
        if (m_handle != INVALID_HANDLE_VALUE)
            CloseHandle(m_handle);
    }
    HeldFolder(HeldFolder&& other) noexcept : m_handle(other.m_handle) { other.m_handle = INVALID_HANDLE_VALUE; }
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;
    explicit operator bool() const { return m_handle != INVALID_HANDLE_VALUE; }
    HANDLE Handle() const { return m_handle; }

private:
    HANDLE m_handle;
};
HeldFolder HoldParentFolder(const std::string& path);
std::string ParentFolderOf(const std::string& path);   // "" for a drive root

// The real location of an open handle, lowered, without "\\?\"; empty on failure.
std::wstring FinalPathOf(HANDLE handle);

} // namespace guard
