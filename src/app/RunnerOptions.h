#pragma once

#include <cstdint>
#include <optional>
#include <string>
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
    int width = 540;                          // the window's size, and the screenshots'
    int height = 960;
    uint64_t seed = 0;
    bool seedGiven = false;
    bool help = false;
};

struct ParseResult {
    RunnerOptions options;
    std::string error; // non-empty: print it with the usage and exit 2
};

ParseResult ParseRunnerOptions(const std::vector<std::string>& args);
std::string Usage(const std::string& program);

} // namespace Quillmere::App
