// Saves the player's preferences over and over, each time with the next value of "Counter", and
// prints every value once its save has returned true: one decimal line on standard output, written
// whole with one write(2), so a reader killed or not sees only complete lines. Runs until killed,
// or for --saves N. Warnings (a removed leftover, a failed save) go to standard error.
//
//   quillmere_prefs_writer FOLDER [--no-sync] [--saves N]
//
// --no-sync skips fsync: a killed process loses nothing in the page cache, and without it the
// kills spread over writing and swapping instead of mostly landing inside fsync.

#include "platform/core/Log.h"
#include "platform/prefs/PlayerPrefs.h"

#include <cstdint>
#include <cstdio>
#include <iostream>
#include <limits>
#include <string>
#include <unistd.h>

namespace {

constexpr int PaddingKeys = 500; // a bigger file widens the window a kill can hit mid-write

int Usage(const char* why) {
    std::cerr << "quillmere_prefs_writer: " << why << "\nusage: quillmere_prefs_writer FOLDER [--no-sync] [--saves N]\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return Usage("a folder is needed");
    }
    bool sync = true;
    long long saves = std::numeric_limits<long long>::max();
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--no-sync") {
            sync = false;
        } else if (arg == "--saves" && i + 1 < argc) {
            try {
                saves = std::stoll(argv[++i]);
            } catch (const std::exception&) {
                return Usage("--saves wants a number");
            }
        } else {
            return Usage(("unknown argument " + arg).c_str());
        }
    }

    Platform::Log log;
    log.AddSink([](const Platform::LogLine& line) { std::cerr << line.text << "\n"; });
    Platform::PlayerPrefs prefs(argv[1], &log);
    if (!sync) {
        prefs.SetSyncFunctionForTests([](int) { return 0; });
    }
    for (int k = 0; k < PaddingKeys; ++k) {
        prefs.SetInt("Pad" + std::to_string(k), k);
    }
    for (long long done = 0; done < saves; ++done) {
        const int32_t next = prefs.GetInt("Counter") + 1;
        prefs.SetInt("Counter", next);
        if (!prefs.Save()) {
            return 1;
        }
        const std::string line = std::to_string(next) + "\n";
        if (::write(STDOUT_FILENO, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
            return 1;
        }
    }
    return 0;
}
