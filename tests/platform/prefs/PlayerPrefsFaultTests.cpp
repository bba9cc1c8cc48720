// Saves through a file layer that fails on demand: every call a save makes, one at a time, and the
// ways a disk runs out.

#include "FaultyFiles.h"

#include "platform/core/Log.h"
#include "platform/prefs/PlayerPrefs.h"
#include "support/TempDir.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

using Platform::Log;
using Platform::LogCapture;
using Platform::PlayerPrefs;
using Testing::FaultyFiles;
using Testing::FileStep;
namespace fs = std::filesystem;

namespace {

using Values = std::map<std::string, int32_t>;

using Testing::TempDir;

// The file's bytes, or none when there is no file.
std::optional<std::string> ReadIfThere(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

const Values Previous{{"Coins", 40}, {"Level", 3}};

// Where a save starts from: a file from an earlier save, or none (the first save of a new player).
struct Start {
    const char* name;
    bool withFile;
};
const std::vector<Start> Starts{{"over an earlier save", true}, {"first save", false}};

// A store on `faults` at `folder` holding Previous on disk (when `start.withFile`) and a newer Level in
// memory, as the game has it when a level is won.
PlayerPrefs Prepared(const fs::path& folder, const Start& start, Log& log, FaultyFiles& faults) {
    if (start.withFile) {
        PlayerPrefs earlier(folder);
        for (const auto& [key, value] : Previous) {
            earlier.SetInt(key, value);
        }
        if (!earlier.Save()) {
            throw std::runtime_error("could not write the earlier save");
        }
    }
    PlayerPrefs prefs(folder, &log, faults);
    prefs.SetInt("Level", 4);
    prefs.SetInt("Coins", 65);
    return prefs;
}

// What must hold after any one failed save, from the next start on: the file as it was (or still
// none), nothing else left in the folder, and the next save keeping everything the game has now,
// the failed save's values among them.
void ExpectOnlyTheFailedSaveLost(PlayerPrefs& prefs, FaultyFiles& faults, const fs::path& folder,
                                 const Start& start, const std::optional<std::string>& before) {
    EXPECT_EQ(ReadIfThere(prefs.FilePath()), before);
    {
        Log log;
        LogCapture capture(log);
        PlayerPrefs next(folder, &log);
        EXPECT_EQ(next.Values(), start.withFile ? Previous : Values{});
        const std::set<std::string> expected =
            start.withFile ? std::set<std::string>{"prefs.json"} : std::set<std::string>{};
        EXPECT_EQ(Names(folder), expected);
    }
    EXPECT_EQ(prefs.GetInt("Level"), 4);
    prefs.SetInt("Sounds", 0); // play goes on, the disk has room again, and the next save goes through
    faults.Heal();
    ASSERT_TRUE(prefs.Save());
    EXPECT_EQ(PlayerPrefs(folder).Values(), (Values{{"Coins", 65}, {"Level", 4}, {"Sounds", 0}}));
    EXPECT_EQ(Names(folder), std::set<std::string>{"prefs.json"});
}

} // namespace

// Each named failure point with the line the player's log gets for it.
TEST(PlayerPrefsFaults, EachFailingStepIsReportedAndKeepsThePreviousFile) {
    struct Case {
        const char* name;
        std::function<void(FaultyFiles&)> fault;
        std::string step; // as the warning names it
        int error;
    };
    const std::vector<Case> cases{
        {"open of the temporary file", [](FaultyFiles& f) { f.FailNth(FileStep::Open, 1, EACCES); },
         "open prefs.json.tmp", EACCES},
        {"first write", [](FaultyFiles& f) { f.FailNth(FileStep::Write, 1, EIO); }, "write prefs.json.tmp", EIO},
        {"a later write, after short ones",
         [](FaultyFiles& f) {
             f.LimitWrites(5);
             f.FailNth(FileStep::Write, 3, EIO);
         },
         "write prefs.json.tmp", EIO},
        {"disk already full", [](FaultyFiles& f) { f.DiskFull(0); }, "write prefs.json.tmp", ENOSPC},
        {"disk full partway", [](FaultyFiles& f) { f.DiskFull(9); }, "write prefs.json.tmp", ENOSPC},
        {"disk full partway, short writes",
         [](FaultyFiles& f) {
             f.LimitWrites(2);
             f.DiskFull(11);
         },
         "write prefs.json.tmp", ENOSPC},
        {"fsync of the temporary file", [](FaultyFiles& f) { f.FailNth(FileStep::Sync, 1, EIO); },
         "sync prefs.json.tmp", EIO},
        {"flush at close of the temporary file", [](FaultyFiles& f) { f.FailNth(FileStep::Close, 1, EIO); },
         "close prefs.json.tmp", EIO},
        {"open of the folder", [](FaultyFiles& f) { f.FailNth(FileStep::Open, 2, EMFILE); }, "open folder", EMFILE},
        {"fsync of the folder", [](FaultyFiles& f) { f.FailNth(FileStep::SyncFolder, 1, EIO); }, "sync folder",
         EIO},
        {"fsync of the folder, disk full", [](FaultyFiles& f) { f.FailNth(FileStep::SyncFolder, 1, ENOSPC); },
         "sync folder", ENOSPC},
        {"close of the folder", [](FaultyFiles& f) { f.FailNth(FileStep::Close, 2, EIO); }, "close folder", EIO},
    };
    for (const Start& start : Starts) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + start.name);
            TempDir dir;
            Log log;
            LogCapture capture(log);
            FaultyFiles faults;
            PlayerPrefs prefs = Prepared(dir.Path(), start, log, faults);
            const std::optional<std::string> before = ReadIfThere(prefs.FilePath());
            c.fault(faults);

