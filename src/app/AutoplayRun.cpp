/*
 * Plays the game with a bot and turns what it did into the run's result. The bot acts through a
 * scripted source made in the engine's Input, and gets its turn before each frame until it
 * finishes or throws. Either one sets a flag that stops further turns, and the run's end is then
 * requested through the RunEnd given at construction. At the end the bot's level reports are
 * summed into one log line and a pass or fail.
 */
#include "app/AutoplayRun.h"

#include "app/RunnerOptions.h"
#include "autoplay/Autoplayer.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/input/InputSource.h"
#include "platform/prefs/PlayerPrefs.h"

#include <fmt/format.h>

#include <iostream>

namespace Quillmere::App {

namespace {

Autoplay::Autoplayer::Settings BotSettings(Platform::Engine& engine, const RunnerOptions& options, uint64_t seed) {
    Autoplay::Autoplayer::Settings settings;
    settings.levels = options.levels;
    settings.seed = seed;
    settings.strength = options.strength;
    settings.attempts = options.attempts;
    // The callback outlives this function inside the settings, so it captures the engine alone,
    // which must outlive the bot.
    settings.onLevel = [&engine](const Autoplay::LevelReport& report) {
        engine.GetLog().Message(Autoplay::FormatLevelReport(report));
    };
    return settings;
}

} // namespace

// A run given a length in seconds keeps it: the bot finishing early does not shorten it.
AutoplayRun::AutoplayRun(Platform::Engine& engine, const RunnerOptions& options, uint64_t seed, RunEnd& end)
    : _engine(engine), _levels(options.levels), _endsAtItsLastInput(!options.seconds), _end(end),
      _autoplayer(std::make_unique<Autoplay::Autoplayer>(
          engine, engine.Extension<Platform::Input>().MakeSource<Platform::ScriptedInputSource>(),
          BotSettings(engine, options, seed))),
      _lastInput(engine,
                 Platform::Vector2{static_cast<float>(options.width), static_cast<float>(options.height)},
                 false) {}

AutoplayRun::~AutoplayRun() = default;

void AutoplayRun::BeforeFrame(float delta) {
    if (_ended) {
        return;
    }
    try {
        _autoplayer->BeforeFrame(delta);
    } catch (const std::exception& e) {
        // A scene the bot cannot play (no orbit, no start button) ends the run with the reason.
        _error = e.what();
        _ended = true;
        // An error ends the run at once, even one with a set length.
        _end.Now();
        return;
    }
    if (_autoplayer->Finished()) {
        _ended = true;
        if (_endsAtItsLastInput) {
            // With no input recorded the time counts from 0; with the last at 12.5 the end is 12.5
            // + AfterTheLastInput.
            _end.At(_lastInput.LastTime().value_or(0.0) + AfterTheLastInput);
        }
    }
}

bool AutoplayRun::AtEnd() {
    if (!_error.empty()) {
        std::cerr << "quillmere: " << _error << "\n";
    }
    const auto& reports = _autoplayer->Reports();
    int lost = 0;
    int won = 0;
    double seconds = 0;
    for (const auto& r : reports) {
        lost += r.lostAttempts;
        won += r.won ? 1 : 0;
        seconds += r.seconds;
    }
    // With three reports and two wins, 2 < 3 means a level was lost and the last report's is
    // named. No reports gives 0 < 0, so back() is never called on an empty list.
    const bool gaveUp = won < static_cast<int>(reports.size());
    const std::string why = gaveUp                    ? ": level " + std::to_string(reports.back().level) + " was not won"
                            : !_autoplayer->Finished() ? ": stopped before the end"
                                                       : "";
    _engine.GetLog().Message("[Autoplay] " + std::to_string(won) + " of " + std::to_string(_levels) +
                             " level(s) won, " + std::to_string(lost) + " lost attempt(s), " +
                             fmt::format("{:.1f}", seconds) + " s of game time, coins " +
                             std::to_string(_engine.Prefs().GetInt("Money")) + why);
    // A run stopped before the bot finished still passes if each reported level was won.
    return _error.empty() && !gaveUp;
}

} // namespace Quillmere::App
