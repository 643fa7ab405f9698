/*
 * Lists directories and opens regular files for a scan without following links. List describes
 * each entry itself, links included, and Open turns away whatever is not a regular file. The
 * reader it returns owns the descriptor and closes it when destroyed.
 */
#include "PosixFileSystem.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace policy {

namespace {
class PosixFileReader : public FileReader {
public:
    explicit PosixFileReader(int fd) : m_fd(fd) {}
    ~PosixFileReader() override { ::close(m_fd); }

    long long Read(void* buffer, size_t size) override
    {
        for (;;) {
            const ssize_t got = ::read(m_fd, buffer, size);
            // A read interrupted by a signal is tried again. Otherwise the caller gets the byte
            // count, 0 at the end of the file or -1 on an error.
            if (got >= 0 || errno != EINTR)
                return got;
        }
    }

private:
    int m_fd;
};
}

// Appends to entries and leaves what they already hold; false means the directory could not be
// opened.
bool PosixFileSystem::List(const std::string& directory, std::vector<DirectoryEntry>& entries)
{
    DIR* dir = ::opendir(directory.c_str());
    if (!dir)
        return false;
    const int dirFd = ::dirfd(dir);
    while (const dirent* found = ::readdir(dir)) {
        const std::string name = found->d_name;
        if (name == "." || name == "..")
            continue;
        DirectoryEntry entry;
        entry.name = name;
        struct stat info;
        // The name is looked up relative to the open directory, so no path has to be built.
        // AT_SYMLINK_NOFOLLOW makes the result describe a link and not its target.
        if (::fstatat(dirFd, found->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0) {
            entry.isLink = S_ISLNK(info.st_mode);
            entry.isDirectory = S_ISDIR(info.st_mode);
            entry.size = static_cast<uint64_t>(info.st_size);
        }
        // An entry that cannot be examined is taken for a file: opening it will fail and be counted.
        entries.push_back(std::move(entry));
    }
    ::closedir(dir);
    return true;
}

std::unique_ptr<FileReader> PosixFileSystem::Open(const std::string& path)
{
    // O_NONBLOCK: a FIFO must not hold the scan up; regular files read as usual.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return nullptr;
    struct stat info;
    // The check is made on the open descriptor, so it covers the very file that will be read. No
    // reader owns the descriptor yet, so it is closed by hand.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return std::make_unique<PosixFileReader>(fd);
}

} // namespace policy
