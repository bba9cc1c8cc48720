#include "autoplay/ShavingBot.h"

#include "goal/Hairs.h"
#include "goal/Shavable.h"
#include "platform/cameras/Camera.h"
#include "platform/core/Clock.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/input/InputSource.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/EdgeCollider2D.h"
#include "platform/physics/PolygonCollider2D.h"
#include "player/Borders.h"
#include "player/LooseTrigger.h"
#include "player/Rotation.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace Quillmere::Autoplay {

using Platform::Vector2;
using Platform::Vector3;

namespace {

constexpr float TwoPi = 2 * Platform::Mathf::Pi;
// How deep a landing must reach into a hair's collider to count on cutting it.
constexpr float CutDepth = 0.01f;
// How close the current orbit must pass to a hair's cut point to wait for it rather than re-plan.
constexpr float PassTolerance = 0.03f;
// A stride that lands nearer than this to the spot the pivot just left goes back, not on.
constexpr float BackTrack = 0.2f;
// The cut point is looked for this far around a hair: near enough that a landing a half step off
// it still cuts.
constexpr float CutPointReach[] = {0.03f, 0.06f};

float Wrap(float angle) { return std::remainder(angle, TwoPi); }
Vector2 OnCircle(Vector2 centre, float radius, float angle) {
    return centre + Vector2{std::cos(angle), std::sin(angle)} * radius;
}

float LargerScale(const Platform::Transform& t) {
    const Vector3 s = t.LossyScale();
    return std::max(std::abs(s.x), std::abs(s.y));
}

} // namespace

float ShavingBot::DistanceTo(const Platform::Collider2D& collider, Vector2 point) {
    return ShapeCache::Nearest(collider.WorldShapes(), point);
}

ShavingBot::ShavingBot(Platform::ScriptedInputSource& input, Level level) : ShavingBot(input, level, Settings{}) {}

ShavingBot::ShavingBot(Platform::ScriptedInputSource& input, Level level, Settings settings)
    : _input(input), _level(level), _settings(settings), _random(settings.seed),
      _mistakes(settings.seed ^ 0x9e3779b97f4a7c15ull) {
    _subscriptions += _level.borders.Lost().Subscribe([this] { ++_losses; });
    _subscriptions += _level.hairs.Completed().Subscribe([this] { _completed = true; });
    _uncutAtProgress = RemainingHairs().size();
}

ShavingBot::~ShavingBot() = default;

std::vector<Shavable*> ShavingBot::RemainingHairs() const {
    std::vector<Shavable*> left;
    for (const auto& hair : _level.hairs.Shavables()) {
        if (hair && !hair->IsShaved()) {
            left.push_back(hair.Get());
        }
    }
    return left;
}

std::string ShavingBot::DescribeRemaining() const {
    Look();
    const std::vector<Shavable*> left = RemainingHairs();
    std::string text = fmt::format("{} hairs left", left.size());
    const char* separator = ": ";
    for (const Shavable* hair : left) {
        const Vector2 p = hair->GetTransform().Position().XY();
        text += fmt::format("{}{} at ({:.3f}, {:.3f})", separator, hair->GetGameObject().Name(), p.x, p.y);
        const auto known = _cutPoints.find(hair);
        if (known != _cutPoints.end() && !Safe(known->second)) {
            text += fmt::format(" (no safe landing cuts it: the best is {:.3f} from a border piece)",
                                BorderDistance(known->second));
        }
        separator = ", ";
    }
    return text;
}

Platform::Transform& ShavingBot::Orbiter(Platform::Transform& pivot) const {
    std::vector<Platform::Transform*> barbers;
    if (pivot.Parent() != nullptr) {
        for (Platform::Transform* sibling : pivot.Parent()->Children()) {
            if (sibling != &pivot && sibling->GetGameObject().GetComponent<Platform::CircleCollider2D>() != nullptr) {
                barbers.push_back(sibling);
            }
        }
    }
    if (barbers.size() != 1) {
        throw std::runtime_error(fmt::format("ShavingBot: the pivot {} has {} siblings with a circle collider, not the one "
                                             "orbiting barber",
                                             pivot.GetGameObject().Path(), barbers.size()));
    }
    return *barbers.front();
}

