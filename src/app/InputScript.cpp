#include "app/InputScript.h"

#include "app/RunnerOptions.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>

namespace Quillmere::App {

namespace {

using Platform::TimedPointerEvent;
using Action = TimedPointerEvent::Action;

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

constexpr std::array<std::pair<std::string_view, Action>, 3> Verbs{
    {{"press", Action::Press}, {"move", Action::Move}, {"release", Action::Release}}};

// Long enough to recognise, short enough that one line of junk stays one line of message.
std::string Quoted(std::string_view s) {
    constexpr size_t limit = 40;
    return "'" + std::string(s.substr(0, limit)) + (s.size() > limit ? "...'" : "'");
}

std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) {
            ++i;
        }
        const size_t from = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') {
            ++i;
        }
        if (i > from) {
            out.push_back(line.substr(from, i - from));
        }
    }
    return out;
}

// A coordinate is kept as a float; reading the float straight from the text keeps a written float
// exactly what it was, which a detour through a double could round differently.
std::optional<float> ReadPixel(std::string_view s) {
    if (!ReadPlainDecimal(s)) {
        return std::nullopt;
    }
    float out = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    if (ec != std::errc() || end != s.data() + s.size()) {
        return std::nullopt;
    }
    return out;
}

template <class T> std::string Shortest(T value) {
    std::array<char, 64> buffer{};
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return ec == std::errc() ? std::string(buffer.data(), end) : std::string("?");
}

// One line's four fields as an event, each checked alone; how it follows the lines before is the
// caller's to check.
Platform::Result<TimedPointerEvent> ReadEvent(const std::vector<std::string_view>& fields, std::string_view line) {
    if (fields.size() != 4) {
        return Platform::Failure{"wants TIME VERB X Y, like '0.5 press 270 700', not " + Quoted(line)};
    }
    TimedPointerEvent e;
    const auto time = ReadPlainDecimal(fields[0]);
    if (!time) {
        return Platform::Failure{"the time wants seconds of 0 or more in plain decimal, not " + Quoted(fields[0])};
    }
    if (*time > MaxInputTime) {
        return Platform::Failure{"the time " + std::string(fields[0]) + " is past the last a file may give, " +
                                 std::to_string(static_cast<long long>(MaxInputTime)) +
                                 " s (about 11.5 days of game time)"};
    }
    e.time = *time;
    const auto verb = std::find_if(Verbs.begin(), Verbs.end(), [&](const auto& v) { return v.first == fields[1]; });
    if (verb == Verbs.end()) {
        return Platform::Failure{"unknown verb " + Quoted(fields[1]) + ", not press, move or release"};
    }
    e.action = verb->second;
    const auto x = ReadPixel(fields[2]);
    const auto y = ReadPixel(fields[3]);
    if (!x || !y) {
        return Platform::Failure{std::string(!x ? "x" : "y") + " wants window pixels in plain decimal, not " +
                                 Quoted(!x ? fields[2] : fields[3])};
    }
    e.point = {*x, *y};
    return e;
}

} // namespace

Platform::Result<InputEvents> ReadInputScript(std::string_view text, const std::string& file, int width, int height) {
    InputEvents events;
    bool pressed = false;
    int pressedAt = 0;
    int number = 0;
    const auto refuse = [&](const std::string& why) {
        return Platform::Failure{file + ":" + std::to_string(number) + ": " + why};
    };
    // Editors on some systems begin a UTF-8 file with a byte order mark; it is no part of line 1.
    if (text.substr(0, ByteOrderMark.size()) == ByteOrderMark) {
        text.remove_prefix(ByteOrderMark.size());
    }
    while (!text.empty()) {
        ++number;
        const size_t newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
        if (const size_t hash = line.find('#'); hash != std::string_view::npos) {
            line = line.substr(0, hash);
        }
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        const auto fields = Fields(line);
        if (fields.empty()) {
            continue;
        }
        const Platform::Result<TimedPointerEvent> read = ReadEvent(fields, line);
        if (!read) {
            return refuse(read.Error());
        }
        const TimedPointerEvent& e = *read;
        if (!events.empty() && e.time < events.back().time) {
            return refuse("the time " + std::string(fields[0]) + " comes before the previous event's " +
                          Shortest(events.back().time));
        }
        if (e.point.x >= static_cast<float>(width) || e.point.y >= static_cast<float>(height)) {
            return refuse("the point " + std::string(fields[2]) + " " + std::string(fields[3]) + " is outside the " +
                          std::to_string(width) + "x" + std::to_string(height) + " window");
        }
        if (e.action == Action::Press && pressed) {
            return refuse("a press while the pointer is pressed since line " + std::to_string(pressedAt));
        }
        if (e.action == Action::Release && !pressed) {
            return refuse("a release while the pointer is up");
        }
        if (e.action == Action::Press) {
            pressed = true;
            pressedAt = number;
        } else if (e.action == Action::Release) {
            pressed = false;
        }
        events.push_back(e);
    }
    return events;
}

Platform::Result<InputEvents> LoadInputScript(const std::filesystem::path& file, int width, int height) {
    const std::string name = file.string();
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec)) {
        return Platform::Failure{name + ": cannot be read: it is a folder"};
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return Platform::Failure{name + ": cannot be read: " + std::strerror(errno)};
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        return Platform::Failure{name + ": cannot be read: " + std::strerror(errno)};
    }
    return ReadInputScript(text.str(), name, width, height);
}

std::string FormatInputEvent(const TimedPointerEvent& event) {
    const auto verb = std::find_if(Verbs.begin(), Verbs.end(), [&](const auto& v) { return v.second == event.action; });
    return Shortest(event.time) + " " + std::string(verb->first) + " " + Shortest(event.point.x) + " " +
           Shortest(event.point.y);
}

} // namespace Quillmere::App
