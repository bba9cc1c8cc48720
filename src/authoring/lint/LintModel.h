#pragma once

#include "authoring/tool/ToolFiles.h"
#include "goal/Shavable.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/scene/SceneFile.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Quillmere::EditorHelper {
class HairsCollection;
}
namespace Quillmere::Gameplay::Rules {
class Borders;
}
namespace Quillmere::MainMenu {
class MonsterView;
}

namespace Quillmere::Authoring {

// The barbers as a scene places them: the distance between the pivots and their colliders' radii.
struct BarberReach {
    float arm = 0;
    float cutRadius = 0;   // the larger barber: what may touch a hair
    float clearRadius = 0; // the smaller: what must miss the border
};

// One file given to the lint, read and built once; every rule looks at the same objects.
struct LintFile {
    std::string given;    // as on the command line
    std::string relative; // under the assets folder; empty when the file is not there
    std::string problem;  // why it is not there
    // What the file's own check found (missing art, a factory naming no prefab): nothing was built.
    std::vector<std::string> loadProblems;
    bool isScene = false;

    std::shared_ptr<Platform::SceneDescription> description;
    std::unique_ptr<Platform::Scene> scene;
    std::vector<Platform::GameObject*> roots;
    std::vector<Platform::GameObject*> objects; // in hierarchy order
    std::vector<Shavable*> hairs;
    std::map<const Shavable*, const EditorHelper::HairsCollection*> collected;
    std::vector<const Gameplay::Rules::Borders*> borders;
    const MainMenu::MonsterView* view = nullptr; // the first with a landing point
    bool hasFactory = false;
    std::set<std::string> factoryPrefabs; // what its MonsterFactories list

    bool Built() const { return scene != nullptr && description != nullptr; }
};

struct LintModel {
    std::vector<LintFile> files; // in the order given
    // The barbers of the first given scene that holds them.
    std::optional<BarberReach> barbers;
    // The project's Cutter layer.
    std::optional<int> cutter;
};

// Reads and builds each file once. Only a file's own load problems are caught: they are findings.
LintModel ReadLintModel(const ToolFiles& files, const std::vector<std::string>& given);

} // namespace Quillmere::Authoring
