#include "app/RunnerOptions.h"

#include "platform/ui/Translations.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>
#include <system_error>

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

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

// Each reader takes an option's one value (empty for a flag) into the options, or refuses it in the
// game's own words.
using Read = Platform::Result<void>;
using Reader = Read (*)(const std::string& value, RunnerOptions& o);
using Platform::Failure;

// Refused when `refused`.
Read RefuseIf(bool refused, std::string why) { return refused ? Read(Failure{std::move(why)}) : Read(); }

Read ReadFolder(const char* name, const std::string& value, std::optional<std::string>& into) {
    into = value;
    return RefuseIf(value.empty(), std::string(name) + " wants a folder");
}

Read ReadFile(const char* name, const std::string& value, std::optional<std::string>& into) {
    into = value;
    return RefuseIf(value.empty(), std::string(name) + " wants a file");
}

Read ReadCount(const char* name, int most, const std::string& value, int& into) {
    const auto n = ReadWhole(value);
    if (!n || *n < 1 || *n > static_cast<uint64_t>(most)) {
        return Failure{std::string(name) + " wants a whole number from 1 to " + std::to_string(most) + ", not " +
                       Quoted(value)};
    }
    into = static_cast<int>(*n);
    return {};
}

// "540x960": both sides whole numbers from 64 to 8192.
Read ReadSize(const std::string& value, RunnerOptions& o) {
    const size_t x = value.find('x');
    const auto w = x == std::string::npos ? std::nullopt : ReadWhole(std::string_view(value).substr(0, x));
    const auto h = x == std::string::npos ? std::nullopt : ReadWhole(std::string_view(value).substr(x + 1));
    if (!w || !h || *w < 64 || *h < 64 || *w > 8192 || *h > 8192) {
        return Failure{"--size wants WIDTHxHEIGHT in pixels, each 64 to 8192, not " + Quoted(value)};
    }
    o.width = static_cast<int>(*w);
    o.height = static_cast<int>(*h);
    return {};
}

Read ReadSeed(const std::string& value, RunnerOptions& o) {
    const auto seed = ReadWhole(value);
    if (!seed) {
        return Failure{"--seed wants a whole number from 0 to " + std::to_string(std::numeric_limits<uint64_t>::max()) +
                       " in plain decimal, not " + Quoted(value)};
    }
    o.seed = *seed;
    o.seedGiven = true;
    return {};
}

Read ReadSeconds(const std::string& value, RunnerOptions& o) {
    o.seconds = ReadPlainDecimal(value);
    return RefuseIf(!o.seconds || *o.seconds < 0,
                    "--seconds wants a number of seconds of 0 or more in plain decimal, not " + Quoted(value));
}

Read ReadEvery(const std::string& value, RunnerOptions& o) {
    o.screenshotEvery = ReadPlainDecimal(value);
    return RefuseIf(!o.screenshotEvery || *o.screenshotEvery <= 0,
                    "--screenshot-every wants a number of seconds above 0 in plain decimal, not " + Quoted(value));
}

Read ReadStrength(const std::string& value, RunnerOptions& o) {
    const auto s = ReadPlainDecimal(value);
    if (!s || *s > 1) {
        return Failure{"--strength wants a number from 0 to 1 in plain decimal, not " + Quoted(value)};
    }
    o.strength = static_cast<float>(*s);
    return {};
}

Read ReadLog(const std::string& value, RunnerOptions& o) {
    o.logFile = value;
    return RefuseIf(value.empty(), "--log wants a file, or - for the terminal");
}

// The shipped languages' codes, for the usage and the refusal.
std::string Codes() {
    std::string out;
    for (const Platform::Language& l : Platform::ShippedLanguages()) {
        out += (out.empty() ? "" : ", ") + std::string(l.code);
    }
    return out;
}

Read ReadLanguage(const std::string& value, RunnerOptions& o) {
    const Platform::Language* language = Platform::FindLanguage(value);
    if (language == nullptr) {
        return Failure{"--lang wants one of " + Codes() + ", not " + Quoted(value)};
    }
    o.language = std::string(language->code);
    return {};
}

// The command line: one row an option, in the order of the usage text. A row without a type is a
// flag. Values are read in this order once CLI11 has found them all; the first refusal wins.
struct OptionRow {
    const char* name;
    const char* type;
    const char* what;
    Reader read;
};

