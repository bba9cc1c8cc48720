/*
 * Checks PlayerPrefs against real files in temporary folders: what reaches the disk, what stays in
 * memory and which warnings come out. The usual path is to put bytes into prefs.json, construct a
 * PlayerPrefs on the folder, which loads them at once, and compare its values, set-aside path and
 * captured log lines. A second PlayerPrefs on the same folder serves as the witness for what a
 * save really wrote. Log and capture are declared before the object that logs to them, so they
 * outlive it. Failures come from an injected sync function, from occupied or misused paths, and at
 * the end from killing a forked child that saves in a loop.
 */
#include "platform/core/Log.h"
#include "platform/prefs/PlayerPrefs.h"
#include "support/TempDir.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <limits>
#include <map>
#include <poll.h>
#include <random>
#include <stdexcept>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using Platform::Log;
using Platform::LogCapture;
using Platform::PlayerPrefs;
namespace fs = std::filesystem;

namespace {

using Testing::TempDir;

// Returns the bytes unchanged, whitespace and NULs included, so tests can compare whole files. A
// file that cannot be opened gives an empty string, which is why absence is tested with fs::exists
// and not with this.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces any earlier content. The ASSERT needs a void function and on failure leaves this helper
// alone: the test is marked failed, but the caller carries on.
void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

// Appends to the file name itself: prefs.json with .tmp gives prefs.json.tmp, where operator/
// would give prefs.json/.tmp.
fs::path WithSuffix(const fs::path& path, const std::string& suffix) {
    fs::path out = path;
    out += suffix;
    return out;
}

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.starts_with(prefix);
}
bool EndsWith(const std::string& text, const std::string& suffix) {
    return text.ends_with(suffix);
}

} // namespace

TEST(PlayerPrefs, FirstRunCreatesFolderAndStartsEmptyQuietly) {
    TempDir dir;
    // Two levels below the temporary folder, so the constructor has to create the parent as well.
    const fs::path folder = dir.Path() / "nested" / "data";
    Log log;
    LogCapture capture(log);

    PlayerPrefs prefs(folder, &log);

    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(prefs.FilePath(), folder / "prefs.json");
    EXPECT_TRUE(prefs.Values().empty());
    EXPECT_TRUE(prefs.SetAsidePath().empty());
    EXPECT_TRUE(capture.Lines().empty());
    // Loading makes the folder but no file; prefs.json first appears with a save.
    EXPECT_FALSE(fs::exists(prefs.FilePath()));
    // A missing key reads as 0, the same as a stored 0. HasKey is what tells the two apart.
    EXPECT_EQ(prefs.GetInt("Level"), 0);
    EXPECT_FALSE(prefs.HasKey("Level"));
}

TEST(PlayerPrefs, SetAndDeleteChangeMemoryOnly) {
    TempDir dir;
    const std::string original = "{\n  \"Level\": 4,\n  \"Sounds\": 1\n}\n";
    WriteFile(dir.Path() / "prefs.json", original);

    // No log is passed: the argument is optional.
    PlayerPrefs prefs(dir.Path());
    ASSERT_EQ(prefs.GetInt("Level"), 4);
    prefs.SetInt("Coins", -3);
    prefs.SetInt("Level", 5);
    prefs.DeleteKey("Sounds");
    // Deleting a key that does not exist must do no harm.
    prefs.DeleteKey("NeverThere");

    EXPECT_EQ(prefs.GetInt("Coins"), -3);
    EXPECT_EQ(prefs.GetInt("Level"), 5);
    EXPECT_FALSE(prefs.HasKey("Sounds"));
    EXPECT_EQ(prefs.GetInt("Sounds"), 0);
    EXPECT_EQ(ReadFile(prefs.FilePath()), original);
    // The fresh object reads the disk, so it still sees Level 4 and Sounds 1 while prefs already
    // holds Level 5 and no Sounds.
    EXPECT_EQ(PlayerPrefs(dir.Path()).Values(),
              (std::map<std::string, int32_t>{{"Level", 4}, {"Sounds", 1}}));

    ASSERT_TRUE(prefs.Save());
    // A deleted key is left out of the file instead of being written as 0, so the map comparison
    // would fail if Sounds came back in any form.
    EXPECT_EQ(PlayerPrefs(dir.Path()).Values(),
              (std::map<std::string, int32_t>{{"Coins", -3}, {"Level", 5}}));
}

TEST(PlayerPrefs, RoundTrip) {
    TempDir dir;
    Log log;
    LogCapture capture(log);
    // Holds both ends of the 32-bit range, a negative value and a zero. The zero must come back as
    // a stored key, not vanish as a default.
    const std::map<std::string, int32_t> values{
        {"Sounds", 1},
        {"Level", 1},
        {"Max", std::numeric_limits<int32_t>::max()},
        {"Min", std::numeric_limits<int32_t>::min()},
        {"Debt", -42},
        {"Zero", 0},
    };
    {
        // The writer is destroyed at the end of this block, so the reread below can get its values
        // from the file only.
        PlayerPrefs prefs(dir.Path(), &log);
        for (const auto& [key, value] : values) {
            prefs.SetInt(key, value);
        }
        ASSERT_TRUE(prefs.Save());
    }

    PlayerPrefs reread(dir.Path(), &log);
    EXPECT_EQ(reread.Values(), values);
    EXPECT_TRUE(reread.SetAsidePath().empty());
    EXPECT_TRUE(capture.Lines().empty());
    // Pins the exact format: keys sorted by name whatever order they were set in, two spaces of
    // indent, one key per line and a final newline.
    EXPECT_EQ(ReadFile(reread.FilePath()), "{\n"
                                           "  \"Debt\": -42,\n"
                                           "  \"Level\": 1,\n"
                                           "  \"Max\": 2147483647,\n"
                                           "  \"Min\": -2147483648,\n"
                                           "  \"Sounds\": 1,\n"
                                           "  \"Zero\": 0\n"
                                           "}\n");
    EXPECT_FALSE(fs::exists(WithSuffix(reread.FilePath(), ".tmp")));
}

