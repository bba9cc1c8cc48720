#pragma once

#include "app/RunObserver.h"
#include "platform/input/InputRecorder.h"

#include <memory>
#include <optional>
#include <string>

namespace Platform {
class Engine;
}

namespace Quillmere::Autoplay {
class Autoplayer;
}

namespace Quillmere::App {

struct RunnerOptions;

// --autoplay: the bot plays through the pointer, a line a level, and a summary at the end. Its run
// ends a script's time after its last input (so its recording, played again, ends where it did),
// or at --seconds; a scene it cannot play ends the run at once with the reason. The engine and
// `end` outlive this.
class AutoplayRun final : public RunObserver {
public:
    AutoplayRun(Platform::Engine& engine, const RunnerOptions& options, uint64_t seed, RunEnd& end);
    ~AutoplayRun() override;

    void BeforeFrame(float delta) override;
    // False when the bot failed or did not win every level.
    bool AtEnd() override;

private:
    Platform::Engine& _engine;
    int _levels;
    bool _endsAtItsLastInput;
    RunEnd& _end;
    std::unique_ptr<Autoplay::Autoplayer> _autoplayer;
    // Only the time of the bot's last input is kept.
    Platform::InputRecorder _lastInput;
    bool _ended = false;
    std::string _error;
};

} // namespace Quillmere::App
