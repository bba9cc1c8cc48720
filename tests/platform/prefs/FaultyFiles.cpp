#include "FaultyFiles.h"

#include <algorithm>

namespace Testing {

std::string StepName(FileStep step) {
    switch (step) {
    case FileStep::Open: return "open";
    case FileStep::Write: return "write";
    case FileStep::Close: return "close";
    case FileStep::Sync: return "fsync";
    case FileStep::SyncFolder: return "folder fsync";
    case FileStep::Rename: return "rename";
    case FileStep::Remove: return "remove";
    case FileStep::LinkStatus: return "lstat";
    }
    return "?";
}

void FaultyFiles::FailNth(FileStep step, int n, int error) {
    _faults.push_back({step, Calls(step) + n, error});
}

void FaultyFiles::Heal() {
    _faults.clear();
    _always.clear();
    _writeLimit = std::numeric_limits<std::size_t>::max();
    _free = std::numeric_limits<std::size_t>::max();
    _exchange = true;
}

bool FaultyFiles::Failing(FileStep step) {
    const int call = ++_calls[Index(step)];
    for (const Fault& f : _always) {
        if (f.step == step) {
            errno = f.error;
            return true;
        }
    }
    const auto it = std::find_if(_faults.begin(), _faults.end(),
                                 [&](const Fault& f) { return f.step == step && f.call == call; });
    if (it == _faults.end()) {
        return false;
    }
    errno = it->error;
    _faults.erase(it);
    return true;
}

int FaultyFiles::Open(const char* path, int flags, mode_t mode) {
    return Failing(FileStep::Open) ? -1 : Platform::PosixFileOps().Open(path, flags, mode);
}

ssize_t FaultyFiles::Read(int fd, void* buffer, std::size_t size) {
    return Platform::PosixFileOps().Read(fd, buffer, size);
}

ssize_t FaultyFiles::Write(int fd, const void* data, std::size_t size) {
    if (Failing(FileStep::Write)) {
        return -1;
    }
    if (_free == 0) {
        errno = ENOSPC;
        return -1;
    }
    const std::size_t take = std::min({size, std::max<std::size_t>(_writeLimit, 1), _free});
    const ssize_t n = Platform::PosixFileOps().Write(fd, data, take);
    if (n > 0 && _free != std::numeric_limits<std::size_t>::max()) {
        _free -= static_cast<std::size_t>(n);
    }
    return n;
}

int FaultyFiles::Close(int fd) {
    const bool failing = Failing(FileStep::Close);
    const int saved = errno;
    const int result = Platform::PosixFileOps().Close(fd);
    if (failing) {
        errno = saved;
        return -1;
    }
    return result;
}

int FaultyFiles::Sync(int fd) { return Failing(FileStep::Sync) ? -1 : Platform::PosixFileOps().Sync(fd); }

int FaultyFiles::SyncFolder(int fd) {
    return Failing(FileStep::SyncFolder) ? -1 : Platform::PosixFileOps().SyncFolder(fd);
}

int FaultyFiles::Rename(const char* from, const char* to) {
    return Failing(FileStep::Rename) ? -1 : Platform::PosixFileOps().Rename(from, to);
}

int FaultyFiles::Exchange(const char* a, const char* b) {
    if (!_exchange) {
        errno = EINVAL;
        return -1;
    }
    return Failing(FileStep::Rename) ? -1 : Platform::PosixFileOps().Exchange(a, b);
}

int FaultyFiles::RenameNoReplace(const char* from, const char* to) {
    return Failing(FileStep::Rename) ? -1 : Platform::PosixFileOps().RenameNoReplace(from, to);
}

int FaultyFiles::Remove(const char* path) {
    return Failing(FileStep::Remove) ? -1 : Platform::PosixFileOps().Remove(path);
}

int FaultyFiles::LinkStatus(const char* path, struct stat* status) {
    return Failing(FileStep::LinkStatus) ? -1 : Platform::PosixFileOps().LinkStatus(path, status);
}

ssize_t FaultyFiles::ReadLink(const char* path, char* buffer, std::size_t size) {
    return Failing(FileStep::LinkStatus) ? -1 : Platform::PosixFileOps().ReadLink(path, buffer, size);
}

} // namespace Testing
