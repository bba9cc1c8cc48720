#include "authoring/tool/AuthorTool.h"

#include "authoring/layout/LevelLayout.h"

#include "authoring/reach/Reach.h"

#include "authoring/ToolError.h"
#include "authoring/ToolNotes.h"
#include "game/GameComponents.h"
#include "goal/Hairs.h"
#include "goal/HairsCollection.h"
#include "goal/Shavable.h"
#include "monster/MonsterView.h"
#include "player/Borders.h"
#include "player/LooseTrigger.h"
#include "player/Rotation.h"
#include "platform/PlatformComponents.h"
#include "platform/core/Bounds.h"
#include "platform/core/ComponentHooks.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/Collider2D.h"
#include "platform/scene/AssetDatabase.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Project.h"
#include "platform/scene/SceneFile.h"
#include "platform/scene/SceneLoadError.h"
#include "platform/scene/SceneWriter.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <future>
#include <fstream>
#include <map>
#include <numbers>
#include <set>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace Quillmere::Authoring {

std::string Finding::Text() const {
    return file + ": " + (objectPath.empty() ? "" : "object " + objectPath + ": ") + message;
}

std::string FirstDifference(const std::string& before, const std::string& after) {
    std::istringstream a(before);
    std::istringstream b(after);
    std::string la;
    std::string lb;
    for (int line = 1;; ++line) {
        const bool hasA = static_cast<bool>(std::getline(a, la));
        const bool hasB = static_cast<bool>(std::getline(b, lb));
        if (!hasA && !hasB) {
            return "the same text";
        }
        if (hasA != hasB || la != lb) {
            return fmt::format("line {}: was `{}`, becomes `{}`", line, hasA ? la : "(end of file)",
                               hasB ? lb : "(end of file)");
        }
    }
}

struct AuthorTool::State {
    fs::path root;
    Platform::Project project;
    Platform::ComponentRegistry registry;
    std::unique_ptr<Platform::AssetDatabase> assets;

    // The path under assets/ that a command-line file names; empty, with `problem` set, when none.
    std::string Relative(const std::string& file, std::string& problem) const {
        std::error_code ec;
        const fs::path given(file);
        if (fs::exists(given, ec)) {
            const fs::path full = fs::weakly_canonical(given, ec);
            const fs::path base = fs::weakly_canonical(root, ec);
            const fs::path rel = full.lexically_relative(base);
            if (rel.empty() || *rel.begin() == "..") {
                problem = "not inside the assets folder " + root.string();
                return {};
            }
            return rel.generic_string();
        }
        if (fs::exists(root / given, ec)) {
            return given.lexically_normal().generic_string();
        }
        problem = "no such file (here or under " + root.string() + ")";
        return {};
    }

    static std::string ReadText(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream buffer;
        buffer << in.rdbuf();
        return buffer.str();
    }

    // A file is a prefab when its top object holds "root".
    static Platform::SceneFileKind KindOf(const std::string& text) {
        const size_t root = text.find("\"root\"");
        const size_t objects = text.find("\"objects\"");
        return root != std::string::npos && (objects == std::string::npos || root < objects)
                   ? Platform::SceneFileKind::Prefab
                   : Platform::SceneFileKind::Scene;
    }
};

