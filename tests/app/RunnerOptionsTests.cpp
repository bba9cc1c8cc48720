// The runner's command line, read without starting the game.

#include "app/RunnerOptions.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using Quillmere::App::ParseRunnerOptions;
using Quillmere::App::RunnerOptions;

namespace {

std::string Joined(const std::vector<std::string>& args) {
    std::string s;
    for (const auto& a : args) {
        s += (s.empty() ? "" : " ") + ("[" + a + "]");
    }
    return s;
}

} // namespace

TEST(RunnerOptions, AcceptedCommandLinesGiveTheirValues) {
    struct Row {
        std::vector<std::string> args;
        RunnerOptions expect;
    };
    const auto with = [](auto change) {
        RunnerOptions o;
        change(o);
        return o;
    };
    const std::vector<Row> rows{
        {{}, RunnerOptions{}},
        {{"--help"}, with([](RunnerOptions& o) { o.help = true; })},
        {{"-h"}, with([](RunnerOptions& o) { o.help = true; })},
        {{"--headless", "--seconds", "2.5"}, with([](RunnerOptions& o) {
             o.headless = true;
             o.seconds = 2.5;
         })},
        {{"--seconds=0"}, with([](RunnerOptions& o) { o.seconds = 0.0; })},
        {{"--seconds", ".25"}, with([](RunnerOptions& o) { o.seconds = 0.25; })},
        {{"--seconds", "1e3"}, with([](RunnerOptions& o) { o.seconds = 1000.0; })},
        {{"--seed", "0"}, with([](RunnerOptions& o) { o.seedGiven = true; })},
        {{"--seed=18446744073709551615"}, with([](RunnerOptions& o) {
             o.seed = 18446744073709551615u;
             o.seedGiven = true;
         })},
        // A language as the system writes it is the shipped one's code.
        {{"--lang", "ar"}, with([](RunnerOptions& o) { o.language = "ar"; })},
        {{"--lang=pt-br"}, with([](RunnerOptions& o) { o.language = "pt_BR"; })},
        {{"--lang", "zh_Hans_CN"}, with([](RunnerOptions& o) { o.language = "zh_CN"; })},
        {{"--size", "64x8192"}, with([](RunnerOptions& o) {
             o.width = 64;
             o.height = 8192;
         })},
        {{"--data-dir", "d", "--assets=a b", "--screenshot-dir", "[s,t]", "--screenshot-every", "1e-300",
          "--input", "taps.txt"},
         with([](RunnerOptions& o) {
             o.inputFile = "taps.txt";
             o.dataDir = "d";
             o.assetsDir = "a b";
             o.screenshotDir = "[s,t]";
             o.screenshotEvery = 1e-300;
         })},
        // A value may start with a dash, as long as it is not one of the options.
        {{"--data-dir", "-d", "--seed", "00"}, with([](RunnerOptions& o) {
             o.dataDir = "-d";
             o.seedGiven = true;
         })},
        {{"--autoplay"}, with([](RunnerOptions& o) { o.autoplay = true; })},
        {{"--autoplay", "--levels", "24", "--strength", "0.25", "--attempts=3", "--record", "r.txt"},
         with([](RunnerOptions& o) {
             o.autoplay = true;
             o.levels = 24;
             o.strength = 0.25f;
             o.attempts = 3;
             o.recordFile = "r.txt";
         })},
        {{"--strength", "0", "--autoplay", "--levels=100000", "--attempts", "1000"}, with([](RunnerOptions& o) {
             o.autoplay = true;
             o.strength = 0;
             o.levels = 100000;
             o.attempts = 1000;
         })},
        // Any run may be recorded: a window's, a script's.
        {{"--input", "in.txt", "--record", "out.txt"}, with([](RunnerOptions& o) {
             o.inputFile = "in.txt";
             o.recordFile = "out.txt";
         })},
        // The log to the terminal, or to a file of one's own.
        {{"--log", "-"}, with([](RunnerOptions& o) { o.logFile = "-"; })},
        {{"--log=run.log", "--headless"}, with([](RunnerOptions& o) {
             o.logFile = "run.log";
             o.headless = true;
         })},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(Joined(row.args));
        const auto r = ParseRunnerOptions(row.args);
        ASSERT_TRUE(r.Ok()) << r.Error();
        const RunnerOptions& got = *r;
        const RunnerOptions& want = row.expect;
        EXPECT_EQ(got.headless, want.headless);
        EXPECT_EQ(got.help, want.help);
        EXPECT_EQ(got.seconds, want.seconds);
        EXPECT_EQ(got.dataDir, want.dataDir);
        EXPECT_EQ(got.assetsDir, want.assetsDir);
        EXPECT_EQ(got.screenshotDir, want.screenshotDir);
        EXPECT_EQ(got.screenshotEvery, want.screenshotEvery);
        EXPECT_EQ(got.inputFile, want.inputFile);
        EXPECT_EQ(got.width, want.width);
        EXPECT_EQ(got.height, want.height);
        EXPECT_EQ(got.seed, want.seed);
        EXPECT_EQ(got.seedGiven, want.seedGiven);
        EXPECT_EQ(got.recordFile, want.recordFile);
        EXPECT_EQ(got.logFile, want.logFile);
        EXPECT_EQ(got.autoplay, want.autoplay);
        EXPECT_EQ(got.levels, want.levels);
        EXPECT_EQ(got.strength, want.strength);
        EXPECT_EQ(got.attempts, want.attempts);
        EXPECT_EQ(got.language, want.language);
    }
}

