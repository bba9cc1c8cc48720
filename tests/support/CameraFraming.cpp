/*
 * Replays a recorded input file against the game and sums up how the main camera framed the
 * barbers' orbit. The header reader turns the file's leading comment lines into seed, level and
 * window; the player then builds a runtime from them, feeds it the timed taps and steps it frame
 * by frame. After each step the probe compares the camera's view with the one it kept from the
 * frame before and adds to its running figures, so it has to be called once per engine frame,
 * after that frame.
 */
#include "support/CameraFraming.h"

#include "app/InputScript.h"
#include "game/GameComponents.h"
#include "platform/Runtime.h"
#include "platform/cameras/Camera.h"
#include "platform/cameras/CameraSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/input/TimedInputSource.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/SceneManager.h"
#include "player/Rotation.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <regex>
#include <stdexcept>

namespace Testing {

using namespace Platform;

namespace {

bool Inside(const Bounds2D& inner, const Bounds2D& outer) {
    // A hair's breadth of float noise is not a band of the screen's colour.
    constexpr float Slack = 1e-4f;
    return inner.min.x >= outer.min.x - Slack && inner.max.x <= outer.max.x + Slack &&
           inner.min.y >= outer.min.y - Slack && inner.max.y <= outer.max.y + Slack;
}

// Takes the longer side of the scaled sprite, so the result doesn't depend on which axis the
// barber is drawn along; the absolute values keep a mirrored (negative) scale from shrinking it. A
// 2 x 1 sprite at scale (-1.5, 1) gives max(3, 1) / 2 = 1.5. Without a renderer or sprite it is 0,
// and the circle shrinks to the arm alone.
float HalfWidthOf(const Transform& barber) {
    const auto* renderer = barber.GetGameObject().GetComponent<SpriteRenderer>();
    if (renderer == nullptr || renderer->Sprite() == nullptr) {
        return 0;
    }
    const Vector2 size = renderer->Sprite()->WorldSize();
    const Vector3 scale = barber.LossyScale();
    return 0.5f * std::max(std::abs(size.x * scale.x), std::abs(size.y * scale.y));
}

} // namespace

void CameraFraming::AfterFrame(Engine& engine) {
    Scene* scene = engine.ActiveScene();
    const Camera* camera = scene != nullptr ? Camera::Main(*scene) : nullptr;
    const auto orbits = scene != nullptr ? scene->FindComponents<Quillmere::Rotation>() : std::vector<Quillmere::Rotation*>{};
    const Quillmere::Rotation* orbit = orbits.size() == 1 ? orbits.front() : nullptr;
    // Any frame without a main camera, exactly one orbit and a pivot breaks the run: the next play
    // frame is then counted but not measured against a view from before the gap, which would show
    // up as one huge move.
    if (camera == nullptr || orbit == nullptr || !orbit->IsOrbiting() || orbit->CurrentPivot() == nullptr) {
        _lastWasPlay = false;
        return;
    }
    const Bounds2D view = camera->ViewRect();
    // The view's full height fills the screen's height: 960 px over a half height of 5 units is 96
    // px per unit.
    const double pixelsPerUnit = camera->ScreenSize().y / (2.0 * camera->ViewHalfHeight());
    ++_figures.playFrames;
    _figures.playSeconds += engine.GetClock().deltaTime;
    if (_lastWasPlay && _lastScene == scene) {
        // The farthest any corner of the picture went: a slide and a zoom alike.
        const auto corner = [](Vector2 a, Vector2 b) { return std::hypot(a.x - b.x, a.y - b.y); };
        // A slide moves all four corners alike, while a zoom about the centre moves them apart: a
        // 540x960 view going from half height 5 to 5.1 shifts each corner by (0.056, 0.1) units,
        // about 10.8 px at the new scale.
        const double move = std::max({corner(view.min, _lastView.min), corner(view.max, _lastView.max),
                                      corner({view.min.x, view.max.y}, {_lastView.min.x, _lastView.max.y}),
                                      corner({view.max.x, view.min.y}, {_lastView.max.x, _lastView.min.y})}) *
                            pixelsPerUnit;
        _figures.travelPixels += move;
        if (move > _figures.maxMovePixels) {
            _figures.maxMovePixels = move;
            _figures.maxMoveTime = engine.GetClock().time;
        }
    }
    _lastWasPlay = true;
    _lastScene = scene;
    _lastView = view;

    const GameObject* background = scene->Find("Background");
    const auto* set = background != nullptr ? background->GetComponent<SpriteRenderer>() : nullptr;
    // Without a Background sprite neither of the set's counters moves, so zero there can also mean
    // there was no set to measure.
    if (set != nullptr && !Inside(view, set->WorldBounds())) {
        ++_figures.framesPastSet;
    }
    const Transform& pivot = *orbit->CurrentPivot();
    // The bounds start inside out (min at 1e9, max at -1e9), so the first play frame sets both
    // ends.
    _figures.pivots.min = {std::min(_figures.pivots.min.x, pivot.Position().x), std::min(_figures.pivots.min.y, pivot.Position().y)};
    _figures.pivots.max = {std::max(_figures.pivots.max.x, pivot.Position().x), std::max(_figures.pivots.max.y, pivot.Position().y)};
    const Transform* walker = &pivot == orbit->LeftPivot() ? orbit->RightPivot() : orbit->LeftPivot();
    if (walker != nullptr) {
        const Vector2 centre = pivot.Position().XY();
        const Vector2 arm = walker->Position().XY() - centre;
        // With the pivot at (-1, 0), the walker at (1, 0) and a half width of 0.5 the radius is
        // 2.5, and the box runs from (-3.5, -2.5) to (1.5, 2.5). A circle lies in an upright
        // rectangle exactly when its bounding box does, so testing the box is enough.
        const float radius = std::sqrt(arm.x * arm.x + arm.y * arm.y) + HalfWidthOf(*walker);
        const Bounds2D circle{centre - Vector2{radius, radius}, centre + Vector2{radius, radius}};
        if (Inside(circle, view)) {
            ++_figures.framesCircleInside;
        }
        if (set != nullptr && Inside(circle, set->WorldBounds())) {
            ++_figures.framesCircleOnSet;
        }
    }
}

Recording ReadRecordingHeader(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) {
        throw std::runtime_error(file.string() + ": cannot be read");
    }
    Recording r;
    r.file = file;
    const std::regex seed(R"(--seed\s+(\d+))");
    const std::regex level(R"re(\{"Level":\s*(\d+)\})re");
    const std::regex window(R"(\(a (\d+)x(\d+) window\))");
    std::string line;
    // The header ends at the first line that doesn't start with '#', a blank one included. One
    // line may carry several of the settings, and a later match replaces an earlier one.
    while (std::getline(in, line) && line.rfind('#', 0) == 0) {
        std::smatch m;
        if (std::regex_search(line, m, seed)) {
            r.seed = std::stoull(m[1].str());
        }
        if (std::regex_search(line, m, level)) {
            r.level = std::stoi(m[1].str());
        }
        if (std::regex_search(line, m, window)) {
            r.screen = {std::stof(m[1].str()), std::stof(m[2].str())};
        }
    }
    return r;
}

