// Prefab files as the game uses them: read and checked when a scene names one, its template built
// (inert) on first use, then copied into the running scene and torn down with it.

#include "fuzz/Sandbox.h"
#include "fuzz/World.h"

#include "platform/core/Scene.h"
#include "platform/scene/AssetDatabase.h"
#include "platform/scene/SceneFile.h"
#include "platform/scene/SceneManager.h"

namespace {
constexpr std::string_view PrefabFile = "prefabs/fuzz.json";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Fuzzing::Sandbox& sandbox = Fuzzing::Sandbox::Get();
    sandbox.WriteAsset(PrefabFile, data, size);
    Fuzzing::World world;
    Platform::AssetDatabase& assets = world.Assets();
    try {
        assets.ReadPrefab(PrefabFile);
    } catch (const Platform::SceneLoadError& e) {
        Fuzzing::RequireNamesFile(e, PrefabFile);
        return 0;
    }
    Platform::GameObject& root = assets.PrefabRoot(PrefabFile);
    Fuzzing::Require(!root.GetScene().IsLive(), "a prefab's template never runs");
    Platform::Scene& scene = world.GetEngine().Scenes().CreateEmpty("fuzz");
    scene.Instantiate(root);
    scene.Instantiate(root, Platform::Vector3{1, 2, 0}, 90.0f);
    world.GetEngine().Scenes().SetActive(nullptr);
    return 0;
}
