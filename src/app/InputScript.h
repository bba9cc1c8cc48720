#pragma once

#include "platform/core/Result.h"
#include "platform/input/TimedInputSource.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The input file: timed pointer events, one a line. `quillmere --input FILE` reads it; whatever
// plans or records a run (autoplay, replays) writes it with FormatInputEvent. The contract of both:
//
//   # a comment, to the end of the line; blank lines are skipped
//   0.5 press 55 55
//   0.55 move 56 54
//   0.6 release 56 54
//
// - TIME VERB X Y, separated by spaces or tabs; a line may end in CR. A UTF-8 byte order mark at the
//   very start of the file is skipped (anywhere else it is a character like any other).
// - TIME: seconds of game time, the runner's plain decimal (no sign, so 0 or more) up to MaxInputTime,
//   each at least the one before. An event plays at the first frame whose game time has reached it, in file order.
// - VERB: press, move or release, of the one pointer (a touch is the same pointer): press only while
//   it is up, release only while it is pressed, move either way. A file may end with it pressed.
// - X Y: window pixels from the top-left corner, plain decimal, 0 <= X < width and 0 <= Y < height of
//   the window (--size). A release happens where it says.
// A refusal reads "FILE:LINE: what is wrong" ("FILE: ..." when the file cannot be read at all), and a
// refused file gives no events, only that. A written line reads back as the same event, exactly.
namespace Quillmere::App {

// The latest time a file may give, about 11.5 days of game time: a later one is a mistake, and a
// headless run would play to it for ever.
inline constexpr double MaxInputTime = 1e6;

using InputEvents = std::vector<Platform::TimedPointerEvent>;

// `text` is the file's content, `file` its name for messages.
Platform::Result<InputEvents> ReadInputScript(std::string_view text, const std::string& file, int width, int height);
Platform::Result<InputEvents> LoadInputScript(const std::filesystem::path& file, int width, int height);

// One line of the file, without the newline.
std::string FormatInputEvent(const Platform::TimedPointerEvent& event);

} // namespace Quillmere::App
