#pragma once

#include "autoplay/ShapeCache.h"
#include "platform/core/Event.h"
#include "platform/core/Math.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace Platform {
class Camera;
class Collider2D;
class ScriptedInputSource;
class Transform;
} // namespace Platform
namespace Quillmere {
class Rotation;
namespace Goal {
class Hairs;
}
namespace Gameplay::Rules {
class Borders;
}
} // namespace Quillmere
class Shavable;

namespace Quillmere::Autoplay {

// Plays a Hairs goal the way a player would: it only looks at the scene and taps. Each frame it
// reads the pivot, the orbiting barber, the uncut hairs and the border pieces' colliders, works out
// where the orbiting barber will stand when the next frame's tap is handled (after that frame's
// physics steps), and taps when that landing is safe and worth it. A tap is a press and a release
// at one viewport point of the main camera, queued on the input source for the next frame.
//
// Never taps a landing that comes within the barber's collider radius plus `clearance` of a border
// piece. Steers by committing to the nearest uncut hair it has a safe plan for, aiming at the hair's
// cut point (the spot that still cuts it and keeps farthest from the pieces): when that is within
// two arm lengths it lands where the next orbit passes over it (never back onto the spot the pivot
// just left), otherwise it strides straight toward it (or up to 60 degrees off, where straight is
// unsafe). Any safe landing that cuts an uncut hair is taken at once. After `orbitsWithoutProgress`
// orbits with no hair cut it takes safe taps at random (seeded), near the hairs, until one is cut.
//
// Its Settings can give it a casual player's mistakes (late taps, taps near a border, looser aim),
// drawn from a generator of their own; with none it plays as described.
//
// The barbers are the rotation's current pivot and its one sibling with a circle collider. The bot
// keeps references to what it is given: they must outlive it.
class ShavingBot {
public:
    struct Level {
        Quillmere::Goal::Hairs& hairs;
        Quillmere::Gameplay::Rules::Borders& borders;
        Quillmere::Rotation& rotation;
        // The main camera: the tap point is converted with it.
        const Platform::Camera& camera;
    };
    struct Settings {
        // Beyond the barber's collider radius, how far a landing stays from every border piece.
        float clearance = 0.04f;
        // Full turns of the orbit, taps or not, with no hair cut before the bot wanders.
        int orbitsWithoutProgress = 2;
        // Frames that Shave and Lose may play before they give up.
        int frameBudget = 60 * 300;
        uint64_t seed = 1;
        Platform::Vector2 tapViewport{0.5f, 0.2f};

        // A casual player's mistakes; all zero, the bot plays its best. They draw from a generator of
        // their own (seeded from `seed`), so the best play stays the same whatever they are set to.
        // Game seconds between deciding to tap and the tap, drawn evenly from 0 to this for each tap:
        // the orbit goes on meanwhile, and the tap lands wherever the barber then is.
        float reactionSeconds = 0;
        // The chance to tap anyway when a landing would cut a hair but comes too near a border piece,
        // once for each stretch of frames where that holds.
        float riskyTapChance = 0;
        // Radians a tap may come off the angle its plan aims at, on either side.
        float aimSlack = 0;
    };
    struct Outcome {
        bool succeeded = false;
        int taps = 0;
        // Of the taps: landings that cut a hair, strides of a plan, and the fallback's wandering.
        int cuttingTaps = 0;
        int plannedTaps = 0;
        int fallbackTaps = 0;
        // Of the taps: the mistakes' risky ones, onto landings near a border piece.
        int riskyTaps = 0;
        // The nearest any landing the bot has tapped came to a border piece, from the barber's centre.
        float closestToBorder = 0;
        int frames = 0;
        double seconds = 0;
        // Empty on success: otherwise why, with the hairs left by name and position.
        std::string failure;
    };

    ShavingBot(Platform::ScriptedInputSource& input, Level level);
    ShavingBot(Platform::ScriptedInputSource& input, Level level, Settings settings);
    ~ShavingBot();
    ShavingBot(const ShavingBot&) = delete;
    ShavingBot& operator=(const ShavingBot&) = delete;

    // One frame's decision, made between frames: whether to tap in the coming frame of `delta`
    // seconds. Queues the press and the release when it does. Nothing while the barbers do not orbit.
    bool Decide(float delta);
    // The losing move: taps only when the coming frame's landing puts the barber well onto a piece.
    bool DecideToLose(float delta);

    // Runs one frame of `delta` seconds of the game the bot plays (a test world's step, the runner's frame).
    using Frame = std::function<void(float delta)>;
    static constexpr float DefaultDelta = 1.0f / 60.0f;
    // Decides and runs frames until the goal completes; fails on a loss or when the budget is spent.
    Outcome Shave(const Frame& frame, float delta = DefaultDelta);
    // Decides to lose and runs frames until Lost is raised; fails when the budget is spent.
    Outcome Lose(const Frame& frame, float delta = DefaultDelta);