const OptionRow Options[] = {
    {"--headless", nullptr, "run without a window, frames back to back at the target frame rate's step",
     [](const std::string&, RunnerOptions& o) { o.headless = true; return Read(); }},
    {"--seconds", "S", "stop after S seconds of game time (0 or more)", ReadSeconds},
    {"--data-dir", "DIR", "keep the saved game (prefs.json) in DIR instead of the player's data folder",
     [](const std::string& v, RunnerOptions& o) { return ReadFolder("--data-dir", v, o.dataDir); }},
    {"--assets", "DIR", "read the game's assets from DIR",
     [](const std::string& v, RunnerOptions& o) { return ReadFolder("--assets", v, o.assetsDir); }},
    {"--size", "WxH", "the window's size in pixels, and the screenshots' (default 540x960)", ReadSize},
    {"--screenshot-dir", "DIR", "save frames as DIR/frame-NNNNNN.png, one at the end",
     [](const std::string& v, RunnerOptions& o) { return ReadFolder("--screenshot-dir", v, o.screenshotDir); }},
    {"--screenshot-every", "S", "and one every S seconds of game time, at most one a frame", ReadEvery},
    {"--seed", "N", "fix the random draws (a whole number, 0 to 2^64-1)", ReadSeed},
    {"--input", "FILE", "play the timed pointer events of FILE (format in the README)",
     [](const std::string& v, RunnerOptions& o) { return ReadFile("--input", v, o.inputFile); }},
    {"--record", "FILE", "write the run's pointer events to FILE at its end, in --input's format",
     [](const std::string& v, RunnerOptions& o) { return ReadFile("--record", v, o.recordFile); }},
    {"--log", "FILE",
     "write the log to FILE instead of quillmere.log in the data folder; - streams it all to the terminal", ReadLog},
    // The codes are added to the usage from the shipped list.
    {"--lang", "CODE", "show the game in this language instead of the system's", ReadLanguage},
    {"--autoplay", nullptr, "the bot plays, through the pointer, and prints a line a level",
     [](const std::string&, RunnerOptions& o) { o.autoplay = true; return Read(); }},
    {"--levels", "N", "autoplay: play N levels from the stored one (1 to 100000, default 1)",
     [](const std::string& v, RunnerOptions& o) { return ReadCount("--levels", 100000, v, o.levels); }},
    {"--strength", "S", "autoplay: the bot's skill, 0 (clumsy) to 1 (its best, the default)", ReadStrength},
    {"--attempts", "N", "autoplay: a level lost N times ends the run (1 to 1000, default 10)",
     [](const std::string& v, RunnerOptions& o) { return ReadCount("--attempts", 1000, v, o.attempts); }},
    {"--version", nullptr, "print the game's version and exit",
     [](const std::string&, RunnerOptions& o) { o.version = true; return Read(); }},
    {"--help,-h", nullptr, "show this and exit",
     [](const std::string&, RunnerOptions& o) { o.help = true; return Read(); }},
};

// Options that go only with another, and the pair that go not at all together. CLI11 finds a broken
// one; these say which in the game's words.
struct Needs {
    const char* option;
    const char* needs;
};
const Needs Requirements[] = {
    {"--levels", "--autoplay"},
    {"--strength", "--autoplay"},
    {"--attempts", "--autoplay"},
    {"--screenshot-every", "--screenshot-dir"},
};
constexpr const char* PlaysTheGame = "--autoplay and --input both play the game: give one";

const char* Footer =
    "With --input and no --seconds a run ends 3 s of game time after the file's last event; with\n"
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
    "sound on or off.";

// The usage shows each option's type alone: what goes with what is said by the refusals.
class Formatter final : public CLI::Formatter {
public:
    std::string make_option_opts(const CLI::Option* opt) const override {
        return opt->get_type_name().empty() ? "" : " " + opt->get_type_name();
    }
};

// The table as CLI11 reads it: each option once at most (a repeat is refused rather than one
// silently winning), each given value kept as text for its reader.
struct CommandLine {
    CLI::App app;

    explicit CommandLine(const std::string& program) : app("", program) {
        app.set_help_flag();
        // Words it does not know are left for the refusal below, which names the first of them.
        app.allow_extras();
        app.formatter(std::make_shared<Formatter>());
        app.get_formatter()->column_width(26);
        app.footer(Footer);
        for (const OptionRow& row : Options) {
            const std::string what =
                std::string(row.what) + (std::string_view(row.name) == "--lang" ? " (" + Codes() + ")" : "");
            CLI::Option* o = row.type == nullptr ? app.add_flag(row.name, what)
                                                 : app.add_option(row.name, what)->type_name(row.type);
            o->multi_option_policy(CLI::MultiOptionPolicy::Throw);
        }
        for (const Needs& n : Requirements) {
            app.get_option(n.option)->needs(app.get_option(n.needs));
        }
        app.get_option("--autoplay")->excludes(app.get_option("--input"));
    }

