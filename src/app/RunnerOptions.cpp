#include "app/RunnerOptions.h"

#include "platform/ui/Translations.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>
#include <system_error>
#include <tuple>

namespace Quillmere::App {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool AllDigits(std::string_view s) { return !s.empty() && std::all_of(s.begin(), s.end(), IsDigit); }

// Plain decimal only: digits with an optional point and exponent ("2", "0.25", "1e-3"). No sign, no
// hex, no "inf" or "nan", no spaces: what a script writes is what the game reads.
bool IsPlainDecimal(std::string_view s) {
    size_t i = 0;
    size_t digits = 0;
    const auto eatDigits = [&] {
        const size_t from = i;
        while (i < s.size() && IsDigit(s[i])) {
            ++i;
        }
        return i - from;
    };
    digits += eatDigits();
    if (i < s.size() && s[i] == '.') {
        ++i;
        digits += eatDigits();
    }
    if (digits == 0) {
        return false;
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
            ++i;
        }
        if (eatDigits() == 0) {
            return false;
        }
    }
    return i == s.size();
}

std::optional<uint64_t> ReadWhole(std::string_view s) {
    uint64_t out = 0;
    if (!AllDigits(s)) {
        return std::nullopt;
    }
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    if (ec != std::errc() || end != s.data() + s.size()) {
        return std::nullopt;
    }
    return out;
}

// "540x960": both sides whole numbers from 64 to 8192.
bool ReadSize(std::string_view s, int& width, int& height) {
    const size_t x = s.find('x');
    if (x == std::string_view::npos) {
        return false;
    }
    const auto w = ReadWhole(s.substr(0, x));
    const auto h = ReadWhole(s.substr(x + 1));
    if (!w || !h || *w < 64 || *h < 64 || *w > 8192 || *h > 8192) {
        return false;
    }
    width = static_cast<int>(*w);
    height = static_cast<int>(*h);
    return true;
}

// The shipped languages' codes, for the usage and the refusal.
std::string Codes() {
    std::string out;
    for (const Platform::Language& l : Platform::ShippedLanguages()) {
        out += (out.empty() ? "" : ", ") + std::string(l.code);
    }
    return out;
}

// The options as CLI11 sees them: it finds each one and its raw values (and writes the usage text);
// reading the values is ours, so every refusal names the option in the game's own words.
struct CommandLine {
    CLI::App app;
    std::vector<CLI::Option*> flags;
    std::vector<CLI::Option*> valued;

    explicit CommandLine(const std::string& program) : app("", program) {
        app.set_help_flag();
        app.allow_extras();
        app.get_formatter()->column_width(26);
        app.footer("With --input and no --seconds a run ends 3 s of game time after the file's last event; with\n"
                   "--seconds it ends then, even if events remain. --autoplay ends the same way after its last\n"
                   "input, once its levels are played, so its --record file played with --input and the same\n"
                   "--seed and --size ends where it did. Numbers are plain decimal. Ctrl+C (SIGINT), SIGTERM\n"
                   "or SIGHUP ends a run cleanly: the frames stop, the game is torn down and its saved state\n"
                   "kept, and the exit code is 130, 143 or 129; a second signal ends it at once. A closed output\n"
                   "pipe (`| head`) stops it the same way with 141. Exit codes: 0 done, 1 the\n"
                   "game could not start or run, or autoplay did not win every level, 2 bad options (a refused\n"
                   "--input file among them).\n"
                   "The log goes to quillmere.log in the data folder (kept under 1 MB: older lines move to\n"
                   "quillmere.log.1); the terminal gets its warnings and what a run reports on purpose (the\n"
                   "[Autoplay] and [Recorded] lines, why a run stopped, a missing sound device).\n"
                   "Keys in a window: Space or Enter taps the lower part of the screen (steers, takes the\n"
                   "prompt, goes on after a win), Escape opens and closes the settings panel, M switches the\n"
                   "sound on or off.");
        const auto flag = [&](const std::string& name, const std::string& what) {
            flags.push_back(app.add_flag(name, what));
        };
        const auto option = [&](const std::string& name, const std::string& type, const std::string& what) {
            CLI::Option* o = app.add_option(name, what);
            // Every value is kept, so a repeat is refused by name below rather than one silently winning.
            o->type_name(type)->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
            valued.push_back(o);
        };
        flag("--headless", "run without a window, frames back to back at the target frame rate's step");
        option("--seconds", "S", "stop after S seconds of game time (0 or more)");
        option("--data-dir", "DIR", "keep the saved game (prefs.json) in DIR instead of the player's data folder");
        option("--assets", "DIR", "read the game's assets from DIR");
        option("--size", "WxH", "the window's size in pixels, and the screenshots' (default 540x960)");
        option("--screenshot-dir", "DIR", "save frames as DIR/frame-NNNNNN.png, one at the end");
        option("--screenshot-every", "S", "and one every S seconds of game time, at most one a frame");
        option("--seed", "N", "fix the random draws (a whole number, 0 to 2^64-1)");
        option("--input", "FILE", "play the timed pointer events of FILE (format in the README)");
        option("--record", "FILE", "write the run's pointer events to FILE at its end, in --input's format");
        option("--log", "FILE", "write the log to FILE instead of quillmere.log in the data folder; - streams it all to the terminal");
        option("--lang", "CODE", "show the game in this language instead of the system's (" + Codes() + ")");
        flag("--autoplay", "the bot plays, through the pointer, and prints a line a level");
        option("--levels", "N", "autoplay: play N levels from the stored one (1 to 100000, default 1)");
        option("--strength", "S", "autoplay: the bot's skill, 0 (clumsy) to 1 (its best, the default)");
        option("--attempts", "N", "autoplay: a level lost N times ends the run (1 to 1000, default 10)");
        flag("--help,-h", "show this and exit");
    }
};

