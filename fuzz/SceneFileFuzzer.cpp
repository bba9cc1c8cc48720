// Scene files as the game loads them: the input stands in for the first scene of project.json, which
// is read, checked and, when accepted, built live (its objects wake) and then replaced.

#include "fuzz/Sandbox.h"
#include "fuzz/World.h"

#include "platform/core/Scene.h"
#include "platform/scene/SceneFile.h"
#include "platform/scene/SceneManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Fuzzing::Sandbox& sandbox = Fuzzing::Sandbox::Get();
    Fuzzing::World world;
    Platform::Engine& engine = world.GetEngine();
    const std::string file = world.GetProject().scenes.front();
    sandbox.WriteAsset(file, data, size);
    try {
        engine.Scenes().LoadScene(0);
    } catch (const Platform::SceneLoadError& e) {
        Fuzzing::RequireNamesFile(e, file);
        Fuzzing::Require(engine.ActiveScene() == nullptr, "a rejected scene left nothing active");
        return 0;
    }
    Fuzzing::Require(engine.ActiveScene() != nullptr && engine.Scenes().ActiveIndex() == 0,
                     "an accepted scene is the active one");
    // The next level's load tears the scene down the same way.
    engine.Scenes().SetActive(nullptr);
    return 0;
}