float ShavingBot::RadiusOf(const Platform::Transform& barber) const {
    const auto* circle = barber.GetGameObject().GetComponent<Platform::CircleCollider2D>();
    return circle->Radius() * LargerScale(barber);
}

void ShavingBot::Look() const {
    _pieceShapes.Look();
    _hairShapes.Look();
}

std::optional<ShavingBot::Pose> ShavingBot::Observe() {
    Look();
    if (!_level.rotation.IsOrbiting() || _level.rotation.CurrentPivot() == nullptr) {
        _last.reset();
        return std::nullopt;
    }
    Platform::Transform& pivot = *_level.rotation.CurrentPivot();
    const Platform::Transform& orbiter = Orbiter(pivot);
    const auto* circle = orbiter.GetGameObject().GetComponent<Platform::CircleCollider2D>();
    const Vector2 at = orbiter.TransformPoint({circle->Offset().x, circle->Offset().y, 0}).XY();
    _radius = RadiusOf(orbiter);

    const Platform::Clock& clock = _level.rotation.Time();
    Pose pose{&pivot, pivot.Position().XY(), 0, 0, clock.fixedTime};
    const Vector2 arm = at - pose.centre;
    pose.radius = arm.Magnitude();
    pose.angle = std::atan2(arm.y, arm.x);

    if (_last && _last->pivot != pose.pivot) {
        _cameFrom = _last->centre;
    }
    if (_last) {
        const int steps = static_cast<int>(std::lround((pose.fixedTime - _last->fixedTime) / clock.fixedDeltaTime));
        if (steps > 0 && _last->pivot == pose.pivot) {
            const float turn = Wrap(pose.angle - _last->angle) / static_cast<float>(steps);
            // Seen by the camera a left orbit is clockwise: the angle falls.
            const bool clockwise = _level.rotation.Direction() == Quillmere::Direction::Left;
            if (turn != 0 && (turn < 0) != clockwise) {
                throw std::runtime_error(fmt::format("ShavingBot: the barbers orbit {} while their direction says {}",
                                                     turn < 0 ? "clockwise" : "anticlockwise",
                                                     clockwise ? "Left" : "Right"));
            }
            _turnPerStep = std::abs(turn);
        }
        if (_turnPerStep) {
            const float turned = static_cast<float>(std::max(steps, 0)) * *_turnPerStep;
            _turnSinceProgress += turned;
            _turnSinceTap += turned;
        }
    }
    _last = pose;
    return pose;
}

std::optional<ShavingBot::Landing> ShavingBot::NextLanding(const Pose& pose, float delta) const {
    if (!_turnPerStep) {
        return std::nullopt;
    }
    // The tap is handled in the frame's update, after the physics steps that the frame runs.
    const Platform::Clock& clock = _level.rotation.Time();
    const double frame = std::min(delta, clock.maximumDeltaTime) * clock.timeScale;
    const double steps = (clock.time - clock.fixedTime + frame + 1e-9) / clock.fixedDeltaTime;
    const int k = static_cast<int>(std::floor(steps));
    std::vector<int> counts{k};
    if (steps - k < 1e-6 && k > 0) {
        counts.push_back(k - 1);
    } else if (steps - k > 1 - 1e-6) {
        counts.push_back(k + 1);
    }
    const float turn = (_level.rotation.Direction() == Quillmere::Direction::Left ? -1.0f : 1.0f) * *_turnPerStep;
    Landing landing;
    // Landings come a frame's steps apart: a plan's angle is met within half of that.
    const int perFrame = std::max(1, static_cast<int>(std::ceil(frame / clock.fixedDeltaTime - 1e-6)));
    landing.window = static_cast<float>(perFrame) * *_turnPerStep / 2 + 1e-5f;
    landing.angle = Wrap(pose.angle + static_cast<float>(k) * turn);
    landing.point = OnCircle(pose.centre, pose.radius, landing.angle);
    for (const int n : counts) {
        landing.possible.push_back(OnCircle(pose.centre, pose.radius, pose.angle + static_cast<float>(n) * turn));
    }
    return landing;
}