bool IsFlag(const CommandLine& cl, std::string_view name) {
    return std::any_of(cl.flags.begin(), cl.flags.end(),
                       [&](const CLI::Option* f) { return f->check_lname(std::string(name)); });
}

bool IsValued(const CommandLine& cl, std::string_view name) {
    return std::any_of(cl.valued.begin(), cl.valued.end(),
                       [&](const CLI::Option* o) { return o->check_lname(std::string(name)); });
}

// CLI11 reads "--flag=anything" as a value for the flag and "--option=" as "take the next argument";
// a flag takes no value and an empty value stays empty, so both are settled before it sees them.
std::optional<std::string> Normalise(const CommandLine& cl, const std::vector<std::string>& args,
                                     std::vector<std::string>& out) {
    for (const std::string& arg : args) {
        const size_t eq = arg.find('=');
        if (arg.rfind("--", 0) != 0 || eq == std::string::npos) {
            out.push_back(arg);
            continue;
        }
        const std::string name = arg.substr(2, eq - 2);
        if (IsFlag(cl, name)) {
            return "--" + name + " takes no value, not '" + arg.substr(eq + 1) + "'";
        }
        if (IsValued(cl, name) && eq + 1 == arg.size()) {
            out.push_back("--" + name);
            out.emplace_back();
            continue;
        }
        out.push_back(arg);
    }
    return std::nullopt;
}

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

