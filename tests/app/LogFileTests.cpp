// The run's log file: appended run after run, kept under its cap by moving the older lines to FILE.1,
// and which lines the terminal gets besides.

#include "app/LogFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using Platform::LogLevel;
using Platform::LogLine;
using Quillmere::App::ForTheTerminal;
using Quillmere::App::LogFile;

namespace fs = std::filesystem;

TEST(LogFile, WritesLinesAsTheTerminalShowsThemAndAppendsRunAfterRun) {
    Testing::TempDir dir;
    const fs::path path = dir.Path() / "made" / "quillmere.log";
    {
        // The braces end the first log's life before the same path is opened again, as with two
        // runs one after the other.
        LogFile log;
        ASSERT_TRUE(log.Open(path, LogFile::DefaultCap).Ok()) << "its folder is made";
        log.WriteRunHeader("run one");
        log.Write({LogLevel::Message, "[Publisher] Game started, level 1"});
        log.Write({LogLevel::Warning, "Audio source on 'X' has no clip to play"});
    }
    {
        LogFile log;
        ASSERT_TRUE(log.Open(path, LogFile::DefaultCap).Ok());
        log.Write({LogLevel::Message, "second"});
    }
    // Opening adds nothing by itself: the header appears once, from the run that wrote it. A
    // message is written bare, a warning gets the "warning: " prefix, and each ends in a newline.
    EXPECT_EQ(dir.Read("made/quillmere.log"), "--- run one ---\n"
                                               "[Publisher] Game started, level 1\n"
                                               "warning: Audio source on 'X' has no clip to play\n"
                                               "second\n");
}

TEST(LogFile, PastItsCapTheOlderLinesMoveToDotOneAndTheNewestAreKept) {
    Testing::TempDir dir;
    const fs::path path = dir.Path() / "quillmere.log";
    dir.Write("quillmere.log.1", "from long ago\n");
    LogFile log;
    ASSERT_TRUE(log.Open(path, 100).Ok());
    // Lines of 10 bytes: ten fill the cap, the eleventh starts a new file.
    for (int i = 0; i < 25; ++i) {
        // Gives "line a..." to "line y...", 9 characters and a newline each. Lines a to j make
        // exactly 100 bytes and stay together, since the cap itself is allowed; k moves them to
        // .1, u moves k to t there in turn, and u to y remain as the 50 bytes of the current file.
        log.Write({LogLevel::Message, "line " + std::string(1, static_cast<char>('a' + i)) + "..."});
    }
    EXPECT_EQ(dir.Read("quillmere.log"), "line u...\nline v...\nline w...\nline x...\nline y...\n");
    EXPECT_EQ(dir.Read("quillmere.log.1"), "line k...\nline l...\nline m...\nline n...\nline o...\n"
                                           "line p...\nline q...\nline r...\nline s...\nline t...\n")
        << "the second rotation replaced the first, and that the one before";
    EXPECT_LE(fs::file_size(path), 100u);
}

TEST(LogFile, AFileThatCannotBeOpenedSaysWhy) {
    Testing::TempDir dir;
    // A plain file where the log's folder would have to be, so neither making the folder nor
    // opening the log can succeed.
    dir.Write("taken", "a file, not a folder\n");
    LogFile log;
    const auto opened = log.Open(dir.Path() / "taken" / "quillmere.log", LogFile::DefaultCap);
    ASSERT_FALSE(opened.Ok());
    EXPECT_FALSE(opened.Error().empty());
    EXPECT_FALSE(log.IsOpen());
    log.Write({LogLevel::Message, "goes nowhere"}); // and does not crash
}

TEST(LogFile, TheTerminalGetsWarningsAndWhatARunReportsOnPurpose) {
    struct Row {
        LogLine line;
        bool terminal;
    };
    // A warning passes whatever its tag. A message passes by how it begins: the tag must come
    // first, and for [Runner] the tag is not enough, as the stop line is shown but the assets and
    // pause lines are not.
    const Row rows[] = {
        {{LogLevel::Warning, "[Goal:Hairs] Monster has no hairs. Skip gameplay"}, true},
        {{LogLevel::Message, "[Autoplay] Level 1 monster Monster1: won after 0 lost attempt(s), 81.2 s of game time, coins 180"}, true},
        {{LogLevel::Message, "[Recorded] Pulse at 0.6 s of game time"}, true},
        {{LogLevel::Message, "[Runner] Stopped by SIGINT at 2.5 s of game time"}, true},
        {{LogLevel::Message, "[Audio] No sound device (none): playing silently"}, true},
        {{LogLevel::Message, "Radius vector: (0.10, 0.99, 0.00)"}, false},
        {{LogLevel::Message, "[Publisher] Game started, level 1"}, false},
        {{LogLevel::Message, "[Runner] Assets from /usr/share/quillmere/assets"}, false},
        {{LogLevel::Message, "[Runner] Paused (hidden) at 0.87 s of game time"}, false},
        {{LogLevel::Message, "Not [Autoplay] at the start"}, false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(ForTheTerminal(row.line), row.terminal) << row.line.text;
    }
}
