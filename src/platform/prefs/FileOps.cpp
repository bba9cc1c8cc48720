/*
 * Forwards file operations to the matching POSIX calls behind the FileOps interface. Results and
 * errno come back untouched, so callers deal with short reads, short writes and interrupted calls
 * themselves.
 */
#include "platform/prefs/FileOps.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace Platform {

namespace {

class Posix final : public FileOps {
public:
    int Open(const char* path, int flags, mode_t mode) override { return ::open(path, flags, mode); }
    ssize_t Read(int fd, void* buffer, std::size_t size) override { return ::read(fd, buffer, size); }
    ssize_t Write(int fd, const void* data, std::size_t size) override { return ::write(fd, data, size); }
    int Close(int fd) override { return ::close(fd); }
    int Sync(int fd) override { return ::fsync(fd); }
    int SyncFolder(int fd) override { return ::fsync(fd); }
    int Rename(const char* from, const char* to) override { return ::rename(from, to); }
    // renameat2 is Linux's: elsewhere (the browser's file system) both say ENOSYS, and the store falls
    // back to a plain rename, checked first where it must not replace.
    int Exchange(const char* a, const char* b) override {
#if defined(RENAME_EXCHANGE)
        // Swaps both names in one atomic step, so both must exist. AT_FDCWD resolves relative
        // paths from the working directory.
        return ::renameat2(AT_FDCWD, a, AT_FDCWD, b, RENAME_EXCHANGE);
#else
        (void)a;
        (void)b;
        errno = ENOSYS;
        return -1;
#endif
    }
    int RenameNoReplace(const char* from, const char* to) override {
#if defined(RENAME_NOREPLACE)
        // Fails with EEXIST when the target is already there.
        return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
#else
        (void)from;
        (void)to;
        errno = ENOSYS;
        return -1;
#endif
    }
    int Remove(const char* path) override { return ::unlink(path); }
    // Describes a symbolic link itself, not what it points to.
    int LinkStatus(const char* path, struct stat* status) override { return ::lstat(path, status); }
    ssize_t ReadLink(const char* path, char* buffer, std::size_t size) override {
        // The result has no terminating null; use the returned length.
        return ::readlink(path, buffer, size);
    }
};

} // namespace

FileOps& PosixFileOps() {
    // Made on the first call and shared; it holds no state.
    static Posix files;
    return files;
}

} // namespace Platform
