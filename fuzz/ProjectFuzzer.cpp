// project.json as the game starts from it: the runtime is made from it (or it is rejected with the
// file and the key), a frame runs on its fixed step, and the first scene it lists is loaded.

#include "fuzz/Sandbox.h"

#include "platform/core/Scene.h"
#include "platform/scene/Project.h"
#include "platform/scene/SceneFile.h"
#include "platform/scene/SceneManager.h"

#include <cmath>
#include <stdexcept>

namespace {

// What an accepted project promises (Project.h, design.md).
void RequireWellFormed(const Platform::Project& project) {
    Fuzzing::Require(std::isfinite(project.designResolution.x) && project.designResolution.x > 0 &&
                         std::isfinite(project.designResolution.y) && project.designResolution.y > 0,
                     "the design resolution is two positive sizes");
    Fuzzing::Require(project.fixedTimestep > 0 && project.fixedTimestep <= 1,
                     "the fixed step lies above 0 and at most 1 s");
    Fuzzing::Require(!project.scenes.empty(), "a project lists a scene");
    for (int a = 0; a < 32; ++a) {
        for (int b = 0; b < 32; ++b) {
            Fuzzing::Require(project.Collides(a, b) == project.Collides(b, a), "the collision matrix is symmetric");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Fuzzing::Sandbox& sandbox = Fuzzing::Sandbox::Get();
    sandbox.WriteAsset("project.json", data, size);
    std::unique_ptr<Platform::Runtime> runtime;
    try {
        runtime = sandbox.MakeRuntime();
    } catch (const std::runtime_error& e) {
        Fuzzing::Require(std::string_view(e.what()).find("project.json") != std::string_view::npos,
                         "a rejected project names project.json");
        return 0;
    }
    RequireWellFormed(runtime->GetProject());
    Platform::Engine& engine = runtime->GetEngine();
    engine.Scenes().CreateEmpty("fuzz");
    engine.Frame(1.0f / 60.0f);
    try {
        engine.Scenes().LoadScene(0);
    } catch (const Platform::SceneLoadError&) {
        // A scene that does not fit the project (a layer it lacks) is the scene's fault, reported so.
    }
    engine.Scenes().SetActive(nullptr);
    return 0;
}