            EXPECT_FALSE(prefs.Save());
            ASSERT_EQ(capture.Warnings().size(), 1u) << ::testing::PrintToString(capture.Warnings());
            EXPECT_EQ(capture.Warnings()[0], "[Prefs] Could not save " + prefs.FilePath().string() + ": " + c.step +
                                                 ": " + std::strerror(c.error));
            ExpectOnlyTheFailedSaveLost(prefs, faults, dir.Path(), start, before);
        }
    }
    // The swap and the rename, which only a save over an earlier one tells apart.
    struct RenameCase {
        const char* name;
        bool exchange;
        std::string step;
    };
    for (const RenameCase& c : std::vector<RenameCase>{{"swap", true, "swap prefs.json.tmp with prefs.json"},
                                                        {"rename, no swap here", false,
                                                         "rename prefs.json.tmp to prefs.json"}}) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        Log log;
        LogCapture capture(log);
        FaultyFiles faults;
        PlayerPrefs prefs = Prepared(dir.Path(), Starts[0], log, faults);
        const std::optional<std::string> before = ReadIfThere(prefs.FilePath());
        if (!c.exchange) {
            faults.NoExchange();
        }
        faults.FailNth(FileStep::Rename, 1, EIO);

        EXPECT_FALSE(prefs.Save());
        EXPECT_EQ(capture.Warnings(), std::vector<std::string>{"[Prefs] Could not save " + prefs.FilePath().string() +
                                                               ": " + c.step + ": " + std::strerror(EIO)});
        ExpectOnlyTheFailedSaveLost(prefs, faults, dir.Path(), Starts[0], before);
    }
}