TEST(PlayerPrefs, ReadsAnyWellFormedObjectOfIntegers) {
    struct Case {
        const char* name;
        std::string bytes;
        std::map<std::string, int32_t> expected;
    };
    // Inputs the writer itself would not produce: no spaces, keys out of order, tabs and extra
    // blank lines. They must load as well as the writer's own format does.
    const std::vector<Case> cases{
        {"empty object", "{}", {}},
        {"compact, unsorted", "{\"b\":2,\"a\":-1}", {{"a", -1}, {"b", 2}}},
        {"range edges",
         "{ \"hi\" : 2147483647 ,\n\t\"lo\": -2147483648 }\n\n",
         {{"hi", 2147483647}, {"lo", INT32_MIN}}},
        {"non-ASCII key", "{\"Ni\xc3\xb1o\": 7}", {{"Ni\xc3\xb1o", 7}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        WriteFile(dir.Path() / "prefs.json", c.bytes);
        Log log;
        LogCapture capture(log);

        PlayerPrefs prefs(dir.Path(), &log);

        EXPECT_EQ(prefs.Values(), c.expected);
        EXPECT_TRUE(prefs.SetAsidePath().empty());
        EXPECT_TRUE(capture.Lines().empty());
        // Loading a good file must not rewrite it, so even unusual spacing stays byte for byte
        // until a save.
        EXPECT_EQ(ReadFile(prefs.FilePath()), c.bytes);
    }
}

// Covers files from which nothing can be used. Each one must be moved to the next free .bad-N name
// with its bytes intact, leave no values behind and give a single warning.
TEST(PlayerPrefs, UnreadableFileIsKeptAsideAndPlayStartsFresh) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string reason; // must appear in the warning
    };
    const std::vector<Case> cases{
        {"empty", "", "(parse error at line 1, column 1: "},
        {"truncated", "{\"Level\": 1", "(parse error at line 1, column 12: "},
        {"error on a later line", "{\n  \"Level\": 1,\n  \"Sounds\": x\n}\n",
         "(parse error at line 3, column 13: "},
        {"garbage bytes", std::string("\0\xff\xfe\x01qz\x80\n", 8), "(parse error at line 1, column 1: "},
        {"trailing garbage", "{\"a\": 1} x", "(parse error at line 1, column 10: "},
        {"array", "[1,2]", "(not a JSON object)"},
        {"number beyond a double", "{\"Coins\": 5,\n \"Level\": 1e400}",
         "(the number 1e400 is out of range at line 2, column 11)"},
        // The object is level 1, so the 64th bracket (column 18 + 64) opens level 65.
        {"nested too deep", "{\"Level\": 1, \"a\": " + std::string(200, '[') + std::string(200, ']') + "}",
         "(nested deeper than 64 levels at line 1, column 82)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path file = dir.Path() / "prefs.json";
        const fs::path bad1 = WithSuffix(file, ".bad-1");
        const fs::path bad2 = WithSuffix(file, ".bad-2");
        Log log;
        LogCapture capture(log);

        WriteFile(file, c.bytes);
        {
            // The block ends this object before the second bad file is written, so the next load
            // starts with nothing but the files on disk.
            PlayerPrefs prefs(dir.Path(), &log);
            EXPECT_TRUE(prefs.Values().empty());
            EXPECT_EQ(prefs.SetAsidePath(), bad1);
        }
        EXPECT_EQ(ReadFile(bad1), c.bytes);
        EXPECT_FALSE(fs::exists(file));
        ASSERT_EQ(capture.Warnings().size(), 1u);
        const std::string warning = capture.Warnings()[0];
        // The warning is checked in three pieces, start, end and reason. The parser's own wording
        // after the position is not pinned and may change.
        EXPECT_TRUE(StartsWith(warning, "[Prefs] Could not read " + file.string() + " (")) << warning;
        EXPECT_TRUE(EndsWith(warning, "; kept it as " + bad1.string() + " and started from defaults"))
            << warning;
        EXPECT_NE(warning.find(c.reason), std::string::npos) << warning << "\n" << c.reason;

        // The next bad file must not land on the one kept before.
        capture.Clear();
        // The added text makes the two bad files differ, so the checks below can tell which one
        // landed under which name.
        WriteFile(file, c.bytes + "again");
        PlayerPrefs prefs(dir.Path(), &log);
        EXPECT_EQ(prefs.SetAsidePath(), bad2);
        EXPECT_EQ(ReadFile(bad1), c.bytes);
        EXPECT_EQ(ReadFile(bad2), c.bytes + "again");
        ASSERT_EQ(capture.Warnings().size(), 1u);
        EXPECT_NE(capture.Warnings()[0].find(bad2.string()), std::string::npos);

        // Recovery: a save writes a good file, and the kept ones stay.
        prefs.SetInt("Level", 2);
        ASSERT_TRUE(prefs.Save());
        PlayerPrefs reread(dir.Path(), &log);
        EXPECT_TRUE(reread.SetAsidePath().empty());
        EXPECT_EQ(reread.Values(), (std::map<std::string, int32_t>{{"Level", 2}}));
        EXPECT_EQ(ReadFile(bad1), c.bytes);
        EXPECT_EQ(ReadFile(bad2), c.bytes + "again");
    }
}

// Keys that are not 32-bit integers are dropped one by one: the rest of the save is kept, and the file as
// it was is set aside like an unreadable one, so nothing of it is lost.
TEST(PlayerPrefs, KeysThatDoNotReadAreDroppedAndTheRestKept) {
    struct Case {
        const char* name;
        std::string bytes;
        std::map<std::string, int32_t> kept;
        // The % marks where the file path goes. The path is not known until the test has made its
        // temporary folder.
        std::vector<std::string> dropped; // each warning after "[Prefs] Dropped "
    };
    const std::string longKey(100, 'k');
    // Each file mixes values that read with ones that do not, or has no good one at all.
    // 4294967296 is 2 to the power 32 and its low 32 bits are 0, so a plain narrowing would
    // quietly store 0; it has to be dropped instead. In the last case both texts are cut at 60
    // characters: the key keeps 60 k's, while the value keeps 59 v's because its opening quote
    // counts as one.
    const std::vector<Case> cases{
        {"one string among coins and level", "{\"Money\": \"x\", \"Level\": 4, \"Coins\": 120}",
         {{"Coins", 120}, {"Level", 4}},
         {"\"Money\" from %: not an integer (found \"x\")"}},
        {"float value", "{\"a\":1.5, \"b\": 2}", {{"b", 2}}, {"\"a\" from %: not an integer (found 1.5)"}},
        {"nested object", "{\"a\":{\"b\":1}, \"c\": -3}", {{"c", -3}},
         {"\"a\" from %: not an integer (found {\"b\":1})"}},
        {"beyond 32 bits", "{\"a\": 4294967296, \"b\": 0}", {{"b", 0}},
         {"\"a\" from %: outside the 32-bit integer range (found 4294967296)"}},
        {"one past max", "{\"ok\": 1, \"a\": 2147483648}", {{"ok", 1}},
         {"\"a\" from %: outside the 32-bit integer range (found 2147483648)"}},
        {"one past min", "{\"a\": -2147483649}", {},
         {"\"a\" from %: outside the 32-bit integer range (found -2147483649)"}},
        {"two bad keys", "{\"a\": null, \"b\": true, \"c\": 7}", {{"c", 7}},
         {"\"a\" from %: not an integer (found null)", "\"b\" from %: not an integer (found true)"}},
        {"long key and value quoted short", "{\"" + longKey + "\": \"" + std::string(100, 'v') + "\"}", {},
         {"\"" + std::string(60, 'k') + "\xE2\x80\xA6\" from %: not an integer (found \"" + std::string(59, 'v') +
          "\xE2\x80\xA6)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path file = dir.Path() / "prefs.json";
        const fs::path bad1 = WithSuffix(file, ".bad-1");
        Log log;
        LogCapture capture(log);
        WriteFile(file, c.bytes);

        PlayerPrefs prefs(dir.Path(), &log);

        EXPECT_EQ(prefs.Values(), c.kept);
        EXPECT_EQ(prefs.SetAsidePath(), bad1);
        EXPECT_EQ(ReadFile(bad1), c.bytes);
        EXPECT_FALSE(fs::exists(file));
        std::vector<std::string> expected;
        // Taken by value because the % is replaced in it, and the case table is const.
        for (std::string line : c.dropped) {
            line.replace(line.find('%'), 1, file.string());
            expected.push_back("[Prefs] Dropped " + line);
        }
        // One closing line follows the dropped keys. Its wording depends on the count: 1 gives "1
        // key", while 0 and 2 give "keys".
        expected.push_back("[Prefs] Kept the original " + file.string() + " as " + bad1.string() + "; kept the " +
                           std::to_string(c.kept.size()) + (c.kept.size() == 1 ? " key that read well" : " keys that read well"));
        // Compares the whole list, so an extra line, a missing one or a summary placed before the
        // dropped keys fails too.
        EXPECT_EQ(capture.Warnings(), expected);

        // The next save writes the good keys back, and the kept file stays.
        ASSERT_TRUE(prefs.Save());
        capture.Clear();
        PlayerPrefs reread(dir.Path(), &log);
        // No value was set in this test, so what the file holds now are the keys that survived the
        // load. The save is what makes the drop permanent in prefs.json.
        EXPECT_EQ(reread.Values(), c.kept);
        EXPECT_TRUE(reread.SetAsidePath().empty());
        EXPECT_TRUE(capture.Lines().empty());
        EXPECT_EQ(ReadFile(bad1), c.bytes);

        // A second such file lands beside the first, never on it.
        WriteFile(file, c.bytes);
        PlayerPrefs again(dir.Path(), &log);
        EXPECT_EQ(again.SetAsidePath(), WithSuffix(file, ".bad-2"));
        EXPECT_EQ(ReadFile(bad1), c.bytes);
    }
}

// The partly read file is protected like an unreadable one: while it cannot be moved aside, saves refuse
// rather than overwrite it, and the keys that read well stay in memory.
TEST(PlayerPrefs, APartlyReadFileThatCannotBeMovedAsideIsNeverOverwritten) {
    constexpr int Slots = 1000; // PlayerPrefs gives up after prefs.json.bad-1000
    TempDir dir;
    const fs::path file = dir.Path() / "prefs.json";
    // Gives the path of the kept file number n, counted from 1.
    const auto slot = [&](int n) { return WithSuffix(file, ".bad-" + std::to_string(n)); };
    // With each of the names taken there is nowhere to move the file, so setting it aside fails
    // without any change to permissions.
    for (int n = 1; n <= Slots; ++n) {
        WriteFile(slot(n), "kept");
    }
    const std::string partly = "{\"Money\": \"x\", \"Level\": 4}";
    WriteFile(file, partly);
    Log log;
    LogCapture capture(log);

    PlayerPrefs prefs(dir.Path(), &log);

    EXPECT_EQ(prefs.Values(), (std::map<std::string, int32_t>{{"Level", 4}}));
    EXPECT_TRUE(prefs.SetAsidePath().empty());
    // The first warning is for the dropped Money key and the second for the failed move, hence
    // index 1 below.
    ASSERT_EQ(capture.Warnings().size(), 2u);
    EXPECT_TRUE(StartsWith(capture.Warnings()[1], "[Prefs] Could not move " + file.string() + " aside ("))
        << capture.Warnings()[1];
    EXPECT_NE(capture.Warnings()[1].find("saves are refused"), std::string::npos);
    EXPECT_FALSE(prefs.Save());
    EXPECT_EQ(ReadFile(file), partly);

    // Frees one name. The next save retries the move first and then writes, so the original ends
    // up in slot 3 and prefs.json holds Level alone.
    fs::remove(slot(3));
    EXPECT_TRUE(prefs.Save());
    EXPECT_EQ(ReadFile(slot(3)), partly);
    EXPECT_EQ(PlayerPrefs(dir.Path()).Values(), (std::map<std::string, int32_t>{{"Level", 4}}));
}

// A save writes prefs.json.tmp and renames it; one found at start was left by a save cut short.
TEST(PlayerPrefs, LeftoverTmpIsRemovedAtLoad) {
    struct Case {
        const char* name;
        // When false, prefs.json is missing and the leftover is the only file in the folder.
        bool withGoodFile;
    };
    for (const Case c : {Case{"next to a good file", true}, Case{"alone", false}}) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path file = dir.Path() / "prefs.json";
        const fs::path tmp = WithSuffix(file, ".tmp");
        if (c.withGoodFile) {
            WriteFile(file, "{\"Level\": 3}");
        }
        // Cut off in the middle and holding a different number, so a load that used the leftover
        // would show up as 9 or as a parse warning. Expected is 3 from the good file, or 0 when
        // there is none.
        WriteFile(tmp, "{\"Level\": 9");
        Log log;
        LogCapture capture(log);

        PlayerPrefs prefs(dir.Path(), &log);

        EXPECT_FALSE(fs::exists(tmp));
        EXPECT_EQ(prefs.GetInt("Level"), c.withGoodFile ? 3 : 0);
        EXPECT_EQ(prefs.Values().size(), c.withGoodFile ? 1u : 0u);
        EXPECT_TRUE(prefs.SetAsidePath().empty());
        EXPECT_EQ(capture.Warnings(),
                  std::vector<std::string>{"[Prefs] Removed " + tmp.string() + ", left by a save that was cut short"});
        prefs.SetInt("Level", 4);
        ASSERT_TRUE(prefs.Save());
        EXPECT_FALSE(fs::exists(tmp));
        EXPECT_EQ(PlayerPrefs(dir.Path()).GetInt("Level"), 4);
    }
}

TEST(PlayerPrefs, ALeftoverTmpThatCannotBeRemovedIsReported) {
    TempDir dir;
    const fs::path tmp = dir.Path() / "prefs.json.tmp";
    // A folder with something in it cannot be deleted by a plain remove, and that holds for root
    // as well, unlike a permission trick.
    fs::create_directories(tmp / "inside");
    WriteFile(dir.Path() / "prefs.json", "{\"Level\": 3}");
    Log log;
    LogCapture capture(log);

    PlayerPrefs prefs(dir.Path(), &log);

    // A leftover that will not go away is no reason to give up the good file: the load goes on and
    // only a warning tells of it.
    EXPECT_EQ(prefs.GetInt("Level"), 3);
    ASSERT_EQ(capture.Warnings().size(), 1u);
    EXPECT_TRUE(StartsWith(capture.Warnings()[0], "[Prefs] Could not remove " + tmp.string() +
                                                      ", left by a save that was cut short: "))
        << capture.Warnings()[0];
}

TEST(PlayerPrefs, SyncsTheNewFileThenTheFolder) {
    TempDir dir;
    PlayerPrefs prefs(dir.Path());
    std::vector<mode_t> synced;
    // The hook stands in for fsync and receives the descriptor to flush. fstat shows whether it is
    // a file or a folder, and the real fsync still runs.
    prefs.SetSyncFunctionForTests([&](int fd) {
        struct stat st {};
        EXPECT_EQ(::fstat(fd, &st), 0);
        synced.push_back(st.st_mode & S_IFMT);
        return ::fsync(fd);
    });
    prefs.SetInt("Level", 1);

    ASSERT_TRUE(prefs.Save());
    // Exactly two flushes, in this order. The data has to be on disk before the folder entry that
    // points to it, or a power cut could leave the new name on an incomplete file.
    EXPECT_EQ(synced, (std::vector<mode_t>{S_IFREG, S_IFDIR}));
}

// SaveSoon is Save unless saves are coalesced; then it waits for the next Save or flush, and a
// flush that fails keeps it waiting for the one after.
TEST(PlayerPrefs, ASoonSaveWaitsForTheNextSaveOrFlushOnlyWhileCoalescing) {
    TempDir dir;
    // Reads through a fresh object to see the disk and not the memory of prefs. It gives -1 for an
    // absent key, which 0 could not signal; no test value here is -1.
    const auto onDisk = [&dir](const char* key) {
        PlayerPrefs fresh(dir.Path());
        return fresh.HasKey(key) ? fresh.GetInt(key) : -1;
    };
    PlayerPrefs prefs(dir.Path());
    prefs.SetInt("Level", 1);
    prefs.SaveSoon();
    EXPECT_EQ(onDisk("Level"), 1) << "not coalescing: at once";

    prefs.SetCoalesceSoonSaves(true);
    prefs.SetInt("Sounds", 1);
    prefs.SaveSoon();
    EXPECT_EQ(onDisk("Sounds"), -1);
    EXPECT_TRUE(prefs.HasDeferredSave());
    prefs.SetInt("Money", 5);
    // A save writes the whole map, so Sounds goes along with Money and nothing is left waiting.
    ASSERT_TRUE(prefs.Save()) << "a real save takes the waiting values along";
    EXPECT_EQ(onDisk("Sounds"), 1);
    EXPECT_FALSE(prefs.HasDeferredSave());
    EXPECT_TRUE(prefs.FlushDeferred()) << "nothing waits: nothing to do";

    // The test clock stands still until it is moved by hand, so the back-off after a failed flush
    // cannot run out by itself on a slow machine.
    std::chrono::steady_clock::time_point now{};
    prefs.SetClockForTests([&now] { return now; });
    prefs.SetInt("Vibrations", 1);
    prefs.SaveSoon();
    prefs.SetSyncFunctionForTests([](int) {
        errno = EIO;
        return -1;
    });
    EXPECT_FALSE(prefs.FlushDeferred());
    EXPECT_TRUE(prefs.HasDeferredSave()) << "still waiting after a failed flush";
    // Passing nullptr brings back the normal sync. From here a flush could succeed, so the next
    // false comes from the back-off alone.
    prefs.SetSyncFunctionForTests(nullptr);
    EXPECT_FALSE(prefs.FlushDeferred()) << "the next frame waits out the back-off";
    EXPECT_EQ(onDisk("Vibrations"), -1);
    // One second is enough to end the wait after a first failure.
    now += std::chrono::seconds(1);
    EXPECT_TRUE(prefs.FlushDeferred());
    EXPECT_EQ(onDisk("Vibrations"), 1);
}

// The hook carries a save to a store the folder only mirrors: it must find the new file in place, and
// must not run for a save that failed (the mirror would keep the old file as if it were the new).
TEST(PlayerPrefs, AfterSaveRunsOnlyOnceTheNewFileIsInPlace) {
    TempDir dir;
    PlayerPrefs prefs(dir.Path());
    std::vector<std::string> seen;
    // Reads the file at the moment the hook runs. Had it run before the rename, the recorded text
    // would be empty or old.
    prefs.SetAfterSave([&] { seen.push_back(ReadFile(prefs.FilePath())); });

    prefs.SetInt("Level", 3);
    ASSERT_TRUE(prefs.Save());
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], "{\n  \"Level\": 3\n}\n");

    prefs.SetSyncFunctionForTests([](int) {
        errno = EIO;
        return -1;
    });
    prefs.SetInt("Level", 4);
    EXPECT_FALSE(prefs.Save());
    EXPECT_EQ(seen.size(), 1u) << "a failed save is not carried anywhere";
}

