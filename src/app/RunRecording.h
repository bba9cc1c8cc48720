#pragma once

#include "app/RunObserver.h"
#include "platform/input/InputRecorder.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace Platform {
class Engine;
}

namespace Quillmere::App {

// How a run began, for its recording's header: what it takes to play it again.
struct RunStart {
    uint64_t seed = 0;
    int width = 0;
    int height = 0;
    int32_t level = 0; // the saved Level and Money as they were (0: none saved)
    int32_t coins = 0;
    bool autoplay = false;
};

// The --record file: a header that says how the run began and how to play it again, then the
// pointer events of the run in the input file's format, written at its end. The engine outlives this.
class RunRecording final : public RunObserver {
public:
    RunRecording(Platform::Engine& engine, std::filesystem::path file, const RunStart& start);
    // False with the reason on stderr when the file cannot be written.
    bool AtEnd() override;

private:
    std::string Header() const;

    Platform::Engine& _engine;
    std::filesystem::path _file;
    RunStart _start;
    Platform::InputRecorder _recorder;
};

} // namespace Quillmere::App
