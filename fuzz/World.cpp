#include "fuzz/World.h"

#include "fuzz/Sandbox.h"

#include <exception>
#include <string>

namespace Fuzzing {

World::World() {
    try {
        _runtime = Sandbox::Get().MakeRuntime();
    } catch (const std::exception& e) {
        Fail(std::string("the shipped project.json is rejected: ") + e.what());
    }
}

} // namespace Fuzzing