const std::vector<OutlineGrid::Near>& ShavingBot::PiecesAround(Vector2 point) const {
    if (_piecesLook != _pieceShapes.Looks()) {
        const uint64_t computed = _pieceShapes.Computed();
        bool same = true;
        size_t n = 0;
        const auto& pieces = _level.borders.Pieces();
        for (size_t i = 0; i < pieces.size(); ++i) {
            if (const LooseTrigger* p = pieces[i].Get()) {
                const ShapeCache::Outline* outline = &_pieceShapes.Of(i, *p);
                if (n == _pieceOutlines.size()) {
                    _pieceOutlines.push_back(outline);
                    same = false;
                } else if (_pieceOutlines[n] != outline) {
                    _pieceOutlines[n] = outline;
                    same = false;
                }
                ++n;
            }
        }
        if (n != _pieceOutlines.size()) {
            _pieceOutlines.resize(n);
            same = false;
        }
        // Pieces that moved, came or went since the last look: the grid is laid again, and used from
        // the next look on where they have stood still (a piece that moves every frame is measured
        // without it).
        _piecesStill = same && computed == _pieceShapes.Computed();
        if (!_piecesStill) {
            _pieceGrid.Reset(_pieceOutlines);
        }
        _piecesLook = _pieceShapes.Looks();
    }
    return _piecesStill ? _pieceGrid.Around(point) : _pieceGrid.All();
}

float ShavingBot::BorderDistance(Vector2 point) const { return OutlineGrid::Nearest(PiecesAround(point), point); }

bool ShavingBot::FartherThan(Vector2 point, float limit) const {
    return OutlineGrid::FartherThan(PiecesAround(point), point, limit);
}

bool ShavingBot::Safe(Vector2 point) const { return FartherThan(point, _radius + _settings.clearance); }

bool ShavingBot::Cuts(Vector2 point, const Uncut& hair) const {
    const ShapeCache::Outline& outline = _hairShapes.Of(hair.slot, *hair.hair);
    const float reach = _radius - CutDepth;
    return ShapeCache::Floor(outline, point) < reach && ShapeCache::Nearest(outline, point) < reach;
}

Vector2 ShavingBot::CutPoint(const Uncut& uncut) {
    const Shavable& hair = *uncut.hair;
    if (const auto known = _cutPoints.find(&hair); known != _cutPoints.end()) {
        return known->second;
    }
    // The landing near the hair that keeps farthest from the border pieces.
    const auto* collider = hair.GetGameObject().GetComponent<Platform::Collider2D>();
    if (collider == nullptr) {
        throw std::runtime_error("ShavingBot: " + hair.GetGameObject().Path() + " has no collider");
    }
    const Vector2 centre = collider->WorldBounds().Center();
    Vector2 best = centre;
    float bestClearance = BorderDistance(centre);
    for (const float reach : CutPointReach) {
        for (int i = 0; i < 8; ++i) {
            const Vector2 p = OnCircle(centre, reach, static_cast<float>(i) * TwoPi / 8);
            const float clearance = BorderDistance(p);
            if (clearance > bestClearance && Cuts(p, uncut)) {
                best = p;
                bestClearance = clearance;
            }
        }
    }
    _cutPoints.emplace(&hair, best);
    return best;
}

std::vector<float> ShavingBot::PlanAngles(const Pose& pose, const Uncut& hair) {
    const Vector2 cut = CutPoint(hair);
    if (!Safe(cut)) {
        return {};
    }
    const Vector2 toCut = cut - pose.centre;
    const float distance = toCut.Magnitude();
    const float toward = std::atan2(toCut.y, toCut.x);
    const float r = pose.radius;
    if (distance < 1e-3f) {
        return {};
    }
    // This orbit already passes over the hair: the landing there cuts it.
    if (std::abs(distance - r) < PassTolerance) {
        return {toward};
    }
    std::vector<float> angles;
    if (distance <= 2 * r) {
        // Land where the next orbit passes over the cut point.
        const float spread = std::acos(distance / (2 * r));
        for (const float a : {toward + spread, toward - spread}) {
            const Vector2 stride = OnCircle(pose.centre, r, a);
            // Not back onto the spot just left: from there the orbit was already bound for the hair.
            if (Safe(stride) && !(_cameFrom && (stride - *_cameFrom).Magnitude() < BackTrack)) {
                angles.push_back(Wrap(a));
            }
        }
        return angles;
    }
    // Out of reach: a stride toward it, a little off where straight is unsafe.
    for (const std::vector<float>& offsets : {std::vector<float>{0, 20, -20, 40, -40}, std::vector<float>{60, -60}}) {
        for (const float degrees : offsets) {
            const float a = toward + degrees * Platform::Mathf::Deg2Rad;
            if (Safe(OnCircle(pose.centre, r, a))) {
                angles.push_back(Wrap(a));
            }
        }
        if (!angles.empty()) {
            break;
        }
    }
    return angles;
}

