// kill -9 during a level: the game binary plays a recorded win headless and is killed at a random
// (seeded) moment; the next start must find a readable save that is one the same run, uninterrupted,
// really made. An uninterrupted reference run of each input gives that list: the save snapshots
// library (tests/tools/SaveSnapshots.cpp), preloaded, copies prefs.json after every rename or swap
// that lands on it.
//
// QUILLMERE_GAME_KILLS sets the kills per input (default 4, over 25 inputs; runs that end before their
// kill moment are tried again and not counted). Under the address sanitizer, where the game plays
// some fifteen times slower, the road and levels 1, 12 and 24, 3 kills each., QUILLMERE_GAME_KILL_SEED
// the seed; the ctest label "kill" runs 40 per input, 1,000 in all.

#include "platform/core/Log.h"
#include "platform/prefs/PlayerPrefs.h"
#include "support/Env.h"
#include "support/TempDir.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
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

// One recorded run: its input file and the save it starts from (none for the road, a new player).
struct RecordedRun {
    std::string name;
    fs::path input;
    std::optional<int> level;
};

// gtest prints a test's parameter in its listing.
void PrintTo(const RecordedRun& run, std::ostream* out) { *out << run.name; }

#if defined(__SANITIZE_ADDRESS__)
constexpr long DefaultKills = 3;
const std::vector<int> KilledLevels{1, 12, 24};
#else
constexpr long DefaultKills = 4;
const std::vector<int> KilledLevels{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};
#endif

std::vector<RecordedRun> Runs() {
    const fs::path inputs = fs::path(QUILLMERE_SOURCE_DIR) / "assets" / "input";
    std::vector<RecordedRun> runs{{"road", inputs / "level-road.txt", std::nullopt}};
    for (const int level : KilledLevels) {
        runs.push_back({fmt::format("level{:02}", level), inputs / "levels" / fmt::format("level{:02}.txt", level), level});
    }
    return runs;
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) || ::close(fd) != 0) {
        throw std::runtime_error("cannot write " + path.string() + ": " + std::strerror(errno));
    }
}

void PrepareData(const fs::path& data, const RecordedRun& run) {
    fs::create_directories(data);
    if (run.level) {
        WriteFile(data / "prefs.json", fmt::format("{{\"Level\": {}}}\n", *run.level));
    }
}

std::string ReadAll(const fs::path& path) {
    std::string bytes;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return bytes;
    }
    char buffer[4096];
    ssize_t n = 0;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) {
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return bytes;
}

// The game's own next start on `data`, briefly: what it prints.
// The saved level in a prefs file as the next start will read it; none without a file or the key.
std::optional<int32_t> SavedLevel(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    const auto json = nlohmann::json::parse(in, nullptr, false);
    if (!json.is_object() || !json.contains("Level") || !json["Level"].is_number_integer()) {
        return std::nullopt;
    }
    return json["Level"].get<int32_t>();
}

std::string StartBriefly(const fs::path& data, const fs::path& out) {
    const pid_t pid = ::fork();
    if (pid < 0) {
        throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
    }
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        const int null = ::open("/dev/null", O_RDWR);
        const int file = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(null, STDIN_FILENO);
        ::dup2(file, STDOUT_FILENO);
        ::dup2(file, STDERR_FILENO);
        ::putenv(const_cast<char*>("ASAN_OPTIONS=detect_leaks=0"));
        const std::string dataDir = data.string();
        const char* argv[] = {QUILLMERE_GAME_BINARY, "--headless", "--seconds", "0.1", "--data-dir", dataDir.c_str(),
                              "--log", "-", nullptr};
        ::execv(argv[0], const_cast<char* const*>(argv));
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error("the next start failed, status " + std::to_string(status) + ":\n" + ReadAll(out));
    }
    return ReadAll(out);
}

// Starts the game on `data` with `env` added, output to /dev/null.
pid_t StartGame(const RecordedRun& run, const fs::path& data, const std::vector<std::string>& env) {
    const pid_t pid = ::fork();
    if (pid < 0) {
        throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
    }
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL); // never outlive a crashed test run
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, STDIN_FILENO);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        for (const std::string& e : env) {
            ::putenv(const_cast<char*>(e.c_str()));
        }
        const std::string input = run.input.string();
        const std::string dataDir = data.string();
        // The log to the terminal (here nowhere): the data folder holds only what the saves leave.
        const char* argv[] = {QUILLMERE_GAME_BINARY, "--headless", "--seed", "5", "--data-dir", dataDir.c_str(),
                              "--input", input.c_str(), "--log", "-", nullptr};
        ::execv(argv[0], const_cast<char* const*>(argv));
        ::_exit(127);
    }
    return pid;
}

