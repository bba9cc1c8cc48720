// Runs the game executable as a player or a script would, headless.

#include "platform/prefs/PlayerPrefs.h"
#include "support/TempDir.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iomanip>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

struct Result {
    int exitCode = -1;
    std::string out;
    std::string err;
};

std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return q + "'";
}

Result RunGame(const std::vector<std::string>& args) {
    Testing::TempDir io("quillmere-io");
    std::string command = Quote(QUILLMERE_GAME_BINARY);
    for (const auto& a : args) {
        command += " " + Quote(a);
    }
    command += " >" + Quote((io.Path() / "out").string()) + " 2>" + Quote((io.Path() / "err").string()) +
               " </dev/null";
    const int status = std::system(command.c_str());
    Result r;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = io.Read("out");
    r.err = io.Read("err");
    return r;
}

// The game running in the background with its output in files, for a test to wait on and signal.
// Killed if the test leaves it running.
class Background {
public:
    Background(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv) : _io("quillmere-io") {
        std::vector<std::string> argv{QUILLMERE_GAME_BINARY};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<std::string> env = extraEnv;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            const std::string name = entry.substr(0, entry.find('='));
            if (std::none_of(extraEnv.begin(), extraEnv.end(),
                             [&](const std::string& x) { return x.rfind(name + "=", 0) == 0; })) {
                env.push_back(entry);
            }
        }
        const auto pointers = [](std::vector<std::string>& strings) {
            std::vector<char*> p;
            for (auto& str : strings) {
                p.push_back(str.data());
            }
            p.push_back(nullptr);
            return p;
        };
        auto argvp = pointers(argv);
        auto envp = pointers(env);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&files, 1, (_io.Path() / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&files, 2, (_io.Path() / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (posix_spawn(&_pid, argvp[0], &files, nullptr, argvp.data(), envp.data()) != 0) {
            _pid = -1;
        }
        posix_spawn_file_actions_destroy(&files);
    }
    ~Background() {
        if (_pid > 0 && !_status) {
            ::kill(_pid, SIGKILL);
            ::waitpid(_pid, nullptr, 0);
        }
    }
    Background(const Background&) = delete;
    Background& operator=(const Background&) = delete;

    bool Started() const { return _pid > 0; }
    pid_t Pid() const { return _pid; }
    std::string Out() const { return _io.Read("out"); }
    std::string Err() const { return _io.Read("err"); }

    // True once `done` holds; false if the game exits first or `limit` passes.
    template <typename Done> bool WaitUntil(Done done, std::chrono::seconds limit) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < until) {
            if (done()) {
                return true;
            }
            if (Exited(std::chrono::seconds(0))) {
                return done();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // The wait status once the game has exited within `limit`.
    std::optional<int> Exited(std::chrono::seconds limit) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (!_status) {
            int status = 0;
            if (::waitpid(_pid, &status, WNOHANG) == _pid) {
                _status = status;
            } else if (std::chrono::steady_clock::now() >= until) {
                break;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        return _status;
    }

private:
    Testing::TempDir _io;
    pid_t _pid = -1;
    std::optional<int> _status;
};

// A copy of the shipped assets that a test may break.
void CopyAssets(const fs::path& to) {
    fs::copy(QUILLMERE_SOURCE_ASSETS, to, fs::copy_options::recursive);
}

} // namespace

TEST(GameBinary, HeadlessRunSendsBothNoticesAndSavesTheFirstRunState) {
    Testing::TempDir data;
    const Result r = RunGame({"--headless", "--seconds", "2", "--data-dir", data.Path().string(), "--log", "-"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("[Publisher] Analytics started\n[Publisher] Game started, level 1\n"),
              std::string::npos)
        << r.out;
    const auto prefs = nlohmann::json::parse(data.Read("prefs.json"));
    EXPECT_EQ(prefs["Sounds"], 1);
    EXPECT_EQ(prefs["Vibrations"], 1);
    EXPECT_EQ(prefs["Level"], 1);

    // A restart finds the saved state and sends the stored level.
    const Result again = RunGame({"--headless", "--seconds", "0.5", "--data-dir", data.Path().string(), "--log", "-"});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_NE(again.out.find("[Publisher] Game started, level 1"), std::string::npos);
}

TEST(GameBinary, AnUnreadableSaveIsKeptAsideAndPlayGoesOn) {
    Testing::TempDir data;
    data.Write("prefs.json", "{\"Level\": 3,");
    const Result r = RunGame({"--headless", "--seconds", "0.2", "--data-dir", data.Path().string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("prefs.json.bad-1"), std::string::npos) << r.out;
    EXPECT_EQ(data.Read("prefs.json.bad-1"), "{\"Level\": 3,");
    EXPECT_EQ(nlohmann::json::parse(data.Read("prefs.json"))["Level"], 1);
}

// The log goes to quillmere.log in the data folder, run after run; the terminal gets its warnings and
// what the run reports on purpose (here what the recording devices played), not the game's chatter.
// --log FILE puts the log there instead; --log - is the terminal's alone.
TEST(GameBinary, TheLogGoesToTheDataFoldersFileAndTheTerminalGetsWarningsAndReports) {
    const std::string tap = QUILLMERE_SOURCE_DIR "/assets/input/settings-tap.txt";
    Testing::TempDir data;
    data.Write("prefs.json", "{\"Level\": 3,");
    const Result r = RunGame({"--headless", "--input", tap, "--data-dir", data.Path().string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("warning: "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("prefs.json.bad-1"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("[Recorded] Sound sounds/click.wav from 'Click' at 0.6"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("[Publisher]"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("[Runner] Assets from"), std::string::npos) << r.out;
    const std::string log = data.Read("quillmere.log");
    // each run's lines open with the release that wrote them
    EXPECT_EQ(log.rfind("--- quillmere " QUILLMERE_PROJECT_VERSION " run of ", 0), 0u) << log;
    for (const char* line : {"[Runner] Assets from ", "[Publisher] Game started, level 1\n", "prefs.json.bad-1",
                             "[Recorded] Sound sounds/click.wav from 'Click' at 0.6"}) {
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    }

    // The next run adds its lines after these.
    const Result again = RunGame({"--headless", "--seconds", "0.2", "--data-dir", data.Path().string()});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    std::istringstream lines(again.out);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_EQ(line.rfind("[Recorded] ", 0), 0u) << "a run that only starts says no more than that: " << line;
    }
    const std::string both = data.Read("quillmere.log");
    EXPECT_EQ(both.rfind(log, 0), 0u) << "the first run's lines are kept";
    EXPECT_NE(both.find("--- quillmere " QUILLMERE_PROJECT_VERSION " run of ", log.size()), std::string::npos);

    Testing::TempDir elsewhere;
    const fs::path own = elsewhere.Path() / "logs" / "run.log";
    const Result named = RunGame({"--headless", "--seconds", "0.2", "--data-dir", elsewhere.Path().string(), "--log",
                                  own.string()});
    ASSERT_EQ(named.exitCode, 0) << named.err;
    EXPECT_NE(elsewhere.Read("logs/run.log").find("[Publisher] Game started"), std::string::npos);
    EXPECT_FALSE(fs::exists(elsewhere.Path() / "quillmere.log"));

    Testing::TempDir terminal;
    const Result streamed = RunGame({"--headless", "--seconds", "0.2", "--data-dir", terminal.Path().string(), "--log", "-"});
    ASSERT_EQ(streamed.exitCode, 0) << streamed.err;
    EXPECT_NE(streamed.out.find("[Publisher] Game started"), std::string::npos) << streamed.out;
    EXPECT_FALSE(fs::exists(terminal.Path() / "quillmere.log"));
}

TEST(GameBinary, ABrokenSceneIsRejectedNamingFileObjectAndField) {
    Testing::TempDir assets;
    CopyAssets(assets.Path() / "assets");
    assets.Write("assets/scenes/Main.json", R"({"objects": [
        {"name": "Publisher", "components": [{"type": "PublisherServices"}]},
        {"name": "CompositeRoot", "components": [{"type": "CompositeRoot", "_publisher": "Nobody"}]}
    ]})");
    Testing::TempDir data;
    const Result r = RunGame({"--headless", "--seconds", "1", "--assets", (assets.Path() / "assets").string(),
                              "--data-dir", data.Path().string()});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.err.find("scenes/Main.json"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("object 'CompositeRoot'"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("field '_publisher'"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Nobody"), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("[Publisher]"), std::string::npos) << "nothing of the scene ran";
    EXPECT_FALSE(fs::exists(data.Path() / "prefs.json")) << "nothing of the scene was built";
}

// A level's template is checked when its level comes: a broken second one lets the first level play,
// then ends the game as a start on that level would, in the same words and with the same code, the
// first level's win kept.
TEST(GameBinary, ABrokenLevelTemplateIsRefusedWhenItsLevelIsReached) {
    Testing::TempDir assets;
    CopyAssets(assets.Path() / "assets");
    const fs::path second = assets.Path() / "assets/prefabs/monsters/monster2.json";
    nlohmann::json prefab = nlohmann::json::parse(std::ifstream(second));
    for (auto& c : prefab.at("root").at("components")) {
        if (c.at("type") == "MonsterView") {
            c["_bubbleDialog"] = "Monster2/Gone";
        }
    }
    std::ofstream(second) << prefab.dump(1);
    const std::string assetsArg = (assets.Path() / "assets").string();
    Testing::TempDir data;
    const Result played = RunGame({"--headless", "--autoplay", "--levels", "2", "--seed", "1", "--assets", assetsArg,
                                   "--data-dir", data.Path().string()});
    EXPECT_EQ(played.exitCode, 1) << played.err;
    EXPECT_NE(played.out.find("[Autoplay] 1 of 2 level(s) won"), std::string::npos) << played.out;
    EXPECT_EQ(played.err.rfind("quillmere: the first scene was rejected:\n"
                               "prefabs/monsters/monster2.json: object 'Monster2', component 'MonsterView', field "
                               "'_bubbleDialog': no object 'Monster2/Gone' in this file",
                               0),
              0u)
        << played.err;
    EXPECT_NE(played.err.find("\nscenes/Main.json: object 'Monsters', component 'MonsterFactory', field '_monsters': "
                              "prefab 'prefabs/monsters/monster2.json' is broken (see above)\n"),
              std::string::npos)
        << played.err;
    const std::string saved = data.Read("prefs.json");
    {
        Platform::PlayerPrefs prefs(data.Path());
        EXPECT_EQ(prefs.GetInt("Level"), 2) << "the first level's win is kept";
        EXPECT_GT(prefs.GetInt("Money"), 100) << "and its reward";
    }
    // The next start on that level is refused before anything runs, in the same words.
    const Result started = RunGame({"--headless", "--seconds", "1", "--assets", assetsArg, "--data-dir",
                                    data.Path().string(), "--log", "-"});
    EXPECT_EQ(started.exitCode, played.exitCode);
    EXPECT_EQ(started.err, played.err);
    EXPECT_EQ(started.out.find("[Publisher]"), std::string::npos) << started.out;
    EXPECT_EQ(data.Read("prefs.json"), saved);
}

TEST(GameBinary, OptionsAreCheckedBeforeAnythingRuns) {
    struct Row {
        std::vector<std::string> args;
        int exitCode;
        const char* expect; // in stderr for errors, in stdout for help
    };
    const std::vector<Row> rows{
        {{"--help"}, 0, "--data-dir DIR"},
        {{"--version"}, 0, "quillmere " QUILLMERE_PROJECT_VERSION "\n"},
        {{"--version=1"}, 2, "--version takes no value, not '1'"},
        {{"--frobnicate"}, 2, "unknown option '--frobnicate'"},
        {{"--seconds"}, 2, "--seconds needs a value"},
        {{"--seconds", "soon"}, 2, "--seconds wants a number"},
        {{"--seconds", "-1"}, 2, "--seconds wants a number"},
        {{"--seed", "x1"}, 2, "--seed wants a whole number"},
        {{"--data-dir="}, 2, "--data-dir wants a folder"},
        {{"--screenshot-dir="}, 2, "--screenshot-dir wants a folder"},
        {{"--screenshot-dir", "x", "--screenshot-every", "0"}, 2, "--screenshot-every wants a number"},
        {{"--screenshot-dir", "x", "--screenshot-every", "often"}, 2, "--screenshot-every wants a number"},
        {{"--screenshot-every", "1"}, 2, "--screenshot-every needs --screenshot-dir"},
        {{"--size", "540"}, 2, "--size wants WIDTHxHEIGHT"},
        {{"--size", "540x-960"}, 2, "--size wants WIDTHxHEIGHT"},
        {{"--size", "10x10"}, 2, "--size wants WIDTHxHEIGHT"},
        {{"--size=9000x960"}, 2, "--size wants WIDTHxHEIGHT"},
        {{"--seconds", "0x1"}, 2, "--seconds wants a number of seconds of 0 or more in plain decimal, not '0x1'"},
        {{"--seed", "+5"}, 2, "--seed wants a whole number from 0 to 18446744073709551615 in plain decimal"},
        {{"--seed", "18446744073709551616"}, 2, "--seed wants a whole number from 0 to 18446744073709551615"},
        {{"--headless=1"}, 2, "--headless takes no value, not '1'"},
        {{"--headless", "--headless"}, 2, "--headless is given more than once"},
        {{"--seconds", "1", "--seconds", "2"}, 2, "--seconds is given more than once"},
        {{"--data-dir=", "--headless"}, 2, "--data-dir wants a folder"},
        {{"--input="}, 2, "--input wants a file"},
        {{"--levels", "3"}, 2, "--levels needs --autoplay"},
        {{"--autoplay", "--strength", "2"}, 2, "--strength wants a number from 0 to 1"},
    };
    for (const auto& row : rows) {
        const Result r = RunGame(row.args);
        EXPECT_EQ(r.exitCode, row.exitCode) << row.args.front();
        const std::string& text = row.exitCode == 0 ? r.out : r.err;
        EXPECT_NE(text.find(row.expect), std::string::npos) << row.args.front() << ": " << text;
        if (row.exitCode == 2) {
            EXPECT_NE(r.err.find("Usage:"), std::string::npos);
            EXPECT_EQ(r.out, "") << row.args.front() << ": nothing ran";
        }
    }
}

namespace {

struct PngSize {
    bool valid = false;
    uint32_t width = 0;
    uint32_t height = 0;
};

// The signature, then the first chunk, which must be IHDR with the big-endian width and height.
PngSize ReadPngHeader(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<unsigned char> bytes(24);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    PngSize r;
    if (in.gcount() != 24) {
        return r;
    }
    const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    const auto be32 = [&](size_t at) {
        return uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 | uint32_t{bytes[at + 2]} << 8 |
               uint32_t{bytes[at + 3]};
    };
    r.valid = std::equal(std::begin(signature), std::end(signature), bytes.begin()) &&
              std::string(bytes.begin() + 12, bytes.begin() + 16) == "IHDR";
    r.width = be32(16);
    r.height = be32(20);
    return r;
}

} // namespace

TEST(GameBinary, HeadlessScreenshotsArePortraitPngsNamedByFrame) {
    Testing::TempDir data;
    Testing::TempDir shots;
    const fs::path dir = shots.Path() / "frames";
    const Result r = RunGame({"--headless", "--seconds", "1", "--data-dir", data.Path().string(),
                              "--screenshot-dir", dir.string(), "--screenshot-every", "0.5"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<fs::path> pngs;
    for (const auto& entry : fs::directory_iterator(dir)) {
        pngs.push_back(entry.path());
    }
    std::sort(pngs.begin(), pngs.end());
    ASSERT_GE(pngs.size(), 2u);
    for (const auto& png : pngs) {
        const std::string name = png.filename().string();
        EXPECT_EQ(name.rfind("frame-", 0), 0u) << name;
        EXPECT_EQ(name.size(), std::string("frame-000000.png").size()) << name;
        EXPECT_EQ(png.extension(), ".png");
        const PngSize header = ReadPngHeader(png);
        EXPECT_TRUE(header.valid) << name;
        EXPECT_EQ(header.width, 540u) << name;
        EXPECT_EQ(header.height, 960u) << name;
    }
    // Images at 0.5 s and 1 s of game time: at a steady frame rate the second frame number is twice the
    // first.
    const auto frameOf = [](const fs::path& p) { return std::stoi(p.filename().string().substr(6, 6)); };
    const int first = frameOf(pngs[0]);
    const int second = frameOf(pngs[1]);
    EXPECT_GT(first, 1);
    EXPECT_NEAR(second, 2 * first, 1) << pngs[0] << " " << pngs[1];

    // Another shape on request: a landscape desktop window.
    const fs::path wide = shots.Path() / "wide";
    const Result landscape = RunGame({"--headless", "--seconds", "0.1", "--data-dir", data.Path().string(),
                                      "--size", "1280x720", "--screenshot-dir", wide.string()});
    ASSERT_EQ(landscape.exitCode, 0) << landscape.err;
    for (const auto& entry : fs::directory_iterator(wide)) {
        const PngSize header = ReadPngHeader(entry.path());
        EXPECT_EQ(header.width, 1280u);
        EXPECT_EQ(header.height, 720u);
    }
}

TEST(GameBinary, WithoutADisplayTheWindowedRunSaysToUseHeadless) {
    Testing::TempDir data;
    // An empty display name makes SDL's video start fail the way a machine without a screen does.
    const std::string command = "env -u WAYLAND_DISPLAY DISPLAY= SDL_VIDEODRIVER=x11 " +
                                Quote(QUILLMERE_GAME_BINARY) + " --seconds 0.1 --data-dir " +
                                Quote(data.Path().string()) + " >/dev/null 2>" +
                                Quote((data.Path() / "err").string());
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const std::string err = data.Read("err");
    EXPECT_NE(err.find("--headless"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "one line: " << err;
}

TEST(GameBinary, TheWindowedRunPlaysInRealTimeOnAGivenVideoDriver) {
    Testing::TempDir data;
    Testing::TempDir shots;
    // SDL's offscreen driver is a window without a screen: the whole windowed loop runs. The GL
    // driver it loads keeps allocations of its own until exit, which a leak-checking build reports.
    // A second of game time is at least three frames however slow the machine (a frame's step is
    // capped at a third of a second), so two pictures are due even on a loaded sanitizer build.
    const std::string command = "ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=offscreen " +
                                Quote(QUILLMERE_GAME_BINARY) + " --log - --seconds 1 --data-dir " +
                                Quote(data.Path().string()) + " --screenshot-dir " +
                                Quote(shots.Path().string()) + " --screenshot-every 0.1 >" +
                                Quote((data.Path() / "out").string()) + " 2>/dev/null </dev/null";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    const std::string out = data.Read("out");
    EXPECT_NE(out.find("[Runner] Window open"), std::string::npos) << out;
    EXPECT_NE(out.find("[Publisher] Game started, level 1"), std::string::npos) << out;
    size_t images = 0;
    for (const auto& entry : fs::directory_iterator(shots.Path())) {
        images += entry.path().extension() == ".png" ? 1 : 0;
    }
    EXPECT_GE(images, 2u) << "frames ran in the window loop";
}

TEST(GameBinary, AHiddenWindowHoldsTheGameClockAndShowingItResumes) {
    if (std::system("command -v Xvfb >/dev/null && command -v xdotool >/dev/null") != 0) {
        GTEST_SKIP() << "needs Xvfb and xdotool (scripts/install-deps installs them)";
    }
    Testing::TempDir data;
    Testing::TempDir work;
    const std::string command = Quote(QUILLMERE_SOURCE_DIR "/tests/e2e/window-pause.sh") + " " +
                                Quote(QUILLMERE_GAME_BINARY) + " " + Quote(data.Path().string()) + " " +
                                Quote(work.Path().string()) + " >" + Quote((work.Path() / "log").string()) +
                                " 2>&1";
    const int status = std::system(command.c_str());
    const std::string log = work.Read("log");
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << log;

    const auto timeAfter = [&log](const std::string& marker) {
        const size_t at = log.find(marker);
        if (at == std::string::npos) {
            return std::string();
        }
        const size_t from = log.find(" at ", at) + 4;
        return log.substr(from, log.find(" s of game time", from) - from);
    };
    const std::string paused = timeAfter("[Runner] Paused (");
    const std::string resumed = timeAfter("[Runner] Resumed at");
    ASSERT_FALSE(paused.empty()) << log;
    EXPECT_NE(log.find("hidden"), std::string::npos) << log;
    EXPECT_EQ(resumed, paused) << "the game clock moved while the window was hidden\n" << log;
}

TEST(GameBinary, SigintSigtermOrSighupEndsARunCleanlyWithTheSignalsExitCodeAndAnIntactSave) {
    struct Row {
        bool windowed;
        int signal;
        const char* name;
    };
    const std::vector<Row> rows{
        {false, SIGINT, "SIGINT"},
        {false, SIGTERM, "SIGTERM"},
        {true, SIGINT, "SIGINT"},
        {true, SIGTERM, "SIGTERM"},
        {false, SIGHUP, "SIGHUP"},
        {true, SIGHUP, "SIGHUP"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.windowed ? "windowed, " : "headless, ") + row.name);
        Testing::TempDir data;
        // No --seconds: only the signal ends these runs. The offscreen video driver gives the windowed
        // loop a window without a screen; its GL driver keeps allocations until exit (see above). A
        // headless run keeps leak checking on: a stopped run frees everything as a finished one does.
        std::vector<std::string> args{"--data-dir", data.Path().string(), "--log", "-"};
        std::vector<std::string> env;
        if (row.windowed) {
            env = {"SDL_VIDEODRIVER=offscreen", "ASAN_OPTIONS=detect_leaks=0"};
        } else {
            args.push_back("--headless");
        }
        Background game(args, env);
        ASSERT_TRUE(game.Started());
        // Frames are running and the first-run state is saved before the signal comes.
        ASSERT_TRUE(game.WaitUntil(
            [&] {
                return game.Out().find("[Publisher] Game started") != std::string::npos &&
                       fs::exists(data.Path() / "prefs.json");
            },
            std::chrono::seconds(60)))
            << game.Out() << game.Err();
        ASSERT_EQ(::kill(game.Pid(), row.signal), 0);
        const std::optional<int> status = game.Exited(std::chrono::seconds(10));
        ASSERT_TRUE(status.has_value()) << "still running 10 s after " << row.name;
        ASSERT_TRUE(WIFEXITED(*status)) << "ended by the signal instead of stopping";
        EXPECT_EQ(WEXITSTATUS(*status), 128 + row.signal) << game.Err();
        EXPECT_NE(game.Out().find(std::string("[Runner] Stopped by ") + row.name), std::string::npos) << game.Out();

        // The save is whole, and nothing else (a temporary or a set-aside file) is left beside it.
        const auto prefs = nlohmann::json::parse(data.Read("prefs.json"));
        EXPECT_EQ(prefs["Level"], 1);
        EXPECT_EQ(prefs["Sounds"], 1);
        EXPECT_EQ(prefs["Vibrations"], 1);
        std::vector<std::string> files;
        for (const auto& entry : fs::directory_iterator(data.Path())) {
            files.push_back(entry.path().filename().string());
        }
        EXPECT_EQ(files, std::vector<std::string>{"prefs.json"});
    }
}

namespace {

// The signals whose handlers a running process has installed, from /proc.
uint64_t CaughtSignals(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("SigCgt:", 0) == 0) {
            return std::stoull(line.substr(7), nullptr, 16);
        }
    }
    return 0;
}

} // namespace

TEST(GameBinary, ASignalBeforeTheGameBeginsStopsItWithItsCodeAndNothingSaved) {
    // A long input file keeps the game reading it, before the run, for a good tenth of a second.
    Testing::TempDir dir;
    std::string text;
    for (int i = 0; i < 1000000; ++i) {
        text += std::to_string(i) + "e-4 move 10 10\n";
    }
    const fs::path input = dir.Write("long.txt", text);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        const fs::path data = dir.Path() / ("data-" + std::to_string(signal));
        Background game({"--headless", "--input", input.string(), "--data-dir", data.string()}, {});
        ASSERT_TRUE(game.Started());
        // Sent the moment the handler is there: the game is still reading the file then, unless its
        // handlers come only after that.
        const uint64_t bit = uint64_t{1} << (signal - 1);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while ((CaughtSignals(game.Pid()) & bit) == 0 && std::chrono::steady_clock::now() < until &&
               !game.Exited(std::chrono::seconds(0))) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        ASSERT_FALSE(game.Exited(std::chrono::seconds(0))) << "ended without catching the signal";
        ASSERT_EQ(::kill(game.Pid(), signal), 0);
        const std::optional<int> status = game.Exited(std::chrono::seconds(20));
        ASSERT_TRUE(status.has_value());
        ASSERT_TRUE(WIFEXITED(*status)) << "ended by the signal instead of stopping";
        EXPECT_EQ(WEXITSTATUS(*status), 128 + signal) << game.Err();
        EXPECT_FALSE(fs::exists(data)) << "the game began although it was stopped before";
    }
}

// Whether the process has `file` open, from /proc; false once it has exited.
bool HasOpen(pid_t pid, const fs::path& file) {
    std::error_code ec;
    for (fs::directory_iterator it("/proc/" + std::to_string(pid) + "/fd", ec), end; !ec && it != end;
         it.increment(ec)) {
        std::error_code link;
        if (fs::read_symlink(it->path(), link) == file) {
            return true;
        }
    }
    return false;
}

TEST(GameBinary, ASignalAfterTheGameEndedStillGivesItsCode) {
    // The log file closes last in the teardown; a signal right after comes while the process winds
    // down from a finished run, which would otherwise exit 0 as if it had never come. One that lands
    // once the kernel has begun the exit cannot be answered (0 then), so on a loaded machine some
    // tries come too late: the test wants the code from at least one and nothing else from any.
    int checked = 0;
    int kept = 0;
    for (int attempt = 0; attempt < 30 && checked < 6; ++attempt) {
        Testing::TempDir data;
        const fs::path log = fs::weakly_canonical(data.Path()) / "quillmere.log";
        Background game({"--headless", "--seconds", "0.5", "--data-dir", data.Path().string()}, {});
        ASSERT_TRUE(game.Started());
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!HasOpen(game.Pid(), log) && std::chrono::steady_clock::now() < until) {
        }
        while (HasOpen(game.Pid(), log) && std::chrono::steady_clock::now() < until) {
        }
        siginfo_t info{};
        if (::waitid(P_PID, static_cast<id_t>(game.Pid()), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
            info.si_pid != 0) {
            continue; // gone before the signal could come: try again
        }
        ASSERT_EQ(::kill(game.Pid(), SIGTERM), 0);
        const std::optional<int> status = game.Exited(std::chrono::seconds(20));
        ASSERT_TRUE(status.has_value());
        ASSERT_TRUE(WIFEXITED(*status)) << "ended by the signal";
        const int code = WEXITSTATUS(*status);
        EXPECT_TRUE(code == 128 + SIGTERM || code == 0) << code << ": " << game.Err();
        kept += code == 128 + SIGTERM ? 1 : 0;
        EXPECT_NO_THROW(nlohmann::json::parse(data.Read("prefs.json")));
        ++checked;
    }
    EXPECT_GT(checked, 0) << "the game was gone each time before the signal";
    EXPECT_GT(kept, 0) << "no signal after the end kept its code in " << checked << " tries";
}

TEST(GameBinary, AReaderThatClosesThePipeStopsTheRunCleanlyWithTheCodeOfSigpipe) {
    Testing::TempDir dir;
    const fs::path data = dir.Path() / "data";
    // As `quillmere --headless --autoplay --levels 3 | head -1` would: one line read, then the pipe closed.
    const std::string command = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy exec " + Quote(QUILLMERE_GAME_BINARY) +
                                " --headless --autoplay --levels 3 --seed 5 --data-dir " + Quote(data.string()) +
                                " 2>" + Quote((dir.Path() / "err").string());
    FILE* out = ::popen(command.c_str(), "r");
    ASSERT_NE(out, nullptr);
    char line[512];
    ASSERT_NE(std::fgets(line, sizeof line, out), nullptr);
    const int status = ::pclose(out);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGPIPE);
    EXPECT_EQ(dir.Read("err"), "") << "a closed pipe is a stop, not an error";
    const std::string log = dir.Read("data/quillmere.log");
    EXPECT_NE(log.find("[Runner] Stopped: the standard output was closed at "), std::string::npos) << log;
    EXPECT_NE(log.find("[Autoplay] 0 of 3 level(s) won"), std::string::npos) << "the run ended as usual";

    // The save is whole, and nothing else is left beside it and the log.
    const auto prefs = nlohmann::json::parse(dir.Read("data/prefs.json"));
    EXPECT_EQ(prefs["Level"], 1);
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(data)) {
        files.push_back(entry.path().filename().string());
    }
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"prefs.json", "quillmere.log"}));
}

TEST(GameBinary, AScreenshotIntervalFarBelowAFrameGivesOneImageAFrameAndEnds) {
    Testing::TempDir data;
    Testing::TempDir shots;
    Background game({"--headless", "--seconds", "0.1", "--data-dir", data.Path().string(), "--screenshot-dir",
                     shots.Path().string(), "--screenshot-every", "1e-300"},
                    {});
    ASSERT_TRUE(game.Started());
    const std::optional<int> status = game.Exited(std::chrono::seconds(120));
    ASSERT_TRUE(status.has_value()) << "a 0.1 s run with a tiny screenshot interval did not end";
    ASSERT_TRUE(WIFEXITED(*status));
    ASSERT_EQ(WEXITSTATUS(*status), 0) << game.Err();
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(shots.Path())) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    // Every frame from the first to the last has its image, and no frame has two.
    ASSERT_GE(names.size(), 5u);
    for (size_t i = 0; i < names.size(); ++i) {
        char expect[32];
        std::snprintf(expect, sizeof expect, "frame-%06zu.png", i + 1);
        EXPECT_EQ(names[i], expect);
    }
}

namespace {

const std::string ExampleInput = QUILLMERE_SOURCE_DIR "/assets/input/settings-tap.txt";

// The frame number of the last PNG in `dir`: the frame the run ended on.
int LastFrame(const fs::path& dir) {
    int last = -1;
    for (const auto& entry : fs::directory_iterator(dir)) {
        last = std::max(last, std::stoi(entry.path().filename().string().substr(6, 6)));
    }
    return last;
}

} // namespace

TEST(GameBinary, TheExampleInputTapsTheSettingsButtonHeadlessOrInAWindow) {
    struct Row {
        const char* what;
        std::vector<std::string> args;
        std::vector<std::string> env;
        bool clicks;
    };
    // The recording devices write down the click's sound and its pulse, at the release's 0.6 s. The
    // window plays on the offscreen driver without a sound device, so its sounds are recorded too.
    const std::vector<Row> rows{
        {"headless", {"--headless", "--input", ExampleInput}, {}, true},
        {"headless, no input", {"--headless", "--seconds", "1"}, {}, false},
        {"in a window",
         {"--input", ExampleInput},
         {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=none", "ASAN_OPTIONS=detect_leaks=0"},
         true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Testing::TempDir data;
        std::vector<std::string> args = row.args;
        args.insert(args.end(), {"--data-dir", data.Path().string()});
        Background game(args, row.env);
        ASSERT_TRUE(game.Started());
        const std::optional<int> status = game.Exited(std::chrono::seconds(60));
        ASSERT_TRUE(status.has_value()) << "the run did not end by itself";
        ASSERT_TRUE(WIFEXITED(*status));
        ASSERT_EQ(WEXITSTATUS(*status), 0) << game.Err();
        const std::string out = game.Out();
        const size_t sound = out.find("[Recorded] Sound sounds/click.wav from 'Click' at 0.6");
        const size_t pulse = out.find("[Recorded] Pulse at 0.6");
        if (row.clicks) {
            EXPECT_NE(sound, std::string::npos) << out;
            EXPECT_NE(pulse, std::string::npos) << out;
        } else {
            EXPECT_EQ(out.find("sounds/click.wav"), std::string::npos) << out;
            // The settings panel's start pulse (vibration on) is the only one.
            EXPECT_EQ(pulse, std::string::npos) << out;
        }
    }
}

TEST(GameBinary, ARefusedInputFileExitsTwoNamingItsLineBeforeAnythingRuns) {
    struct Row {
        const char* name;
        const char* text; // null: no such file
        const char* expect;
    };
    const std::vector<Row> rows{
        {"press-twice.txt", "# two presses\n0.5 press 55 55\n0.6 press 55 55\n",
         ":3: a press while the pointer is pressed since line 2"},
        {"backwards.txt", "1 move 10 10\n0.5 move 10 10\n", ":2: the time 0.5 comes before the previous event's 1"},
        {"outside.txt", "0.5 press 55 960\n", ":1: the point 55 960 is outside the 540x960 window"},
        {"verb.txt", "\n\n0.5 tap 55 55\n", ":3: unknown verb 'tap', not press, move or release"},
        {"missing.txt", nullptr, ": cannot be read: No such file or directory"},
        // A headless run would play to it for ever.
        {"far.txt", "0.5 press 55 55\n1e300 release 55 55\n",
         ":2: the time 1e300 is past the last a file may give, 1000000 s (about 11.5 days of game time)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Testing::TempDir dir;
        const fs::path file = dir.Path() / row.name;
        if (row.text != nullptr) {
            dir.Write(row.name, row.text);
        }
        const Result r = RunGame({"--headless", "--input", file.string(), "--data-dir", (dir.Path() / "data").string()});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.err, "quillmere: " + file.string() + row.expect + "\n");
        EXPECT_EQ(r.out, "") << "nothing ran";
        EXPECT_FALSE(fs::exists(dir.Path() / "data")) << "nothing was saved";
    }
}

TEST(GameBinary, AnInputRunEndsThreeSecondsAfterTheLastEventUnlessSecondsSaysWhen) {
    struct Row {
        const char* what;
        std::vector<std::string> args;
        double endsAt; // seconds of game time; 120 frames a second
        bool clicks;
    };
    const std::vector<Row> rows{
        {"the example's release at 0.6 s", {"--input", ExampleInput}, 3.6, true},
        {"--seconds before the release", {"--input", ExampleInput, "--seconds", "0.55"}, 0.55, false},
        {"--seconds past the 3 s", {"--input", ExampleInput, "--seconds", "4.5"}, 4.5, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Testing::TempDir data;
        Testing::TempDir shots;
        std::vector<std::string> args{"--headless", "--data-dir", data.Path().string(), "--screenshot-dir",
                                      shots.Path().string()};
        args.insert(args.end(), row.args.begin(), row.args.end());
        const Result r = RunGame(args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NEAR(LastFrame(shots.Path()), row.endsAt * 120, 1);
        EXPECT_EQ(r.out.find("sounds/click.wav") != std::string::npos, row.clicks) << r.out;
    }
}

// The shipped whole-level input, played by the game binary on its seed: the loss, the retry, the win
// and the second monster, with the coins and the level saved as the player would find them.
TEST(GameBinary, TheLevelRoadInputPlaysALossARetryAndAWinToTheSecondMonster) {
    Testing::TempDir data;
    const Result r = RunGame({"--headless", "--seed", "5", "--input", QUILLMERE_SOURCE_DIR "/assets/input/level-road.txt",
                              "--data-dir", data.Path().string(), "--log", "-"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto count = [&](const std::string& line) {
        size_t n = 0;
        for (size_t at = r.out.find(line); at != std::string::npos; at = r.out.find(line, at + 1)) {
            ++n;
        }
        return n;
    };
    EXPECT_EQ(count("[Rule:Borders] Player stepped on border. Game end detected"), 1u);
    EXPECT_EQ(count("[Goal:Hairs] Hairs list are empty, win detected"), 1u);
    EXPECT_LT(r.out.find("[Rule:Borders] Player stepped on border"), r.out.find("[Goal:Hairs] Hairs list are empty"));
    EXPECT_NE(r.out.find("[Publisher] Game started, level 2"), std::string::npos) << "the next level was loaded";
    Platform::PlayerPrefs saved(data.Path());
    EXPECT_EQ(saved.GetInt("Level"), 2);
    EXPECT_EQ(saved.GetInt("Money"), 180) << "100, three insects and the reward of 50";
    EXPECT_EQ(saved.GetInt("TooltipShown"), 1);
}

TEST(GameBinary, RandomTapsEveryFewTenthsOfASecondLoseTheAttempt) {
    // Taps that pay no heed walk the pair out over the ring between two taps; beyond it is border too,
    // so a tap out there loses as one on the ring does, and the level never hangs unwinnable, unlost.
    // Most of these runs once wandered out and stayed there for the whole 90 s.
    for (const int level : {1, 2, 3}) {
        for (uint32_t seed = 1; seed <= 8; ++seed) {
            SCOPED_TRACE(testing::Message() << "level " << level << ", taps " << seed);
            Testing::TempDir dir;
            std::filesystem::create_directories(dir.Path() / "data");
            std::ofstream(dir.Path() / "data" / "prefs.json") << "{\"Level\": " << level << "}\n";
            std::ofstream input(dir.Path() / "taps.txt");
            input << "0.5 press 270 745\n0.55 release 270 745\n2.9 press 270 144\n2.95 release 270 144\n";
            uint32_t draw = seed;
            const auto gap = [&draw] { // 0.3 to 0.6 s, by a small generator of our own
                draw = (draw * 1103515245u + 12345u) % 2147483648u;
                return 0.3 + 0.3 * draw / 2147483648.0;
            };
            input << std::fixed << std::setprecision(4);
            for (double t = 6 + gap(); t < 96; t += gap()) {
                input << t << " press 270 768\n" << t + 0.02 << " release 270 768\n";
            }
            input.close();
            const Result r = RunGame({"--headless", "--seed", "5", "--input", (dir.Path() / "taps.txt").string(),
                                      "--data-dir", (dir.Path() / "data").string(), "--log", "-"});
            ASSERT_EQ(r.exitCode, 0) << r.err;
            EXPECT_NE(r.out.find("[Rule:Borders] Player stepped on border. Game end detected"), std::string::npos);
            EXPECT_EQ(r.out.find("[Goal:Hairs] Hairs list are empty, win detected"), std::string::npos);
        }
    }
}

namespace {

struct AutoplayLine {
    int level = 0;
    std::string monster;
    bool won = false;
    int lost = 0;
    int coins = 0;
};

// The "[Autoplay] Level N monster NAME: won after K lost attempt(s), T s of game time, coins C" lines.
std::vector<AutoplayLine> AutoplayLines(const std::string& out) {
    std::vector<AutoplayLine> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("[Autoplay] Level ", 0) != 0) {
            continue;
        }
        AutoplayLine l;
        char name[64] = {};
        char result[16] = {};
        double seconds = 0;
        if (std::sscanf(line.c_str(), "[Autoplay] Level %d monster %63[^:]: %15s", &l.level, name, result) != 3) {
            ADD_FAILURE() << "not an autoplay line: " << line;
            continue;
        }
        l.monster = name;
        l.won = std::string(result) == "won";
        const char* rest = line.c_str() + line.find(':') + 2;
        const int read = l.won ? std::sscanf(rest, "won after %d lost attempt(s), %lf s of game time, coins %d", &l.lost,
                                             &seconds, &l.coins)
                               : std::sscanf(rest, "not won, %d lost attempt(s), %lf s of game time, coins %d", &l.lost,
                                             &seconds, &l.coins);
        EXPECT_EQ(read, 3) << line;
        lines.push_back(l);
    }
    return lines;
}

// The game's own lines: without autoplay's reports of them, and without what a window says of itself
// and its devices.
std::string WithoutAutoplay(const std::string& out) {
    std::istringstream in(out);
    std::string kept;
    for (std::string line; std::getline(in, line);) {
        // The window's own lines, one of them on the wall clock, are not the game's.
        if (line.rfind("[Autoplay]", 0) != 0 && line.rfind("[Runner] Window open", 0) != 0 &&
            line.rfind("[Runner] First frame on screen", 0) != 0 && line.rfind("[Audio] No sound device", 0) != 0) {
            kept += line + "\n";
        }
    }
    return kept;
}

// The shipped levels' monsters, in their order: the roots of the templates Main.json's factory lists.
std::vector<std::string> ShippedMonsters() {
    std::ifstream scene(QUILLMERE_SOURCE_DIR "/assets/scenes/Main.json");
    const auto json = nlohmann::json::parse(scene);
    std::vector<std::string> names;
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& object) {
        for (const auto& c : object.value("components", nlohmann::json::array())) {
            if (c.at("type") == "MonsterFactory") {
                for (const auto& m : c.at("_monsters")) {
                    std::ifstream prefab(std::string(QUILLMERE_SOURCE_DIR "/assets/") + m.at("prefab").get<std::string>());
                    names.push_back(nlohmann::json::parse(prefab).at("root").at("name"));
                }
            }
        }
        for (const auto& child : object.value("children", nlohmann::json::array())) {
            walk(child);
        }
    };
    for (const auto& object : json.at("objects")) {
        walk(object);
    }
    return names;
}

// What a recording's header says to play it again with: "--seed N --size WxH".
std::vector<std::string> ReplayArguments(const std::string& recording) {
    const size_t at = recording.find("--input FILE ");
    if (at == std::string::npos) {
        ADD_FAILURE() << "no replay command in the header:\n" << recording.substr(0, 400);
        return {};
    }
    std::istringstream words(recording.substr(at + 13, recording.find('\n', at) - at - 13));
    std::vector<std::string> args;
    for (std::string w; words >> w;) {
        args.push_back(w);
    }
    return args;
}

// A stored level to begin from.
void StoreLevel(const fs::path& data, int level) {
    Platform::PlayerPrefs prefs(data);
    prefs.SetInt("Level", level);
    ASSERT_TRUE(prefs.Save());
}

} // namespace

// The bot at its best wins every shipped level within the bound, playing the game binary headless at
// full speed, six levels a run from the stored one (four runs side by side cover all 24). Under the
// address sanitizer, where six take three minutes, three levels a run in eight runs.
#if defined(__SANITIZE_ADDRESS__)
constexpr int LevelsARun = 3;
#else
constexpr int LevelsARun = 6;
#endif
constexpr int AttemptsBound = 2;

class AutoplayOverTheShippedLevels : public testing::TestWithParam<int> {};

TEST_P(AutoplayOverTheShippedLevels, WinsEachWithinTheBound) {
    const int first = GetParam();
    const std::vector<std::string> monsters = ShippedMonsters();
    ASSERT_EQ(monsters.size(), 24u);
    Testing::TempDir data;
    StoreLevel(data.Path(), first);
    const Result r = RunGame({"--headless", "--autoplay", "--levels", std::to_string(LevelsARun), "--seed", "1",
                              "--attempts", std::to_string(AttemptsBound), "--data-dir", data.Path().string()});
    EXPECT_EQ(r.exitCode, 0) << r.err << r.out.substr(r.out.size() > 3000 ? r.out.size() - 3000 : 0);
    const std::vector<AutoplayLine> lines = AutoplayLines(r.out);
    ASSERT_EQ(lines.size(), static_cast<size_t>(LevelsARun)) << WithoutAutoplay(r.out).size();
    int coins = 100;
    for (int i = 0; i < LevelsARun; ++i) {
        const AutoplayLine& l = lines[static_cast<size_t>(i)];
        SCOPED_TRACE("level " + std::to_string(l.level));
        EXPECT_EQ(l.level, first + i);
        EXPECT_EQ(l.monster, monsters[static_cast<size_t>(first + i - 1)]);
        EXPECT_TRUE(l.won);
        EXPECT_LT(l.lost, AttemptsBound);
        EXPECT_GT(l.coins, coins) << "each win pays";
        coins = l.coins;
    }
    EXPECT_NE(r.out.find("[Autoplay] " + std::to_string(LevelsARun) + " of " + std::to_string(LevelsARun) +
                         " level(s) won"),
              std::string::npos);
    Platform::PlayerPrefs saved(data.Path());
    // After the last template the factory starts again from the first.
    EXPECT_EQ(saved.GetInt("Level"), first + LevelsARun > 24 ? 1 : first + LevelsARun);
    EXPECT_EQ(saved.GetInt("Money"), coins);
}

INSTANTIATE_TEST_SUITE_P(GameBinary, AutoplayOverTheShippedLevels, testing::Range(1, 25, LevelsARun),
                         [](const testing::TestParamInfo<int>& p) {
                             return "Levels" + std::to_string(p.param) + "To" + std::to_string(p.param + LevelsARun - 1);
                         });

// A scene that is not the game the bot knows ends autoplay within a minute of game time, naming what
// it waited for, instead of waiting for ever.
TEST(GameBinary, AutoplayOnASceneWithoutTheGameSaysWhatItWaitedFor) {
    Testing::TempDir assets;
    CopyAssets(assets.Path() / "assets");
    assets.Write("assets/scenes/Main.json", R"({"objects": [{"name": "Main Camera", "components": [{"type": "Camera"}]}]})");
    Testing::TempDir data;
    const Result r = RunGame({"--headless", "--autoplay", "--assets", (assets.Path() / "assets").string(), "--data-dir",
                              data.Path().string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "quillmere: Autoplay: level 0 waited 60 s of game time for the start button (Canvas/Start)\n");
    EXPECT_NE(r.out.find("[Autoplay] 0 of 1 level(s) won"), std::string::npos) << r.out;
}

// A clumsy bot's two levels with a loss and its retry, recorded, and the recording played on the seed its
// header names from a data folder as it was: the same save and the same log, line for line. The last two
// levels, where a clumsy player loses now and then.
TEST(GameBinary, ARecordedAutoplayWithALossPlaysBackToTheSameSaveAndLog) {
    Testing::TempDir dir;
    const fs::path recording = dir.Path() / "run.txt";
    for (const char* folder : {"played", "replayed"}) {
        fs::create_directories(dir.Path() / folder);
        std::ofstream(dir.Path() / folder / "prefs.json") << "{\"Level\": 23}\n";
    }
    const Result played = RunGame({"--headless", "--autoplay", "--levels", "2", "--strength", "0", "--seed", "1",
                                   "--record", recording.string(), "--data-dir", (dir.Path() / "played").string(),
                                   "--log", "-"});
    ASSERT_EQ(played.exitCode, 0) << played.err;
    const std::vector<AutoplayLine> lines = AutoplayLines(played.out);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].won && lines[1].won);
    ASSERT_GE(lines[0].lost + lines[1].lost, 1) << "the seed no longer loses: pick another that does";
    EXPECT_NE(played.out.find("[Rule:Borders] Player stepped on border"), std::string::npos);

    const std::string text = dir.Read("run.txt");
    EXPECT_NE(text.find("# Recorded by quillmere (autoplay), seed 1, size 540x960"), std::string::npos) << text.substr(0, 400);
    std::vector<std::string> replay{"--headless", "--input", recording.string(), "--data-dir",
                                    (dir.Path() / "replayed").string(), "--log", "-"};
    const std::vector<std::string> header = ReplayArguments(text);
    EXPECT_EQ(header, (std::vector<std::string>{"--seed", "1", "--size", "540x960"}));
    replay.insert(replay.end(), header.begin(), header.end());
    const Result replayed = RunGame(replay);
    ASSERT_EQ(replayed.exitCode, 0) << replayed.err;
    EXPECT_EQ(dir.Read("replayed/prefs.json"), dir.Read("played/prefs.json"));
    EXPECT_EQ(replayed.out, WithoutAutoplay(played.out));
}

// Autoplay in a window (SDL's offscreen driver), recorded: the window runs a headless run's frames, so
// the recording played headless for the same game time gives the same log.
TEST(GameBinary, AutoplayInAWindowRecordsWhatPlaysBackHeadless) {
    Testing::TempDir dir;
    const fs::path recording = dir.Path() / "window.txt";
    Background window({"--autoplay", "--seconds", "8", "--seed", "3", "--record", recording.string(), "--data-dir",
                       (dir.Path() / "window").string(), "--log", "-"},
                      {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=none", "ASAN_OPTIONS=detect_leaks=0"});
    ASSERT_TRUE(window.Started());
    const std::optional<int> status = window.Exited(std::chrono::seconds(120));
    ASSERT_TRUE(status.has_value()) << "the run did not end by itself";
    ASSERT_TRUE(WIFEXITED(*status));
    ASSERT_EQ(WEXITSTATUS(*status), 0) << window.Err();
    const std::string out = window.Out();
    EXPECT_NE(out.find("[Runner] Window open"), std::string::npos) << out;
    EXPECT_NE(out.find("[Autoplay] 0 of 1 level(s) won, 0 lost attempt(s)"), std::string::npos) << out;
    EXPECT_NE(out.find("[CameraInMenu] Camera moving to player"), std::string::npos) << "the bot got the barbers going";

    std::vector<std::string> replay{"--headless", "--input", recording.string(), "--seconds", "8", "--data-dir",
                                    (dir.Path() / "replayed").string(), "--log", "-"};
    const std::vector<std::string> header = ReplayArguments(dir.Read("window.txt"));
    replay.insert(replay.end(), header.begin(), header.end());
    const Result replayed = RunGame(replay);
    ASSERT_EQ(replayed.exitCode, 0) << replayed.err;
    EXPECT_EQ(replayed.out, WithoutAutoplay(out));
    EXPECT_EQ(dir.Read("replayed/prefs.json"), dir.Read("window/prefs.json"));
}
