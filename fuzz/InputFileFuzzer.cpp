// The input file as `quillmere --input` reads it, in the default 540x960 window: refused naming its
// line (a refusal holds no events), or events the player could make (in time order, within the bound and the window, a press
// only while up and a release only while pressed) whose written lines read back as the same events.

#include "fuzz/Sandbox.h"

#include "app/InputScript.h"

#include <cctype>

namespace {

constexpr std::string_view File = "input.txt";
constexpr int Width = 540;
constexpr int Height = 960;

using Action = Platform::TimedPointerEvent::Action;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = Fuzzing::Text(data, size);
    const auto script = Quillmere::App::ReadInputScript(text, std::string(File), Width, Height);
    if (!script) {
        const std::string_view e = script.Error();
        const std::string_view after = e.substr(std::min(e.size(), File.size() + 1));
        Fuzzing::Require(e.starts_with(std::string(File) + ":") && !after.empty() && std::isdigit(after[0]) != 0 &&
                             after.find(": ") != std::string_view::npos,
                         "a refusal reads FILE:LINE: why");
        return 0;
    }
    const auto& events = *script;
    bool pressed = false;
    std::string written;
    for (size_t i = 0; i < events.size(); ++i) {
        const auto& ev = events[i];
        Fuzzing::Require(ev.time >= 0 && ev.time <= Quillmere::App::MaxInputTime, "a time within the bound");
        Fuzzing::Require(i == 0 || ev.time >= events[i - 1].time, "times in order");
        Fuzzing::Require(ev.point.x >= 0 && ev.point.x < Width && ev.point.y >= 0 && ev.point.y < Height,
                         "a point inside the window");
        Fuzzing::Require(ev.action != (pressed ? Action::Press : Action::Release), "press and release take turns");
        pressed = ev.action == Action::Press ? true : ev.action == Action::Release ? false : pressed;
        written += Quillmere::App::FormatInputEvent(ev) + "\n";
    }
    const auto again = Quillmere::App::ReadInputScript(written, std::string(File), Width, Height);
    Fuzzing::Require(again.Ok(), "written events read back");
    Fuzzing::Require(*again == events, "written events read back as the same events");
    return 0;
}
