// The preferences writer (tests/tools/PrefsWriter.cpp), a process of its own over the same store,
// killed with SIGKILL at seeded random moments of its saves: every next start reads the last value it
// confirmed or the one after, and leaves no temporary file behind.
//
// QUILLMERE_PREFS_KILLS sets how many kills (default 1000; 100 under the address sanitizer, whose
// writer starts some ten times slower), QUILLMERE_PREFS_KILL_SEED the seed.

#include "platform/core/Log.h"
#include "platform/prefs/PlayerPrefs.h"
#include "support/Env.h"
#include "support/TempDir.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <poll.h>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using Platform::Log;
using Platform::LogCapture;
using Platform::PlayerPrefs;
namespace fs = std::filesystem;

using Testing::EnvNumber;

namespace {

constexpr int PaddingKeys = 500; // as the writer pads its file
#if defined(__SANITIZE_ADDRESS__)
constexpr long DefaultKills = 100;
#else
constexpr long DefaultKills = 1000;
#endif

// The writer, running, with its standard output on a pipe.
class Writer {
public:
    Writer(const fs::path& folder, bool sync) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            throw std::runtime_error(std::string("pipe2: ") + std::strerror(errno));
        }
        _pid = ::fork();
        if (_pid < 0) {
            throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
        }
        if (_pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL); // never outlive a crashed test run
            ::dup2(fds[1], STDOUT_FILENO);
            std::vector<const char*> args{QUILLMERE_PREFS_WRITER, folder.c_str()};
            if (!sync) {
                args.push_back("--no-sync");
            }
            args.push_back(nullptr);
            ::execv(args[0], const_cast<char* const*>(args.data()));
            ::_exit(127);
        }
        ::close(fds[1]);
        _out = fds[0];
    }
    ~Writer() {
        if (_pid > 0) {
            ::kill(_pid, SIGKILL);
            Wait();
        }
        ::close(_out);
    }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // Waits (at most 10 s) for the first confirmed value, which is kept for Confirmed.
    void AwaitFirst() {
        pollfd ready{_out, POLLIN, 0};
        if (::poll(&ready, 1, 10000) == 1) {
            Take();
        }
    }

    // Kills it; its exit status.
    int Kill() {
        ::kill(_pid, SIGKILL);
        const int status = Wait();
        _pid = -1;
        return status;
    }

    // Every value it confirmed, in order (read to the end of the pipe: call after Kill).
    std::vector<int32_t> Confirmed() {
        while (Take()) {
        }
        if (!_partial.empty()) {
            throw std::runtime_error("the writer's output ends in a partial line: " + _partial);
        }
        return _values;
    }

private:
    int Wait() {
        int status = 0;
        while (::waitpid(_pid, &status, 0) < 0 && errno == EINTR) {
        }
        return status;
    }

    // One read's worth; false at the end.
    bool Take() {
        char buffer[4096];
        ssize_t n = 0;
        do {
            n = ::read(_out, buffer, sizeof buffer);
        } while (n < 0 && errno == EINTR);
        if (n <= 0) {
            return false;
        }
        _partial.append(buffer, static_cast<std::size_t>(n));
        for (std::size_t end; (end = _partial.find('\n')) != std::string::npos;) {
            _values.push_back(static_cast<int32_t>(std::stol(_partial.substr(0, end))));
            _partial.erase(0, end + 1);
        }
        return true;
    }

    pid_t _pid = -1;
    int _out = -1;
    std::string _partial;
    std::vector<int32_t> _values;
};

std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

using Testing::TempDir;

} // namespace

TEST(PlayerPrefsKill, EveryStartAfterAKillHoldsTheLastConfirmedValueOrTheNext) {
    const long kills = EnvNumber("QUILLMERE_PREFS_KILLS", DefaultKills);
    const auto seed = static_cast<std::mt19937::result_type>(EnvNumber("QUILLMERE_PREFS_KILL_SEED", 20261225));
    std::mt19937 rng(seed);
    // Most kills come after a first confirmed save, a few microseconds to a few saves later; some come
    // while the writer is still starting (and cleaning up after the last kill).
    std::uniform_int_distribution<int> delayMicros(0, 4000);
    std::bernoulli_distribution early(0.1);
    std::bernoulli_distribution withSync(0.5);
    TempDir dir;
    int32_t before = 0;
    long confirmedTotal = 0;
    long roundsAfterASave = 0;
    long heldNext = 0;
    long tmpLeft = 0;

    for (long round = 0; round < kills; ++round) {
        SCOPED_TRACE("kill " + std::to_string(round + 1) + " of " + std::to_string(kills) + ", seed " +
                     std::to_string(seed));
        Writer writer(dir.Path(), withSync(rng));
        if (!early(rng)) {
            writer.AwaitFirst();
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(rng)));
        const int status = writer.Kill();
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "writer status " << status;
        const std::vector<int32_t> confirmed = writer.Confirmed();
        for (std::size_t k = 0; k < confirmed.size(); ++k) {
            ASSERT_EQ(confirmed[k], before + 1 + static_cast<int32_t>(k));
        }
        confirmedTotal += static_cast<long>(confirmed.size());
        roundsAfterASave += confirmed.empty() ? 0 : 1;

        const bool leftover = fs::exists(dir.Path() / "prefs.json.tmp");
        tmpLeft += leftover ? 1 : 0;
        Log log;
        LogCapture capture(log);
        PlayerPrefs prefs(dir.Path(), &log);
        // A kill inside a save may leave its temporary file; nothing else is worth a line.
        const std::string removed = "[Prefs] Removed " + (dir.Path() / "prefs.json.tmp").string() +
                                    ", left by a save that was cut short";
        EXPECT_EQ(capture.Warnings(), leftover ? std::vector<std::string>{removed} : std::vector<std::string>{});
        EXPECT_TRUE(capture.Messages().empty());
        const int32_t last = confirmed.empty() ? before : confirmed.back();
        const int32_t now = prefs.GetInt("Counter");
        ASSERT_TRUE(now == last || now == last + 1) << "file holds " << now << ", last confirmed " << last;
        heldNext += now == last + 1 ? 1 : 0;
        EXPECT_EQ(Names(dir.Path()), now == 0 ? std::set<std::string>{} : std::set<std::string>{"prefs.json"});
        if (now != 0) {
            ASSERT_EQ(prefs.Values().size(), 1u + PaddingKeys);
            EXPECT_EQ(prefs.GetInt("Pad" + std::to_string(PaddingKeys - 1)), PaddingKeys - 1);
        }
        before = now;
    }
    std::cout << kills << " kills: " << confirmedTotal << " saves confirmed, " << heldNext
              << " starts found the save after the last confirmed one, " << tmpLeft
              << " found a temporary file to remove\n";
    // Kills that all landed before a first save, or never inside one, would test nothing; nine in ten
    // wait for one.
    EXPECT_GT(roundsAfterASave, kills / 2);
    EXPECT_GT(tmpLeft, 0);
}
