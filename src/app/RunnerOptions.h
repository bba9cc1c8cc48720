#pragma once

#include "platform/core/Result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Quillmere::App {

// The platform's runner options. The game's own rules are scene data, not flags.
struct RunnerOptions {
    bool headless = false;
    std::optional<double> seconds;      // stop after this much game time
    std::optional<std::string> dataDir; // where prefs.json lives
    std::optional<std::string> assetsDir;
    std::optional<std::string> screenshotDir; // PNGs of the frames go here
    std::optional<double> screenshotEvery;    // seconds of game time between them; none: only the last
    std::optional<std::string> inputFile;     // timed pointer events to play (app/InputScript.h)
    std::optional<std::string> recordFile;    // the run's pointer actions are written here at its end
    std::optional<std::string> logFile;       // the log's file instead of the data folder's; "-": the terminal
    std::optional<std::string> language;      // a shipped language's code (Platform::FindLanguage), over the system's
    bool autoplay = false;                    // the bot plays (autoplay/Autoplayer.h)
    int levels = 1;                           // autoplay: how many levels, from the stored one
    float strength = 1;                       // autoplay: 0 (clumsy) to 1 (the bot at its best)
    int attempts = 10;                        // autoplay: lost attempts that end a level, and the run
    int width = 540;                          // the window's size, and the screenshots'
    int height = 960;
    uint64_t seed = 0;
    bool seedGiven = false;
    bool help = false;
    bool version = false;
};

// A number as the runner reads every number: plain decimal ("2", "0.25", "1e-3"; no sign, no hex, no
// "inf" or "nan", no spaces) and finite as a double. None for anything else.
std::optional<double> ReadPlainDecimal(std::string_view s);

// The command line as main has it (argv[0] is the program), or its arguments alone. A refusal is
// printed with the usage, and the run exits 2.
Platform::Result<RunnerOptions> ParseRunnerOptions(int argc, const char* const* argv);
Platform::Result<RunnerOptions> ParseRunnerOptions(const std::vector<std::string>& args);
std::string Usage(const std::string& program);

} // namespace Quillmere::App