// Every call a save makes, failed in turn, with each error a disk gives: the save is never taken for a
// success (except when only removing the replaced file fails, by then the new one is durable), and
// the store never loses more than that one save.
TEST(PlayerPrefsFaults, EveryCallOfASaveFailedInTurn) {
    std::size_t tried = 0;
    for (const Start& start : Starts) {
        for (const bool exchange : {true, false}) {
            // Each call of each step in turn, until the save makes no nth call of that step.
            for (const FileStep step : Testing::AllFileSteps) {
                for (const int error : {EIO, ENOSPC, EDQUOT}) {
                    for (int n = 1;; ++n) {
                        SCOPED_TRACE(Testing::StepName(step) + " #" + std::to_string(n) + ", " +
                                     std::strerror(error) + ", " + start.name + (exchange ? "" : ", no swap"));
                        TempDir dir;
                        Log log;
                        LogCapture capture(log);
                        FaultyFiles faults;
                        PlayerPrefs prefs = Prepared(dir.Path(), start, log, faults);
                        if (!exchange) {
                            faults.NoExchange();
                        }
                        const std::optional<std::string> before = ReadIfThere(prefs.FilePath());
                        const int callsBefore = faults.Calls(step);
                        faults.FailNth(step, n, error);

                        const bool saved = prefs.Save();
                        if (faults.Calls(step) - callsBefore < n) {
                            break; // the save made fewer calls of this step: all tried
                        }
                        ++tried;
                        if (saved) {
                            // Only the removal of the replaced file may fail a save that is durable.
                            EXPECT_EQ(step, FileStep::Remove);
                            EXPECT_EQ(PlayerPrefs(dir.Path()).Values(), (Values{{"Coins", 65}, {"Level", 4}}));
                            EXPECT_EQ(Names(dir.Path()), std::set<std::string>{"prefs.json"});
                            continue;
                        }
                        ASSERT_FALSE(capture.Warnings().empty());
                        EXPECT_EQ(capture.Warnings()[0].rfind("[Prefs] Could not save " + prefs.FilePath().string() + ": ", 0),
                                  0u)
                            << capture.Warnings()[0];
                        if (capture.Warnings().back().find("cannot swap files") != std::string::npos) {
                            // Renamed over with no swap to undo (the folder could not be flushed):
                            // the new file stays, whole, and the log says so.
                            EXPECT_TRUE(!exchange && start.withFile);
                            EXPECT_EQ(PlayerPrefs(dir.Path()).Values(), (Values{{"Coins", 65}, {"Level", 4}}));
                            continue;
                        }
                        ExpectOnlyTheFailedSaveLost(prefs, faults, dir.Path(), start, before);
                    }
                }
            }
        }
    }
    std::cout << tried << " failed calls tried\n";
    // open, write, fsync, close, rename or swap, open, folder fsync and close, remove: at least one each.
    EXPECT_GE(tried, 2u * 2u * 3u * 8u);
}

// Short writes are no failure: the loop goes on until the whole file is down.
TEST(PlayerPrefsFaults, ShortWritesStillSaveTheWholeFile) {
    for (const std::size_t limit : {std::size_t{1}, std::size_t{3}, std::size_t{64}}) {
        SCOPED_TRACE("at most " + std::to_string(limit) + " bytes a write");
        TempDir dir;
        Log log;
        LogCapture capture(log);
        FaultyFiles faults;
        PlayerPrefs prefs = Prepared(dir.Path(), Starts[0], log, faults);
        faults.LimitWrites(limit);
        const int writesBefore = faults.Calls(FileStep::Write);

        EXPECT_TRUE(prefs.Save());
        EXPECT_TRUE(capture.Lines().empty());
        const std::string text = ReadIfThere(prefs.FilePath()).value_or("");
        EXPECT_EQ(static_cast<std::size_t>(faults.Calls(FileStep::Write) - writesBefore),
                  (text.size() + limit - 1) / limit);
        EXPECT_EQ(PlayerPrefs(dir.Path()).Values(), (Values{{"Coins", 65}, {"Level", 4}}));
    }
}

