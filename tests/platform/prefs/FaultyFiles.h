#pragma once

#include "platform/prefs/FileOps.h"

#include <array>
#include <cerrno>
#include <cstddef>
#include <limits>
#include <string>
#include <vector>

namespace Testing {

// The steps of a save as the fault layer counts them. A swap, and a rename that may not replace,
// count as renames; reading a link counts as a look at the name.
enum class FileStep { Open, Write, Close, Sync, SyncFolder, Rename, Remove, LinkStatus };
inline constexpr std::array AllFileSteps{FileStep::Open,       FileStep::Write,  FileStep::Close,
                                         FileStep::Sync,       FileStep::SyncFolder, FileStep::Rename,
                                         FileStep::Remove,     FileStep::LinkStatus};
std::string StepName(FileStep step);

// The real calls, with faults on demand: a chosen call fails (and does nothing, except that a failed
// close still closes, as on Linux), writes come back short, the disk fills up, swaps are unsupported.
class FaultyFiles final : public Platform::FileOps {
public:
    // The nth call of `step` from now (1: the next) fails with `error`.
    void FailNth(FileStep step, int n, int error = EIO);
    // Every call of `step` from now fails with `error`, until Heal.
    void FailAll(FileStep step, int error) { _always.push_back({step, 0, error}); }
    // Each write takes at most `bytes` (at least 1).
    void LimitWrites(std::size_t bytes) { _writeLimit = bytes; }
    // Only `bytes` more fit: a write that would pass them is cut short there, the next one fails
    // with ENOSPC. Removing files frees no room.
    void DiskFull(std::size_t bytes) { _free = bytes; }
    // As a filesystem without RENAME_EXCHANGE.
    void NoExchange() { _exchange = false; }
    int Calls(FileStep step) const { return _calls[Index(step)]; }
    // Back to a sound disk (room freed, faults gone); the counts stay.
    void Heal();

    int Open(const char* path, int flags, mode_t mode) override;
    ssize_t Read(int fd, void* buffer, std::size_t size) override;
    ssize_t Write(int fd, const void* data, std::size_t size) override;
    int Close(int fd) override;
    int Sync(int fd) override;
    int SyncFolder(int fd) override;
    int Rename(const char* from, const char* to) override;
    int Exchange(const char* a, const char* b) override;
    int RenameNoReplace(const char* from, const char* to) override;
    int Remove(const char* path) override;
    int LinkStatus(const char* path, struct stat* status) override;
    ssize_t ReadLink(const char* path, char* buffer, std::size_t size) override;

private:
    struct Fault {
        FileStep step;
        int call;
        int error;
    };
    static std::size_t Index(FileStep step) { return static_cast<std::size_t>(step); }
    // Counts the call; true (errno set) when it is to fail.
    bool Failing(FileStep step);

    std::array<int, AllFileSteps.size()> _calls{};
    std::vector<Fault> _faults;
    std::vector<Fault> _always;
    std::size_t _writeLimit = std::numeric_limits<std::size_t>::max();
    std::size_t _free = std::numeric_limits<std::size_t>::max();
    bool _exchange = true;
};

} // namespace Testing
