/*
 * Collects a run's pointer events in `_recorder` and writes them out in one go from AtEnd, below a
 * header built from the RunStart values. Nothing reaches the file before then, so a run that never
 * gets to AtEnd leaves no recording.
 */
#include "app/RunRecording.h"

#include "app/InputScript.h"
#include "platform/core/Engine.h"
#include "platform/core/Text.h"

#include <fstream>
#include <iostream>

namespace Quillmere::App {

namespace {

std::string RecordingText(const std::string& header, const std::vector<Platform::TimedPointerEvent>& events) {
    std::string text = header;
    for (const auto& e : events) {
        text += FormatInputEvent(e) + "\n";
    }
    return text;
}

// The whole file at once, replacing what was there.
Platform::Result<void> WriteFile(const std::filesystem::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    // One check covers opening, writing and closing, because a stream's failure state sticks. It
    // has to follow close, which flushes the buffered text and can itself fail, for instance on a
    // full disk.
    if (!out) {
        return Platform::Failure{"cannot write the recording " + file.string()};
    }
    return {};
}

} // namespace

RunRecording::RunRecording(Platform::Engine& engine, std::filesystem::path file, const RunStart& start)
    : _engine(engine), _file(std::move(file)), _start(start),
      _recorder(engine, Platform::Vector2{static_cast<float>(start.width), static_cast<float>(start.height)}) {}

// The end time is the engine clock's at the moment of the call, so this has to run after the last
// frame. Each line of the text starts with "#" and ends in a newline, so the first event begins on
// a line of its own. With seed 7 and 540 by 960 the replay line ends in "--seed 7 --size 540x960".
std::string RunRecording::Header() const {
    const std::string seed = std::to_string(_start.seed);
    const std::string size = std::to_string(_start.width) + "x" + std::to_string(_start.height);
    return "# Recorded by quillmere" + std::string(_start.autoplay ? " (autoplay)" : "") + ", seed " + seed +
           ", size " + size + ", from saved Level " + std::to_string(_start.level) + " and Money " +
           std::to_string(_start.coins) +
           " (0: none saved).\n"
           "# Play it again from a data folder as it was then: quillmere --headless --input FILE --seed " +
           seed + " --size " + size + "\n# (it ended at " +
           Platform::FormatFloat(static_cast<float>(_engine.GetClock().time)) +
           " s of game time; a run that stopped otherwise than " +
           Platform::FormatFloat(static_cast<float>(AfterTheLastInput)) +
           " s after its last event wants --seconds that).\n"
           "# seconds  verb  x  y   (window pixels from the top-left corner)\n";
}

bool RunRecording::AtEnd() {
    const Platform::Result<void> written = WriteFile(_file, RecordingText(Header(), _recorder.Events()));
    if (!written) {
        std::cerr << "quillmere: " << written.Error() << "\n";
    }
    return written.Ok();
}

} // namespace Quillmere::App
