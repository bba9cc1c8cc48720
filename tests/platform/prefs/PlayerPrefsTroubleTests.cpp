// What a store does when the disk keeps refusing, when the file may not be read, when it repeats a key,
// and when it is a link.

#include "FaultyFiles.h"

#include "platform/core/Log.h"
#include "platform/prefs/PlayerPrefs.h"
#include "support/TempDir.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <gtest/gtest.h>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

using Platform::Log;
using Platform::LogCapture;
using Platform::PlayerPrefs;
using Testing::FaultyFiles;
using Testing::FileStep;
using Testing::TempDir;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using Values = std::map<std::string, int32_t>;

std::optional<std::string> ReadIfThere(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    ASSERT_TRUE(out.good()) << path;
}

std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}


} // namespace

// A disk that refuses every save, as the game meets it: defaults saved soon, a flush at each frame's
// end. Tries come 1, 2, 4, ... s apart up to 60 s; a new write is still tried at once; the reason is
// told once; the count is told when a save goes through again.
TEST(PlayerPrefsTrouble, AFailingDiskIsTriedWithBackOffAndToldOnce) {
    TempDir dir;
    Log log;
    LogCapture capture(log);
    FaultyFiles faults;
    std::chrono::steady_clock::time_point now{};
    PlayerPrefs prefs(dir.Path(), &log, faults);
    prefs.SetClockForTests([&now] { return now; });
    prefs.SetCoalesceSoonSaves(true);
    faults.FailAll(FileStep::Open, ENOENT);

    prefs.SetInt("Level", 1);
    prefs.SaveSoon();
    EXPECT_TRUE(prefs.ProgressKept());
    // 200 s at 60 frames a second.
    std::vector<double> tries;
    for (int frame = 0; frame < 200 * 60; ++frame) {
        const int before = faults.Calls(FileStep::Open);
        EXPECT_FALSE(prefs.FlushDeferred());
        if (faults.Calls(FileStep::Open) != before) {
            tries.push_back(std::chrono::duration<double>(now.time_since_epoch()).count());
        }
        now += std::chrono::microseconds(16'667);
    }
    ASSERT_EQ(tries.size(), 9u) << ::testing::PrintToString(tries);
    const std::vector<double> expected{0, 1, 3, 7, 15, 31, 63, 123, 183};
    for (std::size_t i = 0; i < tries.size(); ++i) {
        EXPECT_NEAR(tries[i], expected[i], 0.02) << "try " << i;
    }
    const std::string reason = "[Prefs] Could not save " + prefs.FilePath().string() + ": open prefs.json.tmp: " +
                               std::strerror(ENOENT);
    EXPECT_EQ(capture.Warnings(), std::vector<std::string>{reason});
    EXPECT_FALSE(prefs.ProgressKept());
    EXPECT_EQ(prefs.FailedSaves(), 9);
    EXPECT_TRUE(prefs.UnkeptNoticeDue());
    prefs.MarkUnkeptToldOf();
    EXPECT_FALSE(prefs.UnkeptNoticeDue()) << "told once";

    // A new write, 17 s into a 60 s wait, is tried at once; it fails quietly too.
    const int before = faults.Calls(FileStep::Open);
    prefs.SetInt("Money", 110);
    EXPECT_FALSE(prefs.Save());
    EXPECT_EQ(faults.Calls(FileStep::Open), before + 1);
    EXPECT_EQ(capture.Warnings().size(), 1u);

    // The disk mends; the next try after the wait writes everything, and says how many did not go.
    faults.Heal();
    now += 60s;
    capture.Clear();
    EXPECT_TRUE(prefs.FlushDeferred());
    EXPECT_EQ(capture.Messages(), std::vector<std::string>{"[Prefs] Saved " + prefs.FilePath().string() +
                                                           " again; 10 saves could not be written before this one"});
    EXPECT_TRUE(capture.Warnings().empty());
    EXPECT_TRUE(prefs.ProgressKept());
    EXPECT_FALSE(prefs.UnkeptNoticeDue());
    EXPECT_EQ(PlayerPrefs(dir.Path()).Values(), (Values{{"Level", 1}, {"Money", 110}}));

    // Failing again later starts over: told again, first retry after 1 s.
    faults.FailAll(FileStep::Open, EIO);
    prefs.SetInt("Level", 2);
    EXPECT_FALSE(prefs.Save());
    EXPECT_EQ(capture.Warnings().size(), 1u);
    EXPECT_TRUE(prefs.UnkeptNoticeDue());
    const int afterNewFailure = faults.Calls(FileStep::Open);
    now += 999ms;
    EXPECT_FALSE(prefs.FlushDeferred());
    EXPECT_EQ(faults.Calls(FileStep::Open), afterNewFailure);
    now += 1ms;
    EXPECT_FALSE(prefs.FlushDeferred());
    EXPECT_EQ(faults.Calls(FileStep::Open), afterNewFailure + 1);
}

// A run that ends with saves still failing says so in one line.
TEST(PlayerPrefsTrouble, AStoreThatEndsUnsavedSaysHowManySavesWereLost) {
    TempDir dir;
    Log log;
    LogCapture capture(log);
    FaultyFiles faults;
    {
        PlayerPrefs prefs(dir.Path(), &log, faults);
        faults.FailAll(FileStep::Write, ENOSPC);
        for (int i = 0; i < 3; ++i) {
            prefs.SetInt("Money", i);
            EXPECT_FALSE(prefs.Save());
        }
        EXPECT_EQ(capture.Warnings().size(), 1u);
    }
    ASSERT_EQ(capture.Warnings().size(), 2u);
    EXPECT_EQ(capture.Warnings()[1], "[Prefs] 3 saves could not be written to " + (dir.Path() / "prefs.json").string() +
                                         "; what changed since the last save that went through is lost");
}

// Where the temporary file could not even be made (a read-only folder), there is nothing to remove
// and nothing is said of one.
TEST(PlayerPrefsTrouble, NoTemporaryFileMadeNoneRemovedNorReported) {
    for (const int error : {EROFS, EACCES}) {
        SCOPED_TRACE(std::strerror(error));
        TempDir dir;
        Log log;
        LogCapture capture(log);
        FaultyFiles faults;
        PlayerPrefs prefs(dir.Path(), &log, faults);
        prefs.SetInt("Level", 2);
        faults.FailNth(FileStep::Open, 1, error);
        faults.FailAll(FileStep::Remove, error);
        const int removes = faults.Calls(FileStep::Remove);

        EXPECT_FALSE(prefs.Save());
        EXPECT_EQ(faults.Calls(FileStep::Remove), removes);
        EXPECT_EQ(capture.Warnings(), std::vector<std::string>{"[Prefs] Could not save " + prefs.FilePath().string() +
                                                               ": open prefs.json.tmp: " + std::strerror(error)});
    }
}

// A file we may not open is no broken file: it stays where and as it is, and nothing is written over it.
TEST(PlayerPrefsTrouble, AFileThatMayNotBeReadIsLeftAloneAndNotSavedOver) {
    for (const int error : {EACCES, EPERM}) {
        SCOPED_TRACE(std::strerror(error));
        TempDir dir;
        const fs::path file = dir.Path() / "prefs.json";
        const std::string saved = "{\"Level\": 7, \"Money\": 420}\n";
        WriteFile(file, saved);
        Log log;
        LogCapture capture(log);
        FaultyFiles faults;
        faults.FailNth(FileStep::Open, 1, error);

        PlayerPrefs prefs(dir.Path(), &log, faults);
        EXPECT_TRUE(prefs.Values().empty());
        EXPECT_TRUE(prefs.SetAsidePath().empty());
        EXPECT_EQ(capture.Warnings(), std::vector<std::string>{
                                          "[Prefs] Could not read " + file.string() + ": open: " + std::strerror(error) +
                                          "; it is left as it is, and this run's progress is not saved so nothing is "
                                          "written over it"});
        EXPECT_FALSE(prefs.ProgressKept());
        EXPECT_TRUE(prefs.UnkeptNoticeDue());

        const int opens = faults.Calls(FileStep::Open);
        prefs.SetInt("Level", 1);
        EXPECT_FALSE(prefs.Save());
        prefs.SaveSoon();
        EXPECT_FALSE(prefs.FlushDeferred());
        EXPECT_EQ(faults.Calls(FileStep::Open), opens) << "no write is even tried";
        EXPECT_EQ(ReadIfThere(file), saved);
        EXPECT_EQ(Names(dir.Path()), std::set<std::string>{"prefs.json"});
    }
}

// A key written twice keeps its last value, as JSON readers do; the log names the others, and the next
// save writes the key once.
TEST(PlayerPrefsTrouble, ARepeatedKeyKeepsItsLastValueAndIsLogged) {
    struct Case {
        const char* text;
        Values values;
        std::vector<std::string> repeats; // what each warning says after the file's name
    };
    const std::vector<Case> cases{
        {R"({"Level":3,"Level":7})", {{"Level", 7}}, {"holds \"Level\" 2 times (3, 7)"}},
        {R"({"Money":5,"Level":1,"Money":-2,"Level":4,"Money":9})",
         {{"Level", 4}, {"Money", 9}},
         {"holds \"Money\" 3 times (5, -2, 9)", "holds \"Level\" 2 times (1, 4)"}},
        // Nested keys are no concern of the store's; only the top level's repeats count.
        {R"({"Level":{"a":1,"a":2},"Level":2,"Sounds":1})", {{"Level", 2}, {"Sounds", 1}},
         {"holds \"Level\" 2 times ({\"a\":2}, 2)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TempDir dir;
        const fs::path file = dir.Path() / "prefs.json";
        WriteFile(file, c.text);
        Log log;
        LogCapture capture(log);
        PlayerPrefs prefs(dir.Path(), &log);
        EXPECT_EQ(prefs.Values(), c.values);
        EXPECT_TRUE(prefs.SetAsidePath().empty());
        ASSERT_EQ(capture.Warnings().size(), c.repeats.size()) << ::testing::PrintToString(capture.Warnings());
        for (std::size_t i = 0; i < c.repeats.size(); ++i) {
            EXPECT_EQ(capture.Warnings()[i], "[Prefs] " + file.string() + " " + c.repeats[i] +
                                                 "; the last one counts, as JSON readers take it, and the next save "
                                                 "writes it once");
        }
        ASSERT_TRUE(prefs.Save());
        const std::string written = ReadIfThere(file).value_or("");
        for (const auto& [key, value] : c.values) {
            const std::string quoted = "\"" + key + "\"";
            EXPECT_EQ(written.find(quoted), written.rfind(quoted)) << written;
        }
        EXPECT_EQ(PlayerPrefs(dir.Path()).Values(), c.values);
    }
}

// A prefs.json that links elsewhere is saved through: the final target is replaced from beside it, and
// the link stays a link.
TEST(PlayerPrefsTrouble, ALinkedFileIsSavedThroughTheLink) {
    struct Case {
        const char* name;
        // Makes game/prefs.json a link, given the two folders; returns the file the save must replace.
        std::function<fs::path(const fs::path& game, const fs::path& real)> link;
        bool targetThere;
    };
    const std::vector<Case> cases{
        {"relative link",
         [](const fs::path& game, const fs::path&) {
             fs::create_symlink("../real/prefs.json", game / "prefs.json");
             return game.parent_path() / "real" / "prefs.json";
         },
         true},
        {"absolute link",
         [](const fs::path& game, const fs::path& real) {
             fs::create_symlink(real / "prefs.json", game / "prefs.json");
             return real / "prefs.json";
         },
         true},
        {"link to a link",
         [](const fs::path& game, const fs::path& real) {
             fs::create_symlink("prefs.json", real / "current.json");
             fs::create_symlink(real / "current.json", game / "prefs.json");
             return real / "prefs.json";
         },
         true},
        {"link to a name not there yet",
         [](const fs::path& game, const fs::path& real) {
             fs::create_symlink(real / "fresh.json", game / "prefs.json");
             return real / "fresh.json";
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path game = dir.Path() / "game";
        const fs::path real = dir.Path() / "real";
        fs::create_directories(game);
        fs::create_directories(real);
        WriteFile(real / "prefs.json", "{\"Level\": 3, \"Money\": 40}\n");
        const fs::path target = c.link(game, real);
        Log log;
        LogCapture capture(log);
        {
            PlayerPrefs prefs(game, &log);
            EXPECT_EQ(prefs.Values(), c.targetThere ? (Values{{"Level", 3}, {"Money", 40}}) : Values{});
            prefs.SetInt("Level", 4);
            ASSERT_TRUE(prefs.Save());
        }
        EXPECT_TRUE(capture.Lines().empty()) << ::testing::PrintToString(capture.Warnings());
        EXPECT_TRUE(fs::is_symlink(game / "prefs.json"));
        EXPECT_EQ(PlayerPrefs(real).Values().at("Level"), c.targetThere ? 4 : 3) << "real/prefs.json";
        EXPECT_EQ(PlayerPrefs(game).GetInt("Level"), 4);
        EXPECT_NE(ReadIfThere(target).value_or("").find("\"Level\": 4"), std::string::npos);
        EXPECT_EQ(Names(game), std::set<std::string>{"prefs.json"});
        EXPECT_FALSE(fs::exists(fs::path(target.string() + ".tmp")));
    }
}

// Where the link's target sits in a folder we may not write, the save is refused, saying so; the link
// and its target stay as they were. A temporary file left beside the target goes at the next start.
TEST(PlayerPrefsTrouble, ALinkIntoAFolderThatCannotBeWrittenIsRefusedClearly) {
    TempDir dir;
    const fs::path game = dir.Path() / "game";
    const fs::path real = dir.Path() / "real";
    fs::create_directories(game);
    fs::create_directories(real);
    const std::string saved = "{\"Level\": 3}\n";
    WriteFile(real / "prefs.json", saved);
    fs::create_symlink(real / "prefs.json", game / "prefs.json");
    WriteFile(real / "prefs.json.tmp", "{\"Level\": 2}\n");
    Log log;
    LogCapture capture(log);
    FaultyFiles faults;
    PlayerPrefs prefs(game, &log, faults);
    EXPECT_EQ(capture.Warnings(), std::vector<std::string>{"[Prefs] Removed " + (real / "prefs.json.tmp").string() +
                                                           ", left by a save that was cut short"});
    capture.Clear();
    prefs.SetInt("Level", 4);
    faults.FailNth(FileStep::Open, 1, EACCES);

    EXPECT_FALSE(prefs.Save());
    EXPECT_EQ(capture.Warnings(),
              std::vector<std::string>{"[Prefs] Could not save " + (game / "prefs.json").string() +
                                       " through its link to " + (real / "prefs.json").string() +
                                       ": the target's folder " + real.string() +
                                       " cannot be written: open prefs.json.tmp: " + std::strerror(EACCES)});
    EXPECT_TRUE(fs::is_symlink(game / "prefs.json"));
    EXPECT_EQ(ReadIfThere(real / "prefs.json"), saved);
    EXPECT_EQ(Names(real), std::set<std::string>{"prefs.json"});
}

// Every call of a save through a link failed in turn (the look at the link among them): the link stays
// a link, its target holds the previous save or, where only the last removal failed, the new one, and
// after the next start nothing is left beside either.
TEST(PlayerPrefsTrouble, EveryCallOfASaveThroughALinkFailedInTurn) {
    std::size_t tried = 0;
    for (const FileStep step : Testing::AllFileSteps) {
        for (int n = 1;; ++n) {
            SCOPED_TRACE(Testing::StepName(step) + " #" + std::to_string(n));
            TempDir dir;
            const fs::path game = dir.Path() / "game";
            const fs::path real = dir.Path() / "real";
            fs::create_directories(game);
            fs::create_directories(real);
            {
                PlayerPrefs earlier(real);
                earlier.SetInt("Level", 3);
                ASSERT_TRUE(earlier.Save());
            }
            const std::optional<std::string> before = ReadIfThere(real / "prefs.json");
            fs::create_symlink("../real/prefs.json", game / "prefs.json");
            Log log;
            LogCapture capture(log);
            FaultyFiles faults;
            PlayerPrefs prefs(game, &log, faults);
            ASSERT_EQ(prefs.GetInt("Level"), 3);
            prefs.SetInt("Level", 4);
            const int callsBefore = faults.Calls(step);
            faults.FailNth(step, n, EIO);

            const bool saved = prefs.Save();
            if (faults.Calls(step) - callsBefore < n) {
                break;
            }
            ++tried;
            EXPECT_TRUE(fs::is_symlink(game / "prefs.json"));
            if (saved) {
                EXPECT_EQ(step, FileStep::Remove) << "only the removal of the replaced file may fail a durable save";
                EXPECT_EQ(PlayerPrefs(game).GetInt("Level"), 4);
            } else {
                ASSERT_FALSE(capture.Warnings().empty());
                // Until the link is read, the save knows no target to name.
                const std::string saving = "[Prefs] Could not save " + (game / "prefs.json").string() +
                                           (step == FileStep::LinkStatus ? ": " : " through its link to ");
                EXPECT_TRUE(capture.Warnings()[0].starts_with(saving)) << capture.Warnings()[0];
                EXPECT_EQ(ReadIfThere(real / "prefs.json"), before);
            }
            {
                PlayerPrefs next(game);
            }
            EXPECT_EQ(Names(real), std::set<std::string>{"prefs.json"});
            EXPECT_EQ(Names(game), std::set<std::string>{"prefs.json"});
            faults.Heal();
            ASSERT_TRUE(prefs.Save());
            EXPECT_TRUE(fs::is_symlink(game / "prefs.json"));
            EXPECT_EQ(PlayerPrefs(real).GetInt("Level"), 4);
        }
    }
    std::cout << tried << " failed calls tried through a link\n";
    // open, write, fsync, close, swap, folder open, fsync and close, remove, two looks at the link and
    // one at its target.
    EXPECT_GE(tried, 12u);
}