bool ShavingBot::Planned(const Pose& pose, const Landing& landing, const std::vector<Uncut>& uncut) {
    std::vector<float> angles;
    if (_target != nullptr) {
        const auto target = std::find_if(uncut.begin(), uncut.end(), [&](const Uncut& u) { return u.hair == _target; });
        if (target == uncut.end()) {
            _target = nullptr;
        } else {
            angles = PlanAngles(pose, *target);
            if (angles.empty()) {
                _target = nullptr;
            }
        }
    }
    if (_target == nullptr) {
        // The nearest hair that has a safe way from here, kept until it is cut so strides add up.
        // Each hair's distance worked out once, not at every comparison.
        std::vector<std::pair<float, const Uncut*>> byDistance;
        byDistance.reserve(uncut.size());
        for (const Uncut& hair : uncut) {
            byDistance.emplace_back((CutPoint(hair) - pose.centre).Magnitude(), &hair);
        }
        std::stable_sort(byDistance.begin(), byDistance.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& entry : byDistance) {
            angles = PlanAngles(pose, *entry.second);
            if (!angles.empty()) {
                _target = entry.second->hair;
                break;
            }
        }
    }
    return std::any_of(angles.begin(), angles.end(), [&](float a) {
        return std::abs(Wrap(landing.angle - a)) <= landing.window + _settings.aimSlack;
    });
}

bool ShavingBot::Fallback(const Landing& landing) {
    if (_turnSinceProgress < static_cast<float>(_settings.orbitsWithoutProgress) * TwoPi ||
        _turnSinceTap < _fallbackTurn) {
        return false;
    }
    // Wander, but not off the face: stay within two arm lengths of some uncut hair.
    const std::vector<Shavable*> uncut = RemainingHairs();
    const bool nearHairs = std::any_of(uncut.begin(), uncut.end(), [&](const Shavable* h) {
        return (h->GetTransform().Position().XY() - landing.point).Magnitude() <= 2 * _last->radius;
    });
    if (!nearHairs) {
        return false;
    }
    _fallbackTurn = std::uniform_real_distribution<float>(Platform::Mathf::Pi / 3, TwoPi)(_random);
    _target = nullptr;
    return true;
}

void ShavingBot::Tap(Vector2 landing) {
    _closestToBorder = std::min(_closestToBorder, BorderDistance(landing));
    const Vector3 screen = _level.camera.ViewportToScreenPoint({_settings.tapViewport.x, _settings.tapViewport.y, 0});
    _input.Press(screen.XY());
    _input.Release();
    ++_taps;
    _turnSinceTap = 0;
}

bool ShavingBot::Decide(float delta) {
    const std::optional<Pose> pose = Observe();
    if (!pose) {
        return false;
    }
    std::vector<Uncut>& uncut = _uncut;
    uncut.clear();
    const auto& hairs = _level.hairs.Shavables();
    for (size_t i = 0; i < hairs.size(); ++i) {
        Shavable* hair = hairs[i].Get();
        if (hair != nullptr && !hair->IsShaved()) {
            uncut.push_back({hair, i});
        }
    }
    if (uncut.size() < _uncutAtProgress) {
        _uncutAtProgress = uncut.size();
        _turnSinceProgress = 0;
    }
    // What the pivot stands on is cut at the next step: no target.
    std::erase_if(uncut, [&](const Uncut& h) { return Cuts(pose->centre, h); });
    const std::optional<Landing> landing = NextLanding(*pose, delta);
    if (uncut.empty() || !landing) {
        _pendingTap.reset();
        return false;
    }
    // A tap decided earlier, late by the player's reaction: it lands wherever the orbit now is.
    if (_pendingTap) {
        if (--*_pendingTap > 0) {
            return false;
        }
        _pendingTap.reset();
        Tap(landing->point);
        return true;
    }
    const bool cuts =
        std::any_of(uncut.begin(), uncut.end(), [&](const Uncut& h) { return Cuts(landing->point, h); });
    if (!std::all_of(landing->possible.begin(), landing->possible.end(), [&](Vector2 p) { return Safe(p); })) {
        // A casual player goes for a hair near the edge now and then.
        const bool chance = cuts && !_riskSeen && _settings.riskyTapChance > 0;
        _riskSeen = cuts;
        if (chance && std::uniform_real_distribution<float>(0, 1)(_mistakes) < _settings.riskyTapChance) {
            ++_riskyTaps;
            Tap(landing->point);
            return true;
        }
        return false;
    }
    _riskSeen = false;
    int* kind = nullptr;
    if (cuts) {
        kind = &_cuttingTaps;
    } else if (Planned(*pose, *landing, uncut)) {
        kind = &_plannedTaps;
    } else if (Fallback(*landing)) {
        kind = &_fallbackTaps;
    } else {
        return false;
    }
    ++*kind;
    if (_settings.reactionSeconds > 0) {
        const float late = std::uniform_real_distribution<float>(0, _settings.reactionSeconds)(_mistakes);
        const int frames = static_cast<int>(std::lround(late / delta));
        if (frames > 0) {
            _pendingTap = frames;
            return false;
        }
    }
    Tap(landing->point);
    return true;
}