// Reads the values CLI11 found; the first refusal wins.
std::string ReadValues(CommandLine& cl, RunnerOptions& o) {
    for (const auto* list : {&cl.flags, &cl.valued}) {
        for (const CLI::Option* opt : *list) {
            if (opt->count() > 1) {
                return opt->get_name() + " is given more than once";
            }
        }
    }
    // "--data-dir --headless" forgot the folder: a value that is one of the options is taken as that.
    for (const CLI::Option* opt : cl.valued) {
        const std::string v = opt->count() == 1 ? opt->results().front() : std::string();
        if (v.rfind('-', 0) == 0 && cl.app.get_option_no_throw(v.substr(0, v.find('='))) != nullptr) {
            return opt->get_name() + " needs a value, and " + Quoted(v) + " is an option";
        }
    }
    const auto value = [&](const char* name) {
        const CLI::Option* opt = cl.app.get_option(name);
        return opt->count() == 1 ? std::optional<std::string>(opt->results().front()) : std::nullopt;
    };
    o.headless = cl.app.get_option("--headless")->count() == 1;
    o.help = cl.app.get_option("--help")->count() == 1;
    for (const auto& [name, into] : {std::pair{"--data-dir", &o.dataDir}, std::pair{"--assets", &o.assetsDir},
                                     std::pair{"--screenshot-dir", &o.screenshotDir}}) {
        *into = value(name);
        if (*into && (*into)->empty()) {
            return std::string(name) + " wants a folder";
        }
    }
    o.inputFile = value("--input");
    if (o.inputFile && o.inputFile->empty()) {
        return "--input wants a file";
    }
    o.recordFile = value("--record");
    if (o.recordFile && o.recordFile->empty()) {
        return "--record wants a file";
    }
    o.logFile = value("--log");
    if (o.logFile && o.logFile->empty()) {
        return "--log wants a file, or - for the terminal";
    }
    if (const auto v = value("--lang")) {
        const Platform::Language* language = Platform::FindLanguage(*v);
        if (language == nullptr) {
            return "--lang wants one of " + Codes() + ", not " + Quoted(*v);
        }
        o.language = std::string(language->code);
    }
    o.autoplay = cl.app.get_option("--autoplay")->count() == 1;
    for (const auto& [name, into, most] : {std::tuple{"--levels", &o.levels, 100000}, std::tuple{"--attempts", &o.attempts, 1000}}) {
        if (const auto v = value(name)) {
            const auto n = ReadWhole(*v);
            if (!n || *n < 1 || *n > static_cast<uint64_t>(most)) {
                return std::string(name) + " wants a whole number from 1 to " + std::to_string(most) + ", not " + Quoted(*v);
            }
            *into = static_cast<int>(*n);
            if (!o.autoplay) {
                return std::string(name) + " needs --autoplay";
            }
        }
    }
    if (const auto v = value("--strength")) {
        const auto s = ReadPlainDecimal(*v);
        if (!s || *s > 1) {
            return "--strength wants a number from 0 to 1 in plain decimal, not " + Quoted(*v);
        }
        o.strength = static_cast<float>(*s);
        if (!o.autoplay) {
            return "--strength needs --autoplay";
        }
    }
    if (o.autoplay && o.inputFile) {
        return "--autoplay and --input both play the game: give one";
    }
    if (const auto v = value("--seconds")) {
        o.seconds = ReadPlainDecimal(*v);
        if (!o.seconds || *o.seconds < 0) {
            return "--seconds wants a number of seconds of 0 or more in plain decimal, not " + Quoted(*v);
        }
    }
    if (const auto v = value("--screenshot-every")) {
        o.screenshotEvery = ReadPlainDecimal(*v);
        if (!o.screenshotEvery || *o.screenshotEvery <= 0) {
            return "--screenshot-every wants a number of seconds above 0 in plain decimal, not " + Quoted(*v);
        }
    }
    if (const auto v = value("--size"); v && !ReadSize(*v, o.width, o.height)) {
        return "--size wants WIDTHxHEIGHT in pixels, each 64 to 8192, not " + Quoted(*v);
    }
    if (const auto v = value("--seed")) {
        const auto seed = ReadWhole(*v);
        if (!seed) {
            return "--seed wants a whole number from 0 to " + std::to_string(std::numeric_limits<uint64_t>::max()) +
                   " in plain decimal, not " + Quoted(*v);
        }
        o.seed = *seed;
        o.seedGiven = true;
    }
    if (o.screenshotEvery && !o.screenshotDir) {
        return "--screenshot-every needs --screenshot-dir";
    }
    return {};
}

} // namespace

// Out of the double's range counts as not a number.
std::optional<double> ReadPlainDecimal(std::string_view s) {
    double out = 0;
    if (!IsPlainDecimal(s)) {
        return std::nullopt;
    }
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(out)) {
        return std::nullopt;
    }
    return out;
}

ParseResult ParseRunnerOptions(const std::vector<std::string>& args) {
    ParseResult r;
    CommandLine cl("quillmere");
    std::vector<std::string> normalised;
    if (auto refused = Normalise(cl, args, normalised)) {
        r.error = *refused;
        return r;
    }
    // CLI11 takes the arguments last first.
    std::vector<std::string> reversed(normalised.rbegin(), normalised.rend());
    try {
        cl.app.parse(reversed);
    } catch (const CLI::ArgumentMismatch&) {
        // Only an option at the very end can miss its value: anything after an option is its value.
        r.error = normalised.back() + " needs a value";
        return r;
    } catch (const CLI::ParseError& e) {
        r.error = e.what();
        return r;
    }
    if (const auto extra = cl.app.remaining(); !extra.empty()) {
        const std::string& first = extra.front();
        r.error = first.rfind('-', 0) == 0 ? "unknown option " + Quoted(first) : "unexpected argument " + Quoted(first);
        return r;
    }
    r.error = ReadValues(cl, r.options);
    return r;
}

std::string Usage(const std::string& program) {
    CommandLine cl(program);
    return cl.app.help();
}

} // namespace Quillmere::App
