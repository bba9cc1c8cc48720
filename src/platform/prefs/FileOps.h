#pragma once

#include <cstddef>
#include <sys/stat.h>
#include <sys/types.h>

namespace Platform {

// The calls a preferences save makes on files, so tests can make any one of them fail. Each returns as
// the POSIX call it stands for does: -1 (or a short count, for Write) with errno set.
class FileOps {
public:
    virtual ~FileOps() = default;

    virtual int Open(const char* path, int flags, mode_t mode) = 0;
    virtual ssize_t Read(int fd, void* buffer, std::size_t size) = 0;
    virtual ssize_t Write(int fd, const void* data, std::size_t size) = 0;
    // Closing the written file is where some filesystems (NFS, FUSE) first report a failed write-back.
    virtual int Close(int fd) = 0;
    // fsync(2) of a file, and of a folder after a rename in it.
    virtual int Sync(int fd) = 0;
    virtual int SyncFolder(int fd) = 0;
    virtual int Rename(const char* from, const char* to) = 0;
    // Swaps two existing names atomically (renameat2 RENAME_EXCHANGE); EINVAL where unsupported.
    virtual int Exchange(const char* a, const char* b) = 0;
    // Renames only if `to` does not exist (renameat2 RENAME_NOREPLACE): EEXIST if it does, EINVAL
    // where unsupported.
    virtual int RenameNoReplace(const char* from, const char* to) = 0;
    virtual int Remove(const char* path) = 0;
    // lstat(2): the name itself, a link not followed.
    virtual int LinkStatus(const char* path, struct stat* status) = 0;
    // readlink(2): the bytes of the link's target, not terminated.
    virtual ssize_t ReadLink(const char* path, char* buffer, std::size_t size) = 0;
};

// The real calls.
FileOps& PosixFileOps();

} // namespace Platform
