/*
 * Loads the files given to the lint and gathers what the rules ask about, so that no rule has to
 * parse or build anything itself. Each file goes through path lookup, parsing and building, and
 * only a file that passes them all gets its scene, object list, hairs and borders filled in. A
 * failure leaves those lists empty and its reason in the file's record. When all files are read,
 * the first built scene with usable barbers supplies the measurements for the whole model.
 */
#include "authoring/lint/LintModel.h"

#include "goal/HairsCollection.h"
#include "monster/MonsterView.h"
#include "player/Borders.h"
#include "player/Rotation.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/scene/SceneLoadError.h"

#include <algorithm>
#include <cmath>

namespace fs = std::filesystem;

namespace Quillmere::Authoring {

namespace {

std::optional<BarberReach> BarbersOf(const std::vector<Platform::GameObject*>& objects) {
    for (Platform::GameObject* o : objects) {
        const auto* rotation = o->GetComponent<Rotation>();
        if (rotation == nullptr || rotation->LeftPivot() == nullptr || rotation->RightPivot() == nullptr) {
            continue;
        }
        // Circles are taken from the pivot objects themselves, not from their children. An object
        // whose pivots carry none is passed over and the search goes on.
        std::vector<float> radii;
        for (const Platform::Transform* pivot : {rotation->LeftPivot(), rotation->RightPivot()}) {
            for (const auto* c : pivot->GetGameObject().GetComponents<Platform::CircleCollider2D>()) {
                for (const auto& shape : c->WorldShapes()) {
                    radii.push_back(shape.radius);
                }
            }
        }
        if (radii.empty()) {
            continue;
        }
        // Pivots at (0, 0) and (3, 4) give an arm of 5; depth is ignored. With circles of 0.3 and
        // 0.4 the cut radius is 0.4 and the clear radius 0.3.
        const Platform::Vector3 l = rotation->LeftPivot()->Position();
        const Platform::Vector3 r = rotation->RightPivot()->Position();
        return BarberReach{std::hypot(r.x - l.x, r.y - l.y), *std::max_element(radii.begin(), radii.end()),
                           *std::min_element(radii.begin(), radii.end())};
    }
    return std::nullopt;
}

// The hairs, the collections that list them, the borders and the first view with a landing point.
void Gather(LintFile& f) {
    for (Platform::GameObject* o : f.objects) {
        // Hairs are stored in the order of f.objects, and the reach rule later matches its results
        // to them by index.
        for (Shavable* s : o->GetComponents<Shavable>()) {
            f.hairs.push_back(s);
        }
        if (const auto* c = o->GetComponent<EditorHelper::HairsCollection>()) {
            for (const auto& h : c->Hairs()) {
                if (const Shavable* s = h.Get()) {
                    // A hair listed by several collections keeps the last one met, because each
                    // assignment replaces the one before.
                    f.collected[s] = c;
                }
            }
        }
        if (const auto* b = o->GetComponent<Gameplay::Rules::Borders>()) {
            f.borders.push_back(b);
        }
        if (const auto* v = o->GetComponent<MainMenu::MonsterView>(); v != nullptr && v->LandingPoint() != nullptr && !f.view) {
            f.view = v;
        }
    }
}

// What the MonsterFactories of the file list, as written.
void GatherFactories(LintFile& f) {
    for (const auto& d : f.description->roots) {
        std::vector<const Platform::ObjectDesc*> stack{&d};
        // The stack replaces recursion through the children. The visiting order does not matter,
        // since the results are a flag and a set.
        while (!stack.empty()) {
            const Platform::ObjectDesc* od = stack.back();
            stack.pop_back();
            for (const auto& c : od->components) {
                if (c.type != "MonsterFactory") {
                    continue;
                }
                // Set before the list is read, so a factory that lists no monster still counts as
                // one.
                f.hasFactory = true;
                for (const auto& m : c.settings.value("_monsters", Platform::Json::array())) {
                    if (m.is_object() && m.contains("prefab")) {
                        // Normalised to forward slashes without dot segments, because the factory
                        // rule compares these strings with the files' relative paths:
                        // "prefabs/./monsters/a" becomes "prefabs/monsters/a".
                        f.factoryPrefabs.insert(fs::path(m["prefab"].get<std::string>()).lexically_normal().generic_string());
                    }
                }
            }
            for (const auto& child : od->children) {
                stack.push_back(&child);
            }
        }
    }
}

LintFile ReadLintFile(const ToolFiles& tool, const std::string& given) {
    LintFile f;
    f.given = given;
    f.relative = tool.Relative(given, f.problem);
    if (f.relative.empty()) {
        return f;
    }
    const std::string text = ToolFiles::ReadText(tool.root / f.relative);
    const Platform::SceneFileKind kind = ToolFiles::KindOf(text);
    f.isScene = kind == Platform::SceneFileKind::Scene;
    // Kept in a local until the build succeeds, so that a failed file never has f.scene set.
    auto scene = std::make_unique<Platform::Scene>(f.relative, nullptr, &tool.registry);
    try {
        f.description = Platform::ParseSceneDocument(*tool.assets, f.relative, text, kind);
        f.roots = Platform::BuildScene(*f.description, *scene, *tool.assets);
    } catch (const Platform::SceneLoadError& e) {
        // Parsing may have succeeded before the build threw, so the description has to be dropped
        // again; the rules take its presence as part of Built().
        f.description.reset();
        f.roots.clear();
        f.loadProblems = e.Problems();
        return f;
    }
    f.scene = std::move(scene);
    f.objects = Hierarchy(f.roots);
    // Gather walks f.objects, so the hierarchy has to be listed first.
    Gather(f);
    GatherFactories(f);
    return f;
}

} // namespace

LintModel ReadLintModel(const ToolFiles& tool, const std::vector<std::string>& given) {
    LintModel model;
    model.cutter = tool.project.LayerByName("Cutter");
    for (const auto& file : given) {
        model.files.push_back(ReadLintFile(tool, file));
    }
    // A separate pass after reading, so prefabs given ahead of the scene are still judged by that
    // scene's barbers.
    for (const LintFile& f : model.files) {
        if (f.isScene && f.Built()) {
            model.barbers = BarbersOf(f.objects);
            if (model.barbers) {
                break;
            }
        }
    }
    return model;
}

} // namespace Quillmere::Authoring
