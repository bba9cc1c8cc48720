// The game's executable: reads its options and the --input file, then runs the game (app/GameRun.h).

#include "app/GameRun.h"
#include "app/InputScript.h"
#include "app/MallocSettings.h"
#include "app/RunnerOptions.h"
#include "app/StopSignals.h"
#include "platform/core/Version.h"

#include <csignal>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace Quillmere::App;

// The game from its options to its end; the code before a signal or the output has its say.
int Main(int argc, char** argv) {
    OneMallocArena();
    const std::string program = "quillmere";
    const auto parsed = ParseRunnerOptions(argc, argv);
    if (!parsed) {
        std::cerr << program << ": " << parsed.Error() << "\n" << Usage(program);
        return 2;
    }
    const RunnerOptions& options = *parsed;
    if (options.headless) {
        KeepLargeBlocksOutOfTheHeap();
    }
    if (options.help) {
        std::cout << Usage(program);
        return 0;
    }
    if (options.version) {
        std::cout << program << " " << Platform::GameVersion() << "\n";
        return 0;
    }
    // A refused input file is a refused option: nothing has run yet.
    std::optional<InputEvents> input;
    if (options.inputFile) {
        auto read = LoadInputScript(*options.inputFile, options.width, options.height);
        if (!read) {
            std::cerr << program << ": " << read.Error() << "\n";
            return 2;
        }
        input = std::move(read).Value();
    }
    // Stopped before the game began: there is nothing to tear down or keep.
    return StopSignal() == 0 ? RunGame(options, input ? &*input : nullptr) : 0;
}

} // namespace

int main(int argc, char** argv) {
    InstallStopHandlers();
    int code = Main(argc, argv);
    std::cout.flush();
    std::fflush(stdout);
    // What the run said did not all reach the terminal: a reader that went away is the stop a shell
    // knows from a pipe (128 + SIGPIPE, as if the write had killed it, but after the teardown); any
    // other failure is an error.
    if (code == 0 && OutputFailed()) {
        if (OutputPipeClosed()) {
            code = 128 + SIGPIPE;
        } else {
            std::cerr << "quillmere: cannot write to the standard output\n";
            code = 1;
        }
    }
    // From here a signal ends the process itself with the code it would have had.
    return EndRun(code);
}