TEST(PlayerPrefs, FailedFlushIsAFailedSave) {
    struct Case {
        const char* name;
        // The sync call that fails, counted from 1 within one save.
        int failingCall; // 1: the temporary file, 2: the folder
        std::string step;
    };
    // Either way the old file is kept: a failed folder flush swaps the new file back out.
    const std::vector<Case> cases{
        {"file flush", 1, "sync prefs.json.tmp"},
        {"folder flush", 2, "sync folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        Log log;
        LogCapture capture(log);
        PlayerPrefs prefs(dir.Path(), &log);
        prefs.SetInt("Level", 1);
        ASSERT_TRUE(prefs.Save());
        const std::string before = ReadFile(prefs.FilePath());

        int calls = 0;
        // Lets calls through to the real fsync until the chosen one, which fails with EIO. errno
        // is set because the warning is expected to end with its text.
        prefs.SetSyncFunctionForTests([&](int fd) {
            if (++calls == c.failingCall) {
                errno = EIO;
                return -1;
            }
            return ::fsync(fd);
        });
        prefs.SetInt("Level", 2);

        EXPECT_FALSE(prefs.Save());
        // A save stops at the first failed flush. A failed file flush therefore means one call and
        // no attempt on the folder; a failed folder flush means two, with no further call while
        // the old file is put back.
        EXPECT_EQ(calls, c.failingCall);
        ASSERT_EQ(capture.Warnings().size(), 1u);
        EXPECT_EQ(capture.Warnings()[0], "[Prefs] Could not save " + prefs.FilePath().string() + ": " +
                                             c.step + ": " + std::strerror(EIO));
        EXPECT_EQ(ReadFile(prefs.FilePath()), before);
        EXPECT_FALSE(fs::exists(WithSuffix(prefs.FilePath(), ".tmp")));
        // The failed save changes the disk back but not the memory, so the later save can still
        // write 2.
        EXPECT_EQ(prefs.GetInt("Level"), 2);

        prefs.SetSyncFunctionForTests(nullptr);
        EXPECT_TRUE(prefs.Save());
        EXPECT_EQ(capture.Warnings().size(), 1u);
        EXPECT_EQ(PlayerPrefs(dir.Path()).GetInt("Level"), 2);
    }
}

TEST(PlayerPrefs, SaveIntoUnusableLocationFailsAndReports) {
    struct Case {
        const char* name;
        // Runs after the PlayerPrefs has been built on a good folder, so it is the save that meets
        // the damage and not the load.
        std::function<void(const fs::path& folder)> breakIt;
        std::function<void(const fs::path& folder)> repairIt;
        std::string step;
        int error;
    };
    // The two cases stop at different steps. With a regular file in place of the folder, the
    // temporary file cannot even be opened and the error is ENOTDIR. With a folder named
    // prefs.json, the temporary file is written and the rename onto it fails with EISDIR.
    const std::vector<Case> cases{
        {"folder replaced by a regular file",
         [](const fs::path& folder) {
             fs::remove_all(folder);
             WriteFile(folder, "not a folder");
         },
         [](const fs::path& folder) {
             fs::remove(folder);
             fs::create_directory(folder);
         },
         "open prefs.json.tmp", ENOTDIR},
        {"prefs.json replaced by a folder",
         [](const fs::path& folder) { fs::create_directories(folder / "prefs.json" / "inside"); },
         [](const fs::path& folder) { fs::remove_all(folder / "prefs.json"); },
         "rename prefs.json.tmp to prefs.json", EISDIR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path folder = dir.Path() / "data";
        Log log;
        LogCapture capture(log);
        PlayerPrefs prefs(folder, &log);
        prefs.SetInt("Level", 6);
        c.breakIt(folder);

        EXPECT_FALSE(prefs.Save());
        ASSERT_EQ(capture.Warnings().size(), 1u);
        EXPECT_EQ(capture.Warnings()[0], "[Prefs] Could not save " + prefs.FilePath().string() + ": " +
                                             c.step + ": " + std::strerror(c.error));
        // Matters most in the second case, where the temporary file did exist. In the first the
        // path leads through a regular file, which fs::exists reports as absent and not as an
        // error.
        EXPECT_FALSE(fs::exists(WithSuffix(prefs.FilePath(), ".tmp")));

        // Values stay in memory, so a save after the repair still has them.
        c.repairIt(folder);
        EXPECT_TRUE(prefs.Save());
        EXPECT_EQ(PlayerPrefs(folder).GetInt("Level"), 6);
    }
}

TEST(PlayerPrefs, SaveNeverThrows) {
    struct Case {
        const char* name;
        // Applied after one good save, so there is an old file that must survive; undo takes back
        // just this change and leaves Level at 2.
        std::function<void(PlayerPrefs&)> sabotage;
        std::function<void(PlayerPrefs&)> undo;
        std::string warningStart;
    };
    // The byte 0xff cannot occur in UTF-8. SetInt accepts such a key, and the save fails later,
    // when the text is built. The second case throws from the middle of a save, after the
    // temporary file has been opened, and its warning carries the exception's text with no step
    // name.
    const std::vector<Case> cases{
        {"key that is not UTF-8", [](PlayerPrefs& p) { p.SetInt("bad\xff", 1); },
         [](PlayerPrefs& p) { p.DeleteKey("bad\xff"); }, ": serialize: "},
        {"sync that throws",
         [](PlayerPrefs& p) {
             p.SetSyncFunctionForTests([](int) -> int { throw std::runtime_error("boom"); });
         },
         [](PlayerPrefs& p) { p.SetSyncFunctionForTests(nullptr); }, ": boom"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        Log log;
        LogCapture capture(log);
        PlayerPrefs prefs(dir.Path(), &log);
        prefs.SetInt("Level", 1);
        ASSERT_TRUE(prefs.Save());
        const std::string before = ReadFile(prefs.FilePath());
        prefs.SetInt("Level", 2);
        c.sabotage(prefs);

        // Starts as true so that an exception, which would skip the assignment, fails the next
        // check as well.
        bool saved = true;
        EXPECT_NO_THROW(saved = prefs.Save());
        EXPECT_FALSE(saved);
        ASSERT_EQ(capture.Warnings().size(), 1u);
        EXPECT_TRUE(StartsWith(capture.Warnings()[0],
                               "[Prefs] Could not save " + prefs.FilePath().string() + c.warningStart))
            << capture.Warnings()[0];
        EXPECT_EQ(ReadFile(prefs.FilePath()), before);
        // An exception must clean up the temporary file just as an ordinary failure does.
        EXPECT_FALSE(fs::exists(WithSuffix(prefs.FilePath(), ".tmp")));

        c.undo(prefs);
        EXPECT_TRUE(prefs.Save());
        EXPECT_EQ(PlayerPrefs(dir.Path()).GetInt("Level"), 2);
    }
}

// When the unreadable file cannot be renamed aside, saving would destroy it; saves refuse instead and
// retry the rename each time. Every kept-file slot is taken to make the rename fail (works as root too).
TEST(PlayerPrefs, UnreadableFileThatCannotBeMovedAsideIsNeverOverwritten) {
    constexpr int Slots = 1000; // PlayerPrefs gives up after prefs.json.bad-1000
    TempDir dir;
    const fs::path file = dir.Path() / "prefs.json";
    const auto slot = [&](int n) { return WithSuffix(file, ".bad-" + std::to_string(n)); };
    for (int n = 1; n <= Slots; ++n) {
        // Each slot has its own text, so a slot that was overwritten or shifted can be recognised
        // later.
        WriteFile(slot(n), "kept " + std::to_string(n));
    }
    const std::string unreadable = "{\"Level\": 1,";
    WriteFile(file, unreadable);
    Log log;
    LogCapture capture(log);

    PlayerPrefs prefs(dir.Path(), &log);

    EXPECT_TRUE(prefs.Values().empty());
    EXPECT_TRUE(prefs.SetAsidePath().empty());
    EXPECT_EQ(ReadFile(file), unreadable);
    // For an unreadable file the parse error and the failed move share one warning, unlike the
    // partly read file, which gets separate lines.
    ASSERT_EQ(capture.Warnings().size(), 1u);
    const std::string warning = capture.Warnings()[0];
    EXPECT_TRUE(StartsWith(warning, "[Prefs] Could not read " + file.string() + " (parse error")) << warning;
    EXPECT_NE(warning.find("could not move it aside"), std::string::npos) << warning;
    EXPECT_NE(warning.find("saves are refused"), std::string::npos) << warning;

    // Values can still be changed while saves are refused. This one waits in memory and is written
    // once the move works.
    prefs.SetInt("Level", 8);
    // The second attempt fails like the first but must stay silent, or a game that saves often
    // would fill the log.
    for (int attempt = 0; attempt < 2; ++attempt) {
        capture.Clear();
        EXPECT_FALSE(prefs.Save());
        // Told once, then counted.
        ASSERT_EQ(capture.Warnings().size(), attempt == 0 ? 1u : 0u);
        if (attempt == 0) {
            EXPECT_TRUE(StartsWith(capture.Warnings()[0], "[Prefs] Could not save " + file.string() +
                                                              ": move the unreadable file aside: "))
                << capture.Warnings()[0];
        }
        EXPECT_EQ(ReadFile(file), unreadable);
        EXPECT_FALSE(fs::exists(WithSuffix(file, ".tmp")));
    }

    // Once a slot frees up, the next save moves the file there and goes through.
    fs::remove(slot(7));
    capture.Clear();
    EXPECT_TRUE(prefs.Save());
    // The path was empty after the load; a move made later by a save has to update it too.
    EXPECT_EQ(prefs.SetAsidePath(), slot(7));
    EXPECT_EQ(ReadFile(slot(7)), unreadable);
    // The neighbours on both sides are untouched, so the search took the free slot and did not
    // write over a taken one.
    EXPECT_EQ(ReadFile(slot(6)), "kept 6");
    EXPECT_EQ(ReadFile(slot(8)), "kept 8");
    EXPECT_TRUE(capture.Contains("[Prefs] Kept the unreadable " + file.string() + " as " + slot(7).string()));
    EXPECT_EQ(PlayerPrefs(dir.Path()).Values(), (std::map<std::string, int32_t>{{"Level", 8}}));
}

namespace {

constexpr int PaddingKeys = 500; // a bigger file widens the window a kill can hit mid-write

// Saves an ever-growing counter and confirms each successful save on `out`, until killed.
[[noreturn]] void RunSavingChild(const fs::path& folder, int out, bool flush) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL); // never outlive a crashed test run
    // Runs in the forked child and loads whatever the previous round left. The child leaves
    // through _exit or by being killed, so none of the parent's exit handlers or buffered output
    // run a second time.
    PlayerPrefs prefs(folder);
    if (!flush) {
        // A killed process loses nothing in the page cache, so skipping the flush is fair here; it
        // spreads the kills over writing and renaming instead of mostly inside fsync.
        prefs.SetSyncFunctionForTests([](int) { return 0; });
    }
    for (int k = 0; k < PaddingKeys; ++k) {
        prefs.SetInt("Pad" + std::to_string(k), k);
    }
    // Goes on from the number on disk: a file holding 41 makes 42 the first value saved, and an
    // empty folder makes it 1. The bound stops the loop before the counter could overflow.
    for (int32_t i = prefs.GetInt("Counter") + 1; i < std::numeric_limits<int32_t>::max(); ++i) {
        prefs.SetInt("Counter", i);
        // The order is the point of the test: a number enters the pipe only after Save has
        // returned true. A write this small to a pipe goes in whole or not at all, so a kill
        // cannot leave half a number.
        if (prefs.Save() && ::write(out, &i, sizeof i) != static_cast<ssize_t>(sizeof i)) {
            ::_exit(2);
        }
    }
    ::_exit(1);
}

// Everything the dead child wrote; the pipe has no other writer, so it ends. The poll timeout only
// guards against a hang if that ever stops being true.
bool ReadConfirmed(int fd, std::vector<int32_t>& values) {
    // Collected as raw bytes first, because one read may end in the middle of a number.
    std::string bytes;
    for (int reads = 0; reads < 1'000'000; ++reads) {
        pollfd p{fd, POLLIN, 0};
        // No data and no end of stream within five seconds, or a failed poll, counts as a failed
        // read.
        if (::poll(&p, 1, 5000) <= 0) {
            return false;
        }
        char buffer[4096];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return false;
        }
        // End of stream: no write end is open any more. Just here are the bytes turned into
        // numbers, and a length that is not a multiple of 4 is refused.
        if (n == 0) {
            if (bytes.size() % sizeof(int32_t) != 0) {
                return false;
            }
            for (std::size_t at = 0; at < bytes.size(); at += sizeof(int32_t)) {
                int32_t v = 0;
                // Copied out because the string gives no promise of alignment for an int32_t. New
                // values go behind those already in the vector.
                std::memcpy(&v, bytes.data() + at, sizeof v);
                values.push_back(v);
            }
            return true;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return false;
}

} // namespace

TEST(PlayerPrefs, ConfirmedSaveSurvivesKill) {
    TempDir dir;
    // The fixed seed repeats the same delays on each run, though where a kill lands still depends
    // on scheduling.
    std::mt19937 rng(1234567u);
    std::uniform_int_distribution<int> runMicros(0, 15000);
    // The counter on disk when a round starts. The folder is shared by all rounds, so each one
    // continues from the last.
    int32_t before = 0;
    std::size_t totalConfirmed = 0;

    for (int round = 0; round < 25; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            // Even rounds flush for real and odd ones skip it. The call does not return, so the
            // child never runs the parent's code below.
            RunSavingChild(dir.Path(), fds[1], round % 2 == 0);
        }
        ::close(fds[1]);
        // Every fifth round waits for a first confirmed save before its random delay, so a loaded
        // machine (where a child may not even reach its first save in 15 ms) still tests kills
        // between saves; the other rounds may kill before the first one.
        std::vector<int32_t> confirmed;
        if (round % 5 == 0) {
            pollfd ready{fds[0], POLLIN, 0};
            int32_t first = 0;
            // The number read here is gone from the pipe, so it has to be stored first;
            // ReadConfirmed then adds the later ones in order. If none comes within ten seconds,
            // the round goes on without it.
            if (::poll(&ready, 1, 10000) == 1 && ::read(fds[0], &first, sizeof first) == static_cast<ssize_t>(sizeof first)) {
                confirmed.push_back(first);
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(runMicros(rng)));
        ::kill(child, SIGKILL);
        int status = 0;
        pid_t waited = -1;
        // A signal to the parent may interrupt the wait, which is then simply repeated.
        do {
            waited = ::waitpid(child, &status, 0);
        } while (waited < 0 && errno == EINTR);
        ASSERT_EQ(waited, child);
        // A child that ended by itself, with code 1 or 2, was not killed in the middle of its
        // work, so the round would prove nothing.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;

        // Read after the child is gone: the pipe keeps what was written, and with the parent's own
        // write end closed the stream is sure to end.
        const bool readAll = ReadConfirmed(fds[0], confirmed);
        ::close(fds[0]);
        ASSERT_TRUE(readAll);
        for (std::size_t k = 0; k < confirmed.size(); ++k) {
            // Confirmed numbers must follow on without a gap. With 10 on disk before, they are 11,
            // 12, 13; a missing one would mean that a save in between had failed.
            ASSERT_EQ(confirmed[k], before + 1 + static_cast<int32_t>(k));
        }
        totalConfirmed += confirmed.size();

        Log log;
        LogCapture capture(log);
        PlayerPrefs prefs(dir.Path(), &log);
        // The rename swaps whole files, so a kill may leave the old or the new content but no
        // half-written prefs.json to set aside.
        ASSERT_TRUE(prefs.SetAsidePath().empty()) << prefs.SetAsidePath();
        // A kill inside a save may leave its temporary file; nothing else is worth a line.
        const std::string tmp = WithSuffix(prefs.FilePath(), ".tmp").string();
        for (const auto& line : capture.Warnings()) {
            EXPECT_EQ(line, "[Prefs] Removed " + tmp + ", left by a save that was cut short");
        }
        EXPECT_EQ(capture.Messages().size(), 0u);
        EXPECT_FALSE(fs::exists(tmp));
        const int32_t base = confirmed.empty() ? before : confirmed.back();
        const int32_t now = prefs.GetInt("Counter");
        // The kill may fall after the rename and before the number reaches the pipe, so one more
        // than the last confirmed is allowed. After 11 and 12 the file may hold 12 or 13; 11 would
        // be a lost save.
        ASSERT_TRUE(now == base || now == base + 1) << "file holds " << now << ", last confirmed " << base;
        // 0 means that no save has completed yet, since the counter starts at 1. Otherwise the
        // file must be complete: 500 padding keys and the counter make 501, and the last key,
        // Pad499, holds 499.
        if (now != 0) {
            EXPECT_EQ(prefs.Values().size(), 1u + PaddingKeys);
            EXPECT_EQ(prefs.GetInt("Pad" + std::to_string(PaddingKeys - 1)), PaddingKeys - 1);
        }
        before = now;
    }
    // Otherwise every kill landed before the first save and nothing was tested.
    EXPECT_GT(totalConfirmed, 0u);
}