    int Taps() const { return _taps; }
    int CuttingTaps() const { return _cuttingTaps; }
    int PlannedTaps() const { return _plannedTaps; }
    int FallbackTaps() const { return _fallbackTaps; }
    int RiskyTaps() const { return _riskyTaps; }
    float ClosestToBorder() const { return _closestToBorder; }
    // The barber's collider radius, as last seen.
    float BarberRadius() const { return _radius; }
    int Losses() const { return _losses; }
    bool Completed() const { return _completed; }
    std::vector<Shavable*> RemainingHairs() const;
    // "2 hairs left: Hair 7 at (0.120, -1.400), Hair 9 at ... (no safe landing cuts it: ...)"
    std::string DescribeRemaining() const;

    // The world-space outline of a collider as its transform places it now, and the distance from a
    // point to it (0 inside), by the collider's own world shapes.
    static float DistanceTo(const Platform::Collider2D& collider, Platform::Vector2 point);

private:
    struct Pose {
        Platform::Transform* pivot = nullptr;
        Platform::Vector2 centre;
        float radius = 0;
        float angle = 0;
        double fixedTime = 0;
    };
    struct Landing {
        Platform::Vector2 point;
        // Every landing the next frame may give: one, or two when its time sits on a step boundary.
        std::vector<Platform::Vector2> possible;
        float angle = 0;
        // Half the turn between this frame's landing and the next one's, or half a step.
        float window = 0;
    };

    // An uncut hair and its place in the goal's list, where its outline is kept.
    struct Uncut {
        Shavable* hair = nullptr;
        size_t slot = 0;
    };

    // The scene may have moved since the last decision.
    void Look() const;
    Platform::Transform& Orbiter(Platform::Transform& pivot) const;
    std::optional<Pose> Observe();
    std::optional<Landing> NextLanding(const Pose& pose, float delta) const;
    float RadiusOf(const Platform::Transform& barber) const;
    // The border pieces' outlines as they stand at this look, in the order to ask them about `point`.
    const std::vector<OutlineGrid::Near>& PiecesAround(Platform::Vector2 point) const;
    // The nearest any border piece comes to `point`.
    float BorderDistance(Platform::Vector2 point) const;
    // BorderDistance(point) > limit, without measuring the pieces whose boxes are farther.
    bool FartherThan(Platform::Vector2 point, float limit) const;
    bool Safe(Platform::Vector2 point) const;
    bool Cuts(Platform::Vector2 point, const Uncut& hair) const;
    Platform::Vector2 CutPoint(const Uncut& hair);
    std::vector<float> PlanAngles(const Pose& pose, const Uncut& hair);
    bool Planned(const Pose& pose, const Landing& landing, const std::vector<Uncut>& uncut);
    bool Fallback(const Landing& landing);
    void Tap(Platform::Vector2 landing);

    Platform::ScriptedInputSource& _input;
    Level _level;
    // The pieces' and the hairs' outlines, asked for many times a frame and mostly standing still, by
    // their places in the borders' and the goal's lists.
    mutable ShapeCache _pieceShapes;
    mutable ShapeCache _hairShapes;
    mutable std::vector<const ShapeCache::Outline*> _pieceOutlines;
    mutable OutlineGrid _pieceGrid;
    mutable uint64_t _piecesLook = 0;
    // Whether the pieces stood as they were at the look before.
    mutable bool _piecesStill = false;
    Settings _settings;
    std::mt19937_64 _random;
    std::mt19937_64 _mistakes;
    // Frames left before a decided tap is made (reaction); none while no tap waits.
    std::optional<int> _pendingTap;
    // Whether the last frame's landing was already a risky one the bot had its chance at.
    bool _riskSeen = false;
    float _radius = 0;

    std::optional<Pose> _last;
    // The measured turn per physics step, in radians, unsigned.
    std::optional<float> _turnPerStep;
    // Where the pivot stood before the last reversal.
    std::optional<Platform::Vector2> _cameFrom;
    Shavable* _target = nullptr;
    // The frame's uncut hairs, kept to spare an allocation a frame.
    std::vector<Uncut> _uncut;
    std::map<const Shavable*, Platform::Vector2> _cutPoints;
    size_t _uncutAtProgress = 0;
    float _turnSinceProgress = 0;
    float _turnSinceTap = 0;
    float _fallbackTurn = 0;

    int _taps = 0;
    int _cuttingTaps = 0;
    int _plannedTaps = 0;
    int _fallbackTaps = 0;
    int _riskyTaps = 0;
    float _closestToBorder = std::numeric_limits<float>::max();
    int _losses = 0;
    bool _completed = false;
    Platform::SubscriptionBag _subscriptions;
};

} // namespace Quillmere::Autoplay