TEST(RunnerOptions, RefusedCommandLinesSayWhy) {
    struct Row {
        std::vector<std::string> args;
        std::string error;
    };
    const std::string seconds = "--seconds wants a number of seconds of 0 or more in plain decimal, not ";
    const std::string seed = "--seed wants a whole number from 0 to 18446744073709551615 in plain decimal, not ";
    const std::string every = "--screenshot-every wants a number of seconds above 0 in plain decimal, not ";
    const std::string size = "--size wants WIDTHxHEIGHT in pixels, each 64 to 8192, not ";
    const std::vector<Row> rows{
        // Numbers in anything but plain decimal.
        {{"--seconds", "0x1"}, seconds + "'0x1'"},
        {{"--seconds", "inf"}, seconds + "'inf'"},
        {{"--seconds", "nan"}, seconds + "'nan'"},
        {{"--seconds", " 1"}, seconds + "' 1'"},
        {{"--seconds", "1s"}, seconds + "'1s'"},
        {{"--seed", "+5"}, seed + "'+5'"},
        {{"--seed", "0x10"}, seed + "'0x10'"},
        {{"--seed", "1e3"}, seed + "'1e3'"},
        {{"--size", "+540x960"}, size + "'+540x960'"},
        // Out of range.
        {{"--seconds", "-1"}, seconds + "'-1'"},
        {{"--seconds", "1e400"}, seconds + "'1e400'"},
        {{"--seed", "-1"}, seed + "'-1'"},
        {{"--seed", "18446744073709551616"}, seed + "'18446744073709551616'"},
        {{"--screenshot-dir", "s", "--screenshot-every", "0"}, every + "'0'"},
        {{"--screenshot-dir", "s", "--screenshot-every", "1e-400"}, every + "'1e-400'"},
        {{"--size", "63x960"}, size + "'63x960'"},
        {{"--size", "540x8193"}, size + "'540x8193'"},
        // A flag takes no value.
        {{"--headless=1"}, "--headless takes no value, not '1'"},
        {{"--headless=true"}, "--headless takes no value, not 'true'"},
        {{"--help="}, "--help takes no value, not ''"},
        // Each option once.
        {{"--headless", "--headless"}, "--headless is given more than once"},
        {{"--seconds", "1", "--seconds=2"}, "--seconds is given more than once"},
        {{"--seed", "1", "--seed", "1"}, "--seed is given more than once"},
        // Missing and empty values.
        {{"--seconds"}, "--seconds needs a value"},
        {{"--headless", "--seed"}, "--seed needs a value"},
        {{"--seconds="}, seconds + "''"},
        {{"--data-dir="}, "--data-dir wants a folder"},
        {{"--data-dir=", "--headless"}, "--data-dir wants a folder"},
        {{"--assets", ""}, "--assets wants a folder"},
        {{"--input="}, "--input wants a file"},
        {{"--input", "a", "--input", "b"}, "--input is given more than once"},
        {{"--input", "--headless"}, "--input needs a value, and '--headless' is an option"},
        {{"--seconds", "--headless"}, "--seconds needs a value, and '--headless' is an option"},
        {{"--data-dir", "--headless"}, "--data-dir needs a value, and '--headless' is an option"},
        {{"--assets", "--seed=1"}, "--assets needs a value, and '--seed=1' is an option"},
        {{"--screenshot-dir", "-h"}, "--screenshot-dir needs a value, and '-h' is an option"},
        // Unknown words.
        {{"--frobnicate"}, "unknown option '--frobnicate'"},
        {{"--headless", "-x"}, "unknown option '-x'"},
        {{"--Seconds", "1"}, "unknown option '--Seconds'"},
        {{"--seconds", "1", "2"}, "unexpected argument '2'"},
        {{"--screenshot-every", "1"}, "--screenshot-every needs --screenshot-dir"},
        // Autoplay's numbers, and what it cannot go with.
        {{"--autoplay", "--levels", "0"}, "--levels wants a whole number from 1 to 100000, not '0'"},
        {{"--autoplay", "--levels", "100001"}, "--levels wants a whole number from 1 to 100000, not '100001'"},
        {{"--autoplay", "--levels", "2.5"}, "--levels wants a whole number from 1 to 100000, not '2.5'"},
        {{"--autoplay", "--attempts", "0"}, "--attempts wants a whole number from 1 to 1000, not '0'"},
        {{"--autoplay", "--strength", "1.5"}, "--strength wants a number from 0 to 1 in plain decimal, not '1.5'"},
        {{"--autoplay", "--strength", "-0.5"}, "--strength wants a number from 0 to 1 in plain decimal, not '-0.5'"},
        {{"--levels", "3"}, "--levels needs --autoplay"},
        {{"--attempts", "3"}, "--attempts needs --autoplay"},
        {{"--strength", "0.5"}, "--strength needs --autoplay"},
        {{"--autoplay", "--input", "f"}, "--autoplay and --input both play the game: give one"},
        {{"--autoplay=yes"}, "--autoplay takes no value, not 'yes'"},
        {{"--record="}, "--record wants a file"},
        {{"--record", "--autoplay"}, "--record needs a value, and '--autoplay' is an option"},
        {{"--log="}, "--log wants a file, or - for the terminal"},
        {{"--log", "a", "--log", "b"}, "--log is given more than once"},
        {{"--lang", "sv"}, "--lang wants one of en, es, pt_BR, fr, de, it, ru, tr, ja, ko, zh_CN, id, ar, hi, not 'sv'"},
        {{"--lang", "zh_TW"}, "--lang wants one of en, es, pt_BR, fr, de, it, ru, tr, ja, ko, zh_CN, id, ar, hi, not 'zh_TW'"},
        {{"--lang="}, "--lang wants one of en, es, pt_BR, fr, de, it, ru, tr, ja, ko, zh_CN, id, ar, hi, not ''"},
    };
    for (const auto& row : rows) {
        const auto r = ParseRunnerOptions(row.args);
        ASSERT_FALSE(r.Ok()) << Joined(row.args);
        EXPECT_EQ(r.Error(), row.error) << Joined(row.args);
    }
}

TEST(RunnerOptions, UsageNamesEveryOptionAndTheExitCodes) {
    const std::string usage = Quillmere::App::Usage("quillmere");
    EXPECT_EQ(usage.rfind("Usage: quillmere", 0), 0u) << usage;
    for (const char* option : {"--headless", "--seconds S", "--data-dir DIR", "--assets DIR", "--size WxH",
                               "--screenshot-dir DIR", "--screenshot-every S", "--seed N", "--input FILE",
                               "--record FILE", "--log FILE", "--autoplay", "--levels N", "--strength S",
                               "--attempts N", "--lang CODE", "--help", "quillmere.log", "Space or Enter", "Escape"}) {
        EXPECT_NE(usage.find(option), std::string::npos) << option << "\n" << usage;
    }
    for (const char* code : {"130", "143", "129", "141", "SIGHUP"}) {
        EXPECT_NE(usage.find(code), std::string::npos) << code << "\n" << usage;
    }
    EXPECT_NE(usage.find("3 s of game time after the file's last event"), std::string::npos) << usage;
}
