#pragma once

#include "platform/input/TimedInputSource.h"

#include <vector>

namespace Quillmere::App {

struct RunnerOptions;

// One run of the game binary, from its checked options to the exit code: 0 done, 1 the game could
// not start or run, or what it was asked to do failed. `input` (may be null) is the --input file's
// events.
int RunGame(const RunnerOptions& options, const std::vector<Platform::TimedPointerEvent>* input);

} // namespace Quillmere::App