bool ShavingBot::DecideToLose(float delta) {
    const std::optional<Pose> pose = Observe();
    if (!pose) {
        return false;
    }
    const std::optional<Landing> landing = NextLanding(*pose, delta);
    // Well onto a piece, not grazing it, whichever step count the frame gives.
    if (!landing || !std::all_of(landing->possible.begin(), landing->possible.end(),
                                 [&](Vector2 p) { return BorderDistance(p) < _radius * 0.5f; })) {
        return false;
    }
    Tap(landing->point);
    return true;
}

ShavingBot::Outcome ShavingBot::Shave(const Frame& frame, float delta) {
    const Platform::Clock& clock = _level.rotation.Time();
    const double start = clock.time;
    const int tapsBefore = _taps;
    const int lossesBefore = _losses;
    const int cuttingBefore = _cuttingTaps;
    const int plannedBefore = _plannedTaps;
    const int fallbackBefore = _fallbackTaps;
    const int riskyBefore = _riskyTaps;
    Outcome outcome;
    while (outcome.frames < _settings.frameBudget && !_completed && _losses == lossesBefore) {
        Decide(delta);
        frame(delta);
        ++outcome.frames;
    }
    outcome.taps = _taps - tapsBefore;
    outcome.cuttingTaps = _cuttingTaps - cuttingBefore;
    outcome.plannedTaps = _plannedTaps - plannedBefore;
    outcome.fallbackTaps = _fallbackTaps - fallbackBefore;
    outcome.riskyTaps = _riskyTaps - riskyBefore;
    outcome.closestToBorder = _closestToBorder;
    outcome.seconds = clock.time - start;
    if (_losses != lossesBefore) {
        outcome.failure = fmt::format("lost at tap {} after {:.2f} s; {}", outcome.taps, outcome.seconds, DescribeRemaining());
    } else if (!_completed) {
        outcome.failure = fmt::format("the goal did not complete in {} frames ({:.2f} s, {} taps); {}", outcome.frames,
                                      outcome.seconds, outcome.taps, DescribeRemaining());
    }
    outcome.succeeded = outcome.failure.empty();
    return outcome;
}

ShavingBot::Outcome ShavingBot::Lose(const Frame& frame, float delta) {
    const Platform::Clock& clock = _level.rotation.Time();
    const double start = clock.time;
    const int tapsBefore = _taps;
    const int lossesBefore = _losses;
    Outcome outcome;
    while (outcome.frames < _settings.frameBudget && _losses == lossesBefore) {
        const bool tapped = DecideToLose(delta);
        frame(delta);
        ++outcome.frames;
        if (tapped && _losses == lossesBefore) {
            outcome.failure = fmt::format("tapped onto a border piece at {:.2f} s and no loss came", clock.time - start);
            break;
        }
    }
    outcome.taps = _taps - tapsBefore;
    outcome.seconds = clock.time - start;
    if (outcome.failure.empty() && _losses == lossesBefore) {
        outcome.failure = fmt::format("no landing on a border piece in {} frames ({:.2f} s)", outcome.frames, outcome.seconds);
    }
    outcome.succeeded = outcome.failure.empty();
    return outcome;
}

} // namespace Quillmere::Autoplay
