#include "app/RunnerOptions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace Quillmere::App {

namespace {
bool ParseSeconds(const std::string& s, double& out) {
    if (s.empty()) {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    out = std::strtod(s.c_str(), &end);
    return errno == 0 && end == s.c_str() + s.size() && std::isfinite(out) && out >= 0;
}

bool ParseSeed(const std::string& s, uint64_t& out) {
    if (s.empty() || s[0] == '-') {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    out = std::strtoull(s.c_str(), &end, 10);
    return errno == 0 && end == s.c_str() + s.size();
}
// "540x960": both sides whole numbers from 64 to 8192.
bool ParseSize(const std::string& s, int& width, int& height) {
    const size_t x = s.find('x');
    if (x == std::string::npos) {
        return false;
    }
    uint64_t w = 0;
    uint64_t h = 0;
    if (!ParseSeed(s.substr(0, x), w) || !ParseSeed(s.substr(x + 1), h) || w < 64 || h < 64 || w > 8192 ||
        h > 8192) {
        return false;
    }
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}
} // namespace

ParseResult ParseRunnerOptions(const std::vector<std::string>& args) {
    ParseResult r;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        std::string value;
        bool hasInlineValue = false;
        if (const size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            hasInlineValue = true;
        }
        auto next = [&](std::string& into) {
            if (hasInlineValue) {
                into = value;
                return true;
            }
            if (i + 1 >= args.size()) {
                r.error = arg + " needs a value";
                return false;
            }
            into = args[++i];
            return true;
        };
        std::string v;
        if (arg == "--help" || arg == "-h") {
            r.options.help = true;
        } else if (arg == "--headless") {
            r.options.headless = true;
        } else if (arg == "--seconds") {
            if (!next(v)) {
                return r;
            }
            double s = 0;
            if (!ParseSeconds(v, s)) {
                r.error = "--seconds wants a number of seconds of 0 or more, not '" + v + "'";
                return r;
            }
            r.options.seconds = s;
        } else if (arg == "--data-dir") {
            if (!next(v)) {
                return r;
            }
            if (v.empty()) {
                r.error = "--data-dir wants a folder";
                return r;
            }
            r.options.dataDir = v;
        } else if (arg == "--assets") {
            if (!next(v)) {
                return r;
            }
            if (v.empty()) {
                r.error = "--assets wants a folder";
                return r;
            }
            r.options.assetsDir = v;
        } else if (arg == "--screenshot-dir") {
            if (!next(v)) {
                return r;
            }
            if (v.empty()) {
                r.error = "--screenshot-dir wants a folder";
                return r;
            }
            r.options.screenshotDir = v;
        } else if (arg == "--screenshot-every") {
            if (!next(v)) {
                return r;
            }
            double s = 0;
            if (!ParseSeconds(v, s) || s <= 0) {
                r.error = "--screenshot-every wants a number of seconds above 0, not '" + v + "'";
                return r;
            }
            r.options.screenshotEvery = s;
        } else if (arg == "--size") {
            if (!next(v)) {
                return r;
            }
            if (!ParseSize(v, r.options.width, r.options.height)) {
                r.error = "--size wants WIDTHxHEIGHT in pixels, each 64 to 8192, not '" + v + "'";
                return r;
            }
        } else if (arg == "--seed") {
            if (!next(v)) {
                return r;
            }
            if (!ParseSeed(v, r.options.seed)) {
                r.error = "--seed wants a whole number of 0 or more, not '" + v + "'";
                return r;
            }
            r.options.seedGiven = true;
        } else {
            r.error = "unknown option '" + args[i] + "'";
            return r;
        }
    }
    if (r.options.screenshotEvery && !r.options.screenshotDir) {
        r.error = "--screenshot-every needs --screenshot-dir";
    }
    return r;
}

std::string Usage(const std::string& program) {
    return "Usage: " + program + " [options]\n"
           "  --headless          run without a window, as fast as the frames go\n"
           "  --seconds S         stop after S seconds of game time\n"
           "  --data-dir DIR      keep the saved game (prefs.json) in DIR instead of the player's data folder\n"
           "  --assets DIR        read the game's assets from DIR\n"
           "  --size WxH          the window's size in pixels, and the screenshots' (default 540x960)\n"
           "  --screenshot-dir DIR  save frames as DIR/frame-NNNNNN.png, one at the end\n"
           "  --screenshot-every S  and one every S seconds of game time\n"
           "  --seed N            fix the random draws\n"
           "  --help              show this and exit\n";
}

} // namespace Quillmere::App
