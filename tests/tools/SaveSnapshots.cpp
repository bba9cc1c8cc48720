// Preloaded into the game (LD_PRELOAD) for a reference run: after every rename or swap that puts a
// file at a name ending in "/prefs.json", appends that file's bytes to the file named by
// QUILLMERE_SAVE_SNAPSHOTS: a line "at NANOSECONDS" (CLOCK_MONOTONIC), the bytes, then a line holding
// only SnapshotEnd. The run's saves, as they reached the folder, in order and when; the game itself
// is not changed.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <ctime>
#include <string>
#include <unistd.h>

namespace {

constexpr const char* SnapshotEnd = "\x1e";

bool IsPrefs(const char* path) {
    const std::size_t n = std::strlen(path);
    constexpr std::size_t Suffix = sizeof("/prefs.json") - 1;
    return n >= Suffix && std::strcmp(path + n - Suffix, "/prefs.json") == 0;
}

void Snapshot(const char* path) {
    const char* out = std::getenv("QUILLMERE_SAVE_SNAPSHOTS");
    if (out == nullptr) {
        return;
    }
    const int saved = errno;
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    std::string bytes = "at " + std::to_string(static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec) + "\n";
    const int in = ::open(path, O_RDONLY | O_CLOEXEC);
    if (in >= 0) {
        char buffer[4096];
        ssize_t n = 0;
        while ((n = ::read(in, buffer, sizeof buffer)) > 0) {
            bytes.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(in);
    }
    bytes += "\n";
    bytes += SnapshotEnd;
    bytes += "\n";
    const int fd = ::open(out, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd >= 0) {
        if (::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
            std::abort(); // a reference with a hole in it would pass kills it should not
        }
        ::close(fd);
    }
    errno = saved;
}

template <typename F>
F Next(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" int rename(const char* from, const char* to) {
    static const auto real = Next<int (*)(const char*, const char*)>("rename");
    const int result = real(from, to);
    if (result == 0 && IsPrefs(to)) {
        Snapshot(to);
    }
    return result;
}

extern "C" int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags) {
    static const auto real = Next<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
    const int result = real(fromDir, from, toDir, to, flags);
    if (result == 0) {
        // A swap puts a file at both names.
        if (IsPrefs(to)) {
            Snapshot(to);
        } else if ((flags & RENAME_EXCHANGE) != 0 && IsPrefs(from)) {
            Snapshot(from);
        }
    }
    return result;
}