    CLI::Option* Find(const OptionRow& row) {
        const std::string_view name = row.name;
        return app.get_option(std::string(name.substr(0, name.find(','))));
    }
};

const OptionRow* RowOf(std::string_view name) {
    for (const OptionRow& row : Options) {
        const std::string_view names = row.name;
        if (names.substr(0, names.find(',')) == name) {
            return &row;
        }
    }
    return nullptr;
}

// CLI11 reads "--flag=anything" as the flag given a value, and "--option=" as "take the next
// argument": a flag takes no value, and an empty value is read as one (every option refuses it), so
// both are refused here, before CLI11 sees them.
Read RefuseWhatCli11ReadsOtherwise(const std::vector<std::string>& args, RunnerOptions& o) {
    for (const std::string& arg : args) {
        const size_t eq = arg.find('=');
        const OptionRow* row = arg.rfind("--", 0) == 0 && eq != std::string::npos ? RowOf(arg.substr(0, eq)) : nullptr;
        if (row == nullptr) {
            continue;
        }
        if (row->type == nullptr) {
            return Failure{arg.substr(0, eq) + " takes no value, not " + Quoted(arg.substr(eq + 1))};
        }
        if (eq + 1 == arg.size()) {
            if (Read read = row->read("", o); !read) {
                return read;
            }
        }
    }
    return {};
}

// What CLI11 refused, in the game's words. A repeat and a missing value both come as a mismatch:
// only an option at the very end can miss its value, as anything after an option is its value.
std::string Refusal(CommandLine& cl, const CLI::ParseError& e, const std::vector<std::string>& args) {
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&e) != nullptr) {
        for (const OptionRow& row : Options) {
            if (cl.Find(row)->count() > 1) {
                return cl.Find(row)->get_name() + " is given more than once";
            }
        }
        return args.back() + " needs a value";
    }
    if (dynamic_cast<const CLI::RequiresError*>(&e) != nullptr) {
        for (const Needs& n : Requirements) {
            if (cl.app.count(n.option) > 0 && cl.app.count(n.needs) == 0) {
                return std::string(n.option) + " needs " + n.needs;
            }
        }
    }
    if (dynamic_cast<const CLI::ExcludesError*>(&e) != nullptr) {
        return PlaysTheGame;
    }
    return e.what();
}

// The values CLI11 found, each read by its row, in the table's order.
Read ReadValues(CommandLine& cl, RunnerOptions& o) {
    for (const OptionRow& row : Options) {
        const CLI::Option* opt = cl.Find(row);
        if (opt->count() == 0) {
            continue;
        }
        const std::string value = row.type == nullptr ? std::string() : opt->results().front();
        // "--data-dir --headless" forgot the folder: a value that is one of the options is taken as that.
        if (value.rfind('-', 0) == 0 && cl.app.get_option_no_throw(value.substr(0, value.find('='))) != nullptr) {
            return Failure{opt->get_name() + " needs a value, and " + Quoted(value) + " is an option"};
        }
        if (Read read = row.read(value, o); !read) {
            return read;
        }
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

Platform::Result<RunnerOptions> ParseRunnerOptions(int argc, const char* const* argv) {
    RunnerOptions options;
    const std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
    if (const Read read = RefuseWhatCli11ReadsOtherwise(args, options); !read) {
        return Failure{read.Error()};
    }
    CommandLine cl("quillmere");
    try {
        cl.app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return Failure{Refusal(cl, e, args)};
    }
    if (const auto extra = cl.app.remaining(); !extra.empty()) {
        const std::string& first = extra.front();
        return Failure{first.rfind('-', 0) == 0 ? "unknown option " + Quoted(first) : "unexpected argument " + Quoted(first)};
    }
    if (const Read read = ReadValues(cl, options); !read) {
        return Failure{read.Error()};
    }
    return options;
}

Platform::Result<RunnerOptions> ParseRunnerOptions(const std::vector<std::string>& args) {
    std::vector<const char*> argv{"quillmere"};
    for (const std::string& a : args) {
        argv.push_back(a.c_str());
    }
    return ParseRunnerOptions(static_cast<int>(argv.size()), argv.data());
}

std::string Usage(const std::string& program) {
    CommandLine cl(program);
    return cl.app.help();
}

} // namespace Quillmere::App