namespace {

void PreOrder(Platform::GameObject& o, std::vector<Platform::GameObject*>& out) {
    out.push_back(&o);
    for (Platform::Transform* child : o.GetTransform().Children()) {
        PreOrder(child->GetGameObject(), out);
    }
}

// The file's objects in hierarchy order: each object, then its children depth first.
std::vector<Platform::GameObject*> Hierarchy(const std::vector<Platform::GameObject*>& roots) {
    std::vector<Platform::GameObject*> out;
    for (Platform::GameObject* r : roots) {
        PreOrder(*r, out);
    }
    return out;
}

// One pass of the settings-edited step over every component, in hierarchy order.
void ValidatePass(const std::vector<Platform::GameObject*>& roots) {
    std::vector<Platform::Ref<Platform::Component>> components;
    for (Platform::GameObject* o : Hierarchy(roots)) {
        for (const auto& c : o->Components()) {
            components.emplace_back(c.get());
        }
    }
    for (const auto& ref : components) {
        // A tool earlier in the pass may have destroyed this one.
        if (Platform::Component* c = ref.Get()) {
            try {
                Platform::ComponentHooks::Validate(*c);
            } catch (const EditorHelper::ToolError&) {
                throw;
            } catch (const std::exception& e) {
                throw EditorHelper::ToolError(c->GetGameObject(), e.what());
            }
        }
    }
}

bool Overlap(const Platform::Bounds2D& a, const Platform::Bounds2D& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

// A box collider's corners in the world, through its object's whole transform.
std::vector<Platform::Vector2> Corners(const Platform::BoxCollider2D& box) {
    const Platform::Vector2 o = box.Offset();
    const Platform::Vector2 h{box.Size().x * 0.5f, box.Size().y * 0.5f};
    std::vector<Platform::Vector2> out;
    for (const Platform::Vector2 c : {Platform::Vector2{-h.x, -h.y}, Platform::Vector2{h.x, -h.y},
                                      Platform::Vector2{h.x, h.y}, Platform::Vector2{-h.x, h.y}}) {
        const Platform::Vector3 w = box.GetTransform().TransformPoint({o.x + c.x, o.y + c.y, 0});
        out.push_back({w.x, w.y});
    }
    return out;
}

// Separating axes: two convex quadrilaterals overlap unless some edge normal parts them.
bool BoxesOverlap(const std::vector<Platform::Vector2>& a, const std::vector<Platform::Vector2>& b) {
    for (const auto* shape : {&a, &b}) {
        for (size_t i = 0; i < shape->size(); ++i) {
            const Platform::Vector2 p = (*shape)[i];
            const Platform::Vector2 q = (*shape)[(i + 1) % shape->size()];
            const Platform::Vector2 axis{q.y - p.y, p.x - q.x};
            float minA = 1e30f, maxA = -1e30f, minB = 1e30f, maxB = -1e30f;
            for (const auto& v : a) {
                const float d = v.x * axis.x + v.y * axis.y;
                minA = std::min(minA, d);
                maxA = std::max(maxA, d);
            }
            for (const auto& v : b) {
                const float d = v.x * axis.x + v.y * axis.y;
                minB = std::min(minB, d);
                maxB = std::max(maxB, d);
            }
            if (maxA <= minB || maxB <= minA) {
                return false;
            }
        }
    }
    return true;
}

// Boxes exactly; other shapes by their world bounding boxes, which may report a near miss.
bool CollidersOverlap(const Platform::Collider2D& a, const Platform::Collider2D& b) {
    const auto* boxA = dynamic_cast<const Platform::BoxCollider2D*>(&a);
    const auto* boxB = dynamic_cast<const Platform::BoxCollider2D*>(&b);
    if (boxA != nullptr && boxB != nullptr) {
        return BoxesOverlap(Corners(*boxA), Corners(*boxB));
    }
    return Overlap(a.WorldBounds(), b.WorldBounds());
}

// The barbers as a scene places them: the distance between the pivots and their colliders' radii.
struct BarberReach {
    float arm = 0;
    float cutRadius = 0;   // the larger barber: what may touch a hair
    float clearRadius = 0; // the smaller: what must miss the border
};

std::optional<BarberReach> BarbersOf(const std::vector<Platform::GameObject*>& objects) {
    for (Platform::GameObject* o : objects) {
        const auto* rotation = o->GetComponent<Rotation>();
        if (rotation == nullptr || rotation->LeftPivot() == nullptr || rotation->RightPivot() == nullptr) {
            continue;
        }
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
        const Platform::Vector3 l = rotation->LeftPivot()->Position();
        const Platform::Vector3 r = rotation->RightPivot()->Position();
        return BarberReach{std::hypot(r.x - l.x, r.y - l.y), *std::max_element(radii.begin(), radii.end()),
                           *std::min_element(radii.begin(), radii.end())};
    }
    return std::nullopt;
}

// A point beyond the ring, within twice an arm of it, where a barber touches no border piece: looked
// for along rays from the ring's middle, every degree, from just past the last point where a barber
// still touches the ring.
std::optional<Platform::Vector2> Unfenced(const std::vector<WorldCollider>& ring, const std::vector<WorldCollider>& all,
                                          const Platform::Bounds2D& box, float arm, float radius) {
    constexpr float kStep = 0.02f;
    constexpr int kRays = 360;
    constexpr float kArmsBeyond = 2; // twice what a barber gets past the ring before a tap: an arm
    auto touches = [&](const std::vector<WorldCollider>& pieces, Platform::Vector2 p) {
        return std::any_of(pieces.begin(), pieces.end(), [&](const WorldCollider& c) { return Distance(p, c) <= radius; });
    };
    const Platform::Vector2 middle{(box.min.x + box.max.x) / 2, (box.min.y + box.max.y) / 2};
    const float farthest = std::hypot(box.max.x - box.min.x, box.max.y - box.min.y) / 2 + radius;
    for (int k = 0; k < kRays; ++k) {
        const float a = 2 * std::numbers::pi_v<float> * static_cast<float>(k) / kRays;
        const Platform::Vector2 dir{std::cos(a), std::sin(a)};
        auto at = [&](float t) { return Platform::Vector2{middle.x + dir.x * t, middle.y + dir.y * t}; };
        float edge = -1;
        for (float t = farthest; t > 0; t -= kStep) {
            if (touches(ring, at(t))) {
                edge = t;
                break;
            }
        }
        if (edge < 0) {
            continue; // a ray that meets no ring: the ring is not closed round the middle, judged elsewhere
        }
        for (float t = edge + kStep; t <= edge + kArmsBeyond * arm; t += kStep) {
            if (!touches(all, at(t))) {
                return at(t);
            }
        }
    }
    return std::nullopt;
}

std::vector<WorldCollider> WorldCollidersOf(const Platform::GameObject& o) {
    std::vector<WorldCollider> out;
    for (const auto* c : o.GetComponents<Platform::Collider2D>()) {
        out.push_back(c->WorldShapes());
    }
    return out;
}

} // namespace

AuthorTool::AuthorTool(fs::path assetsRoot) : _state(std::make_unique<State>()) {
    _state->root = std::move(assetsRoot);
    _state->project = Platform::Project::Load(_state->root);
    Platform::RegisterPlatformComponents(_state->registry);
    RegisterGameComponents(_state->registry);
    _state->assets = std::make_unique<Platform::AssetDatabase>(_state->root, _state->project, _state->registry);
    Platform::RegisterPlatformAssets(*_state->assets);
    RegisterGameAssets(*_state->assets);
}

AuthorTool::~AuthorTool() = default;

Outcome AuthorTool::Apply(const std::string& file) {
    std::string problem;
    const std::string relative = _state->Relative(file, problem);
    if (relative.empty()) {
        Outcome outcome;
        outcome.error = Finding{file, "", problem};
        return outcome;
    }
    if (IsLayoutFile(relative)) {
        Outcome outcome;
        outcome.error = Finding{relative, "", "a level description, not a template: give it to layout"};
        return outcome;
    }
    return ApplyText(relative, State::ReadText(_state->root / relative));
}

Outcome AuthorTool::Fence(const std::string& file) {
    std::string problem;
    const std::string relative = _state->Relative(file, problem);
    Outcome outcome;
    if (relative.empty() || IsLayoutFile(relative)) {
        outcome.error = Finding{file, "", relative.empty() ? problem : "a level description: layout lays its fence"};
        return outcome;
    }
    const std::string text = State::ReadText(_state->root / relative);
    std::string fenced;
    try {
        fenced = FenceTemplate(text, relative);
    } catch (const LayoutError& e) {
        const std::string own = relative + ": ";
        const std::string what = e.what();
        outcome.error = Finding{relative, "", what.rfind(own, 0) == 0 ? what.substr(own.size()) : what};
        return outcome;
    }
    Outcome tooled = ApplyText(relative, fenced);
    tooled.original = text;
    if (tooled.error) {
        tooled.rewritten = text;
    }
    return tooled;
}

Outcome AuthorTool::Layout(const std::string& file) {
    Outcome outcome;
    std::string problem;
    const std::string relative = _state->Relative(file, problem);
    const std::string templ = relative.empty() ? std::string() : TemplateOfDescription(relative);
    if (templ.empty()) {
        outcome.error = Finding{file, "", relative.empty() ? problem : "not a level description (layouts/NAME.json beside the templates)"};
        return outcome;
    }
    std::string laidOut;
    try {
        laidOut = LayOutLevel(_state->root, relative);
    } catch (const LayoutError& e) {
        const std::string own = relative + ": ";
        const std::string what = e.what();
        outcome.error = Finding{relative, "", what.rfind(own, 0) == 0 ? what.substr(own.size()) : what};
        return outcome;
    }
    // The tools finish the layout as they finish a hand-made template.
    Outcome tooled = ApplyText(templ, laidOut);
    std::error_code ec;
    tooled.original = fs::exists(_state->root / templ, ec) ? State::ReadText(_state->root / templ) : std::string();
    if (tooled.error) {
        tooled.rewritten = tooled.original;
    }
    return tooled;
}

Outcome AuthorTool::ApplyText(const std::string& relative, const std::string& text) {
    Outcome outcome;
    outcome.original = text;
    outcome.rewritten = outcome.original;
    // Built apart from the assets' own templates: a prefab's template must keep what the file says.
    Platform::Scene scene(relative, nullptr, &_state->registry);
    try {
        const auto description = Platform::ParseSceneDocument(*_state->assets, relative, outcome.original,
                                                              State::KindOf(outcome.original));
        const auto roots = Platform::BuildScene(*description, scene, *_state->assets);
        const Platform::SceneSnapshot snapshot(*description, roots, *_state->assets);
        // Passes until nothing more changes: a goal above its collection in the file sees the new list
        // at the second pass. Buttons clear at the first, so later passes only restamp and recopy.
        std::string previous = outcome.original;
        for (int pass = 0; pass < 4; ++pass) {
            ValidatePass(roots);
            const std::string now = snapshot.Rewrite(outcome.original);
            if (now == previous) {
                break;
            }
            previous = now;
        }
        outcome.rewritten = previous;
    } catch (const EditorHelper::ToolError& e) {
        outcome.error = Finding{relative, e.ObjectPath(), e.what()};
    } catch (const Platform::SceneLoadError& e) {
        outcome.error = Finding{relative, "", std::string("cannot be built:\n") + e.what()};
    } catch (const std::exception& e) {
        outcome.error = Finding{relative, "", e.what()};
    }
    if (const auto* notes = scene.FindExtension<EditorHelper::ToolNotes>()) {
        for (const auto& n : notes->Notes()) {
            outcome.notes.push_back({relative, n.objectPath, n.message});
        }
    }
    if (outcome.error) {
        outcome.rewritten = outcome.original;
    }
    return outcome;
}

bool AuthorTool::Write(const std::string& relative, const std::string& text) {
    const fs::path target = _state->root / relative;
    const fs::path temporary = target.string() + ".author-tmp";
    bool written = false;
    {
        std::ofstream f(temporary, std::ios::binary | std::ios::trunc);
        f << text;
        written = static_cast<bool>(f.flush());
    }
    std::error_code ec;
    if (written) {
        fs::rename(temporary, target, ec);
        written = !ec;
    }
    if (!written) {
        fs::remove(temporary, ec);
    }
    return written;
}

bool AuthorTool::Report(const std::string& shown, const std::string& relative, const Outcome& o, std::ostream& out,
                        std::ostream& err) {
    for (const auto& n : o.notes) {
        err << n.Text() << "\n";
    }
    if (o.error) {
        err << o.error->Text() << "\n";
        return false;
    }
    if (!o.Changed()) {
        out << shown << ": unchanged\n";
        return true;
    }
    if (!Write(relative, o.rewritten)) {
        err << shown << ": cannot be written\n";
        return false;
    }
    out << shown << ": "
        << (o.original.empty() ? std::string("written") : "written (" + FirstDifference(o.original, o.rewritten) + ")")
        << "\n";
    return true;
}

int AuthorTool::Run(const std::vector<std::string>& files, std::ostream& out, std::ostream& err) {
    int status = 0;
    for (const auto& file : files) {
        std::string problem;
        if (!Report(file, _state->Relative(file, problem), Apply(file), out, err)) {
            status = 1;
        }
    }
    return status;
}

int AuthorTool::FenceCommand(const std::vector<std::string>& files, std::ostream& out, std::ostream& err) {
    int status = 0;
    for (const auto& file : files) {
        std::string problem;
        if (!Report(file, _state->Relative(file, problem), Fence(file), out, err)) {
            status = 1;
        }
    }
    return status;
}

int AuthorTool::LayoutCommand(const std::vector<std::string>& descriptions, std::ostream& out, std::ostream& err) {
    int status = 0;
    for (const auto& file : descriptions) {
        std::string problem;
        const std::string templ = TemplateOfDescription(_state->Relative(file, problem));
        if (!Report(templ, templ, Layout(file), out, err)) {
            status = 1;
        }
    }
    return status;
}

int AuthorTool::Check(const std::vector<std::string>& files, std::ostream& out, std::ostream& err) {
    int status = 0;
    for (const auto& file : files) {
        std::string problem;
        const std::string relative = _state->Relative(file, problem);
        if (!relative.empty() && IsLayoutFile(relative)) {
            // A description is checked through its template, below; the kit through the descriptions.
            if (!TemplateOfDescription(relative).empty()) {
                const Outcome o = Layout(relative);
                if (o.error) {
                    err << o.error->Text() << "\n";
                    status = 1;
                } else if (o.Changed()) {
                    out << TemplateOfDescription(relative) << ": is not what " << relative << " makes, at "
                        << FirstDifference(o.original, o.rewritten) << "\n";
                    status = 1;
                }
            }
            continue;
        }
        const Outcome o = Apply(file);
        if (o.error) {
            err << o.error->Text() << "\n";
            status = 1;
            continue;
        }
        if (o.Changed()) {
            out << file << ": would change at " << FirstDifference(o.original, o.rewritten) << "\n";
            status = 1;
        }
        if (const auto description = DescriptionOfTemplate(_state->root, relative)) {
            const Outcome laid = Layout(*description);
            if (laid.error) {
                err << laid.error->Text() << "\n";
                status = 1;
            } else if (laid.Changed()) {
                out << file << ": is not what " << *description << " makes, at "
                    << FirstDifference(laid.original, laid.rewritten) << "\n";
                status = 1;
            }
        } else if (o.original.find("\"name\": \"" + std::string(kFenceName) + " ") != std::string::npos) {
            // A hand-made template's fence follows its ring: moving a piece means laying the fence again.
            const Outcome fenced = Fence(file);
            if (fenced.error) {
                err << fenced.error->Text() << "\n";
                status = 1;
            } else if (fenced.Changed()) {
                out << file << ": its fence is not what fence lays beyond its ring, at "
                    << FirstDifference(fenced.original, fenced.rewritten) << "\n";
                status = 1;
            }
        }
    }
    return status;
}

std::vector<Finding> AuthorTool::Lint(const std::vector<std::string>& files, std::vector<Finding>* notes) {
    std::vector<Finding> findings;
    // The barbers come from a given scene that holds them; a scene that fails to build is reported below.
    std::optional<BarberReach> barbers;
    for (const auto& file : files) {
        std::string problem;
        const std::string relative = _state->Relative(file, problem);
        if (relative.empty()) {
            continue;
        }
        const std::string text = State::ReadText(_state->root / relative);
        if (State::KindOf(text) != Platform::SceneFileKind::Scene) {
            continue;
        }
        Platform::Scene scene(relative, nullptr, &_state->registry);
        try {
            const auto description = Platform::ParseSceneDocument(*_state->assets, relative, text, State::KindOf(text));
            barbers = BarbersOf(Hierarchy(Platform::BuildScene(*description, scene, *_state->assets)));
        } catch (const std::exception&) {
            continue;
        }
        if (barbers) {
            break;
        }
    }
    bool notedDefaults = false;
    struct PendingReach {
        std::string file;
        std::vector<std::string> hairPaths;
        ReachLevel level;
    };
    std::vector<PendingReach> pending;
    std::set<std::string> monsterPrefabs;      // prefabs/monsters/ files given
    std::set<std::string> namedByFactories;    // what the factories of the given scenes list
    bool sawFactory = false;
    const std::optional<int> cutter = _state->project.LayerByName("Cutter");
    for (const auto& file : files) {
        std::string problem;
        const std::string relative = _state->Relative(file, problem);
        if (relative.empty()) {
            findings.push_back({file, "", problem});
            continue;
        }
        const std::string text = State::ReadText(_state->root / relative);
        std::shared_ptr<Platform::SceneDescription> description;
        Platform::Scene scene(relative, nullptr, &_state->registry);
        std::vector<Platform::GameObject*> roots;
        try {
            description = Platform::ParseSceneDocument(*_state->assets, relative, text, State::KindOf(text));
            roots = Platform::BuildScene(*description, scene, *_state->assets);
        } catch (const Platform::SceneLoadError& e) {
            // Missing art or sounds, a factory naming a prefab that is not there, a cloud clip without
            // its event: the file's own check names each one.
            for (const auto& p : e.Problems()) {
                const std::string own = relative + ": ";
                findings.push_back({relative, "", p.rfind(own, 0) == 0 ? p.substr(own.size()) : p});
            }
            continue;
        }
        if (relative.rfind("prefabs/monsters/", 0) == 0) {
            monsterPrefabs.insert(relative);
        }
        const auto objects = Hierarchy(roots);
        std::vector<Shavable*> allHairs;
        std::map<const Shavable*, const EditorHelper::HairsCollection*> collected;
        std::vector<const Gameplay::Rules::Borders*> borders;
        for (Platform::GameObject* o : objects) {
            for (Shavable* s : o->GetComponents<Shavable>()) {
                allHairs.push_back(s);
            }
            if (const auto* c = o->GetComponent<EditorHelper::HairsCollection>()) {
                for (const auto& h : c->Hairs()) {
                    if (const Shavable* s = h.Get()) {
                        collected[s] = c;
                    }
                }
            }
            if (const auto* b = o->GetComponent<Gameplay::Rules::Borders>()) {
                borders.push_back(b);
            }
        }
        for (const auto& d : description->roots) {
            std::vector<const Platform::ObjectDesc*> stack{&d};
            while (!stack.empty()) {
                const Platform::ObjectDesc* od = stack.back();
                stack.pop_back();
                for (const auto& c : od->components) {
                    if (c.type == "MonsterFactory") {
                        sawFactory = true;
                        for (const auto& m : c.settings.value("_monsters", Platform::Json::array())) {
                            if (m.is_object() && m.contains("prefab")) {
                                namedByFactories.insert(
                                    fs::path(m["prefab"].get<std::string>()).lexically_normal().generic_string());
                            }
                        }
                    }
                }
                for (const auto& child : od->children) {
                    stack.push_back(&child);
                }
            }
        }
        // The goal's lists: empty, a hair twice, an entry that names nothing.
        for (Platform::GameObject* o : objects) {
            const auto* goal = o->GetComponent<Goal::Hairs>();
            if (goal == nullptr) {
                continue;
            }
            if (goal->Shavables().empty()) {
                findings.push_back({relative, o->Path(), "no hairs: the Hairs list is empty"});
            }
            std::set<const Shavable*> seen;
            for (size_t i = 0; i < goal->Shavables().size(); ++i) {
                const Shavable* s = goal->Shavables()[i].Get();
                if (s == nullptr) {
                    findings.push_back({relative, o->Path(), fmt::format("Hairs entry {} names no hair", i + 1)});
                } else if (!seen.insert(s).second) {
                    findings.push_back({relative, o->Path(),
                                        "hair '" + s->GetGameObject().Path() + "' is listed twice in Hairs"});
                }
            }
        }
        if (description->isPrefab && allHairs.empty()) {
            findings.push_back({relative, roots.front()->Path(), "no hairs: the prefab holds no Shavable"});
        }
        // Stacked hairs.
        for (size_t i = 0; i < allHairs.size(); ++i) {
            const Platform::Vector3 p = allHairs[i]->GetTransform().Position();
            for (size_t j = 0; j < i; ++j) {
                const Platform::Vector3 q = allHairs[j]->GetTransform().Position();
                if (&allHairs[j]->GetGameObject() != &allHairs[i]->GetGameObject() && p.x == q.x && p.y == q.y &&
                    p.z == q.z) {
                    findings.push_back({relative, allHairs[i]->GetGameObject().Path(),
                                        "stacked on hair '" + allHairs[j]->GetGameObject().Path() +
                                            "' (the same position)"});
                    break;
                }
            }
        }
        // Cutting layers: a collection's, else the barbers' Cutter layer.
        for (const Shavable* s : allHairs) {
            const auto it = collected.find(s);
            const int32_t wanted = it != collected.end() ? it->second->Layer().value
                                   : cutter                ? static_cast<int32_t>(1u << *cutter)
                                                           : s->Layer().value;
            if (s->Layer().value != wanted) {
                findings.push_back({relative, s->GetGameObject().Path(),
                                    fmt::format("layers not stamped: cutting layer mask {} where {} expects {}",
                                                s->Layer().value,
                                                it != collected.end() ? "its HairsCollection" : "the Cutter layer",
                                                wanted)});
            }
        }
        // Hairs under a border piece or outside the ring, by collider boxes.
        for (const Gameplay::Rules::Borders* b : borders) {
            std::vector<std::pair<const Platform::GameObject*, const Platform::Collider2D*>> pieces;
            std::optional<Platform::Bounds2D> ring;
            std::vector<WorldCollider> ringShapes;
            std::vector<WorldCollider> allShapes;
            for (const auto& piece : b->Pieces()) {
                if (const auto* t = piece.Get()) {
                    const bool fence = t->GetGameObject().Name().rfind(std::string(kFenceName) + " ", 0) == 0;
                    for (const auto* c : t->GetGameObject().GetComponents<Platform::Collider2D>()) {
                        const Platform::Bounds2D box = c->WorldBounds();
                        pieces.emplace_back(&t->GetGameObject(), c);
                        allShapes.push_back(c->WorldShapes());
                        if (fence) {
                            continue;
                        }
                        ringShapes.push_back(c->WorldShapes());
                        if (!ring) {
                            ring = box;
                        } else {
                            Platform::Bounds::Encapsulate(*ring, box.min);
                            Platform::Bounds::Encapsulate(*ring, box.max);
                        }
                    }
                }
            }
            if (!ring) {
                continue;
            }
            if (const auto open = Unfenced(ringShapes, allShapes, *ring, barbers ? barbers->arm : ReachLevel{}.arm,
                                           barbers ? barbers->clearRadius : ReachLevel{}.clearRadius)) {
                findings.push_back({relative, b->GetGameObject().Path(),
                                    fmt::format("the outside of the ring is not fenced: a barber at ({:.2f}, {:.2f}), "
                                                "beyond the ring, touches no border piece",
                                                open->x, open->y)});
            }
            for (const Shavable* s : allHairs) {
                const Platform::Vector3 p = s->GetTransform().Position();
                if (p.x < ring->min.x || p.x > ring->max.x || p.y < ring->min.y || p.y > ring->max.y) {
                    findings.push_back({relative, s->GetGameObject().Path(),
                                        "outside the border ring of '" + b->GetGameObject().Path() + "'"});
                    continue;
                }
                for (const auto* c : s->GetGameObject().GetComponents<Platform::Collider2D>()) {
                    for (const auto& [piece, collider] : pieces) {
                        if (CollidersOverlap(*c, *collider)) {
                            findings.push_back({relative, s->GetGameObject().Path(),
                                                "under border piece '" + piece->Path() + "' (their colliders overlap)"});
                        }
                    }
                }
            }
        }
        // Hairs no barber can reach from the landing point, across every border of the file.
        const MainMenu::MonsterView* view = nullptr;
        for (Platform::GameObject* o : objects) {
            if (const auto* v = o->GetComponent<MainMenu::MonsterView>(); v != nullptr && v->LandingPoint() != nullptr) {
                view = v;
                break;
            }
        }
        if (view != nullptr && !allHairs.empty()) {
            ReachLevel level;
            if (barbers) {
                level.arm = barbers->arm;
                level.cutRadius = barbers->cutRadius;
                level.clearRadius = barbers->clearRadius;
            } else if (!notedDefaults) {
                notedDefaults = true;
                if (notes != nullptr) {
                    notes->push_back({relative, "",
                                      fmt::format("no scene with the barbers given: hairs are checked for an arm of {} and "
                                                  "a barber radius of {}, the shipped barbers'",
                                                  level.arm, level.cutRadius)});
                }
            }
            const Platform::Vector3 landing = view->LandingPoint()->Position();
            level.firstPivot = {landing.x - level.arm * 0.5f, landing.y};
            for (const Gameplay::Rules::Borders* b : borders) {
                for (const auto& piece : b->Pieces()) {
                    if (const auto* t = piece.Get()) {
                        level.pieces.push_back(WorldCollidersOf(t->GetGameObject()));
                    }
                }
            }
            for (const Shavable* s : allHairs) {
                level.hairs.push_back(WorldCollidersOf(s->GetGameObject()));
            }
            PendingReach p{relative, {}, std::move(level)};
            for (const Shavable* s : allHairs) {
                p.hairPaths.push_back(s->GetGameObject().Path());
            }
            pending.push_back(std::move(p));
        }
    }
    // The searches need nothing of the scenes: one level a worker, the findings in file order.
    std::vector<std::vector<bool>> reached(pending.size());
    {
        std::atomic<size_t> next{0};
        const size_t workers = std::min<size_t>(pending.size(), std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
        std::vector<std::future<void>> running;
        for (size_t w = 0; w < workers; ++w) {
            running.push_back(std::async(std::launch::async, [&] {
                for (size_t i = next++; i < pending.size(); i = next++) {
                    reached[i] = ReachableHairs(pending[i].level);
                }
            }));
        }
        for (auto& r : running) {
            r.get();
        }
    }
    for (size_t l = 0; l < pending.size(); ++l) {
        for (size_t i = 0; i < reached[l].size(); ++i) {
            if (!reached[l][i]) {
                findings.push_back({pending[l].file, pending[l].hairPaths[i], "no barber can reach this hair"});
            }
        }
    }
    if (sawFactory) {
        for (const auto& prefab : monsterPrefabs) {
            if (namedByFactories.count(prefab) == 0) {
                findings.push_back({prefab, "", "no MonsterFactory of the given scenes lists this monster"});
            }
        }
    }
    return findings;
}

int AuthorTool::LintCommand(const std::vector<std::string>& files, std::ostream& out, std::ostream& err) {
    std::vector<Finding> notes;
    const auto findings = Lint(files, &notes);
    for (const auto& n : notes) {
        err << n.Text() << "\n";
    }
    for (const auto& f : findings) {
        out << f.Text() << "\n";
    }
    return findings.empty() ? 0 : 1;
}

} // namespace Quillmere::Authoring