int Wait(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// A prefs.json the reference run put in place, and when (steady clock).
struct Snapshot {
    std::chrono::steady_clock::time_point at;
    std::string bytes;
};

std::vector<Snapshot> ParseSnapshots(const std::string& bytes) {
    std::vector<Snapshot> out;
    const std::string end = "\n\x1e\n";
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t line = bytes.find('\n', at);
        const std::size_t stop = bytes.find(end, at);
        if (stop == std::string::npos || line == std::string::npos || bytes.compare(at, 3, "at ") != 0) {
            throw std::runtime_error("snapshot file ends inside a snapshot");
        }
        const long long nanos = std::stoll(bytes.substr(at + 3, line - at - 3));
        out.push_back({std::chrono::steady_clock::time_point(std::chrono::nanoseconds(nanos)),
                       bytes.substr(line + 1, stop - line - 1)});
        at = stop + end.size();
    }
    return out;
}

class GameKill : public ::testing::TestWithParam<RecordedRun> {};

TEST_P(GameKill, TheNextStartFindsASaveThatReallyHappened) {
    const RecordedRun& run = GetParam();
    const long kills = EnvNumber("QUILLMERE_GAME_KILLS", DefaultKills);
    const auto seed = static_cast<std::mt19937::result_type>(EnvNumber("QUILLMERE_GAME_KILL_SEED", 5));
    Testing::TempDir dir("quillmere-game-kill");

    // The reference: the whole run, every save copied as it lands.
    const fs::path refData = dir.Path() / "reference";
    PrepareData(refData, run);
    const fs::path snapshotFile = dir.Path() / "snapshots";
    const auto started = std::chrono::steady_clock::now();
    const int refStatus = Wait(StartGame(run, refData,
                                         {"LD_PRELOAD=" QUILLMERE_SAVE_SNAPSHOTS_LIBRARY,
                                          "QUILLMERE_SAVE_SNAPSHOTS=" + snapshotFile.string(),
                                          // The sanitizers' runtime wants to come first; the library needs none.
                                          "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0"}));
    const auto wall = std::chrono::steady_clock::now() - started;
    ASSERT_TRUE(WIFEXITED(refStatus) && WEXITSTATUS(refStatus) == 0) << "reference run status " << refStatus;
    const std::vector<Snapshot> snapshots = ParseSnapshots(ReadAll(snapshotFile));
    ASSERT_FALSE(snapshots.empty());
    ASSERT_EQ(snapshots.back().bytes, ReadAll(refData / "prefs.json"));
    // Each save the run made, as the next start reads it.
    std::vector<std::map<std::string, int32_t>> happened;
    if (run.level) {
        happened.push_back(std::map<std::string, int32_t>{{"Level", *run.level}});
    }
    std::vector<long long> saveMicros; // when each save landed, from the start of the run
    for (const Snapshot& s : snapshots) {
        Testing::TempDir one("quillmere-snapshot");
        WriteFile(one.Path() / "prefs.json", s.bytes);
        Log log;
        LogCapture capture(log);
        PlayerPrefs read(one.Path(), &log);
        ASSERT_TRUE(capture.Lines().empty()) << "snapshot does not read cleanly:\n" << s.bytes;
        happened.push_back(read.Values());
        saveMicros.push_back(std::chrono::duration_cast<std::chrono::microseconds>(s.at - started).count());
    }

    // Half the kills anywhere in the run, half within 20 ms of one of its saves, where a kill can
    // land inside one.
    std::mt19937 rng(seed ^ static_cast<std::mt19937::result_type>(std::hash<std::string>{}(run.name)));
    const auto wallMicros = std::chrono::duration_cast<std::chrono::microseconds>(wall).count();
    std::uniform_int_distribution<long long> anywhere(0, std::max<long long>(1, wallMicros * 9 / 10));
    std::uniform_int_distribution<std::size_t> whichSave(0, saveMicros.size() - 1);
    std::uniform_int_distribution<long long> nearSave(-20000, 20000);
    std::bernoulli_distribution nearASave(0.5);
    const auto moment = [&] {
        return nearASave(rng) ? std::max(0LL, saveMicros[whichSave(rng)] + nearSave(rng)) : anywhere(rng);
    };
    long leftovers = 0;
    long restarts = 0;
    long killed = 0;
    long finished = 0;
    std::set<std::size_t> statesSeen;
    // A run that ends before its kill (the last save is near the end) counts as no kill: try again.
    // The reference's pace is one moment's: on a machine whose load changes the runs can be quicker,
    // and more of them end first; the bound only catches kills that can never land.
    for (long k = 0; killed < kills; ++k) {
        ASSERT_LT(k, 8 * kills + 16) << "the game ran to the end before nearly every kill";
        const long long at = moment();
        SCOPED_TRACE(fmt::format("{}: attempt {}, {} killed of {}, {} us in (seed {})", run.name, k + 1, killed, kills, at, seed));
        const fs::path data = dir.Path() / fmt::format("kill-{}", k);
        PrepareData(data, run);
        const pid_t game = StartGame(run, data, {"ASAN_OPTIONS=detect_leaks=0"});
        std::this_thread::sleep_for(std::chrono::microseconds(at));
        ::kill(game, SIGKILL);
        const int status = Wait(game);
        if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) {
            ++killed;
        } else {
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "game status " << status;
            ++finished; // a loaded machine ran it to the end first
        }

        const bool leftover = fs::exists(data / "prefs.json.tmp");
        leftovers += leftover ? 1 : 0;
        if (k % 10 == 0) {
            // Every tenth, the game's own next start too, on a copy: it says nothing of the save but
            // the leftover it removed, and starts on the saved level.
            const fs::path twin = dir.Path() / "twin";
            fs::remove_all(twin);
            fs::copy(data, twin, fs::copy_options::recursive);
            // The level the start will find, read before it runs: within its tenth of a second the
            // game may save again (after the last monster the count begins again at 1). The count
            // goes on past the last monster (25 after the 24th win); nothing saved yet is level 1.
            const std::optional<int32_t> saved = SavedLevel(twin / "prefs.json");
            const std::string said = StartBriefly(twin, dir.Path() / "next-start.log");
            const std::string removed =
                "warning: [Prefs] Removed " + (twin / "prefs.json.tmp").string() + ", left by a save that was cut short";
            EXPECT_EQ(said.find("warning:"), leftover ? said.find(removed) : std::string::npos) << said;
            EXPECT_EQ(said.find("warning:", said.find("warning:") + 1), std::string::npos) << said;
            EXPECT_NE(said.find(fmt::format("Game started, level {}\n", saved.value_or(1))), std::string::npos) << said;
            ++restarts;
        }
        Log log;
        LogCapture capture(log);
        PlayerPrefs next(data, &log);
        const std::vector<std::string> expected{
            "[Prefs] Removed " + (data / "prefs.json.tmp").string() + ", left by a save that was cut short"};
        EXPECT_EQ(capture.Warnings(), leftover ? expected : std::vector<std::string>{});
        EXPECT_TRUE(next.SetAsidePath().empty());
        EXPECT_FALSE(fs::exists(data / "prefs.json.tmp"));
        const auto found = std::find(happened.begin(), happened.end(), next.Values());
        if (next.Values().empty() && !run.level) {
            continue; // killed before the new player's first save
        }
        ASSERT_NE(found, happened.end()) << "the save holds Level " << next.GetInt("Level") << ", Money "
                                         << next.GetInt("Money") << ", which the run never saved";
        statesSeen.insert(static_cast<std::size_t>(found - happened.begin()));
        fs::remove_all(data);
    }
    std::cout << fmt::format("{}: {} saves in the reference run ({} ms), {} killed, {} ran to the end, {} "
                             "different saves found, {} temporary files removed, {} checked by the game's own next start\n",
                             run.name, snapshots.size(),
                             std::chrono::duration_cast<std::chrono::milliseconds>(wall).count(), killed, finished,
                             statesSeen.size(), leftovers, restarts);
}

INSTANTIATE_TEST_SUITE_P(RecordedWins, GameKill, ::testing::ValuesIn(Runs()),
                         [](const ::testing::TestParamInfo<RecordedRun>& param) { return param.param.name; });

} // namespace