CameraFigures PlayRecording(const std::filesystem::path& assets, const Recording& recording,
                            const std::filesystem::path& data, const std::function<void(Scene&)>& prepare) {
    const Vector2 screen = recording.screen;
    std::filesystem::create_directories(data);
    if (recording.level > 0) {
        // The temporary stream closes at the end of this statement, so the save is complete on
        // disk before the runtime is given the folder.
        std::ofstream(data / "prefs.json") << "{\"Level\": " << recording.level << "}\n";
    }
    auto script = Quillmere::App::LoadInputScript(recording.file, static_cast<int>(screen.x), static_cast<int>(screen.y));
    if (!script) {
        throw std::runtime_error(script.Error());
    }
    // Read before the script is moved into the input source below. An empty script gives 0, so no
    // frame runs and the figures stay at their defaults.
    const double end = script->empty() ? 0.0 : script->back().time + 1.0;
    Runtime::Options ro;
    ro.assetsRoot = assets;
    ro.dataDirectory = data;
    ro.registerComponents = Quillmere::RegisterGameComponents;
    ro.registerAssets = Quillmere::RegisterGameAssets;
    ro.engine.errorPolicy = ErrorPolicy::Log;
    ro.engine.seed = recording.seed;
    ro.coalesceSoonSaves = true;
    Runtime runtime(ro);
    Engine& engine = runtime.GetEngine();
    engine.Scenes().SetWaitForBackgroundReads(true);
    engine.Scenes().LoadScene(0);
    engine.Extension<Input>().MakeSource<TimedInputSource>(engine, screen, std::move(script).Value());
    CameraFraming framing;
    const Scene* prepared = nullptr;
    while (engine.GetClock().time < end) {
        if (Scene* scene = engine.ActiveScene(); scene != nullptr && scene != prepared && prepare) {
            prepare(*scene);
            prepared = scene;
        }
        // The camera system belongs to the scene, so the size is set again before every frame; a
        // scene that has just become active gets it too.
        if (Scene* scene = engine.ActiveScene()) {
            scene->Extension<CameraSystem>().SetScreenSize(screen);
        }
        // Read anew each frame because the game may change its target rate; 60 stands in while
        // none is set.
        const int fps = engine.GetClock().targetFrameRate > 0 ? engine.GetClock().targetFrameRate : 60;
        engine.Frame(1.0f / static_cast<float>(fps));
        framing.AfterFrame(engine);
    }
    return framing.Figures();
}

} // namespace Testing