// Two faults in one save: the cleanup after the first fails too. What is left is whole, and the next
// start removes the temporary file.
TEST(PlayerPrefsFaults, AFailedCleanupLeavesNothingPastTheNextStart) {
    struct Case {
        const char* name;
        std::function<void(FaultyFiles&)> faults;
        bool saved;
        std::size_t warnings; // the failure, and what could not be cleaned up
        bool tmpLeft;
        Values expected; // what the next start reads
    };
    const Values current{{"Coins", 65}, {"Level", 4}};
    const std::vector<Case> cases{
        {"write fails, then its removal",
         [](FaultyFiles& f) {
             f.FailNth(FileStep::Write, 1);
             f.FailNth(FileStep::Remove, 1);
         },
         false, 2, true, Previous},
        // The new file stays whole; the old one, swapped out, is removed.
        {"folder fsync fails, then the swap back",
         [](FaultyFiles& f) {
             f.FailNth(FileStep::SyncFolder, 1);
             f.FailNth(FileStep::Rename, 2);
         },
         false, 2, false, current},
        {"folder fsync fails, then removing the new file swapped out",
         [](FaultyFiles& f) {
             f.FailNth(FileStep::SyncFolder, 1);
             f.FailNth(FileStep::Remove, 1);
         },
         false, 2, true, Previous},
        {"saved, but removing the old file swapped out fails", [](FaultyFiles& f) { f.FailNth(FileStep::Remove, 1); },
         true, 1, true, current},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        Log log;
        LogCapture capture(log);
        FaultyFiles faults;
        PlayerPrefs prefs = Prepared(dir.Path(), Starts[0], log, faults);
        c.faults(faults);

        EXPECT_EQ(prefs.Save(), c.saved);
        EXPECT_EQ(capture.Warnings().size(), c.warnings) << ::testing::PrintToString(capture.Warnings());
        EXPECT_EQ(fs::exists(dir.Path() / "prefs.json.tmp"), c.tmpLeft);

        Log nextLog;
        LogCapture nextCapture(nextLog);
        PlayerPrefs next(dir.Path(), &nextLog);
        EXPECT_EQ(next.Values(), c.expected);
        EXPECT_EQ(Names(dir.Path()), std::set<std::string>{"prefs.json"});
        const std::string removed =
            "[Prefs] Removed " + (dir.Path() / "prefs.json.tmp").string() + ", left by a save that was cut short";
        EXPECT_EQ(nextCapture.Warnings(), c.tmpLeft ? std::vector<std::string>{removed} : std::vector<std::string>{});
    }
}

// A file that does not read is renamed aside before anything may replace it. When that rename fails,
// at the start or again at a save, saves refuse and the file stays in place byte for byte; the first
// save whose rename goes through keeps it as prefs.json.bad-1 and writes the game's values.
TEST(PlayerPrefsFaults, AFailedSetAsideIsRetriedAndTheUnreadableFileNeverLost) {
    struct Case {
        const char* name;
        int failedRenames; // the first this many renames fail: 1 at the start, then 1 per save
    };
    const std::vector<Case> cases{{"at the start", 1}, {"at the start and at the first save", 2},
                                  {"at the start and at two saves", 3}};
    const std::string unreadable = "{\"Level\": 9, \"Coins\": ";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path file = dir.Path() / "prefs.json";
        {
            std::ofstream out(file, std::ios::binary);
            out << unreadable;
        }
        FaultyFiles faults;
        for (int n = 1; n <= c.failedRenames; ++n) {
            faults.FailNth(FileStep::Rename, n, EIO);
        }
        Log log;
        LogCapture capture(log);
        PlayerPrefs prefs(dir.Path(), &log, faults);
        ASSERT_EQ(capture.Warnings().size(), 1u);
        EXPECT_NE(capture.Warnings()[0].find("could not move it aside (rename to " + file.string() + ".bad-1: " +
                                             std::strerror(EIO) + ")"),
                  std::string::npos)
            << capture.Warnings()[0];
        prefs.SetInt("Level", 2);

        for (int refused = 1; refused < c.failedRenames; ++refused) {
            capture.Clear();
            EXPECT_FALSE(prefs.Save());
            // The first refusal is told, the next ones counted.
            EXPECT_EQ(capture.Warnings(), refused > 1 ? std::vector<std::string>{}
                                                      : std::vector<std::string>{
                                                            "[Prefs] Could not save " + file.string() +
                                                            ": move the unreadable file aside: rename to " +
                                                            file.string() + ".bad-1: " + std::strerror(EIO)});
            EXPECT_EQ(ReadIfThere(file), unreadable);
            EXPECT_EQ(Names(dir.Path()), std::set<std::string>{"prefs.json"});
        }
        capture.Clear();
        EXPECT_TRUE(prefs.Save());
        EXPECT_EQ(capture.Warnings(), std::vector<std::string>{"[Prefs] Kept the unreadable " + file.string() +
                                                               " as " + file.string() + ".bad-1"});
        EXPECT_EQ(ReadIfThere(dir.Path() / "prefs.json.bad-1"), unreadable);
        EXPECT_EQ(PlayerPrefs(dir.Path()).Values(), (Values{{"Level", 2}}));
        EXPECT_EQ(Names(dir.Path()), (std::set<std::string>{"prefs.json", "prefs.json.bad-1"}));
    }
}
