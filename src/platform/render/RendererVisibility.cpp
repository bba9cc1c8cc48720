#include "platform/render/RendererVisibility.h"

#include "platform/cameras/Camera.h"
#include "platform/cameras/CameraSystem.h"
#include "platform/core/ComponentHooks.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Platform {

RendererVisibility::RendererVisibility(Scene& scene) : _scene(scene) {
    if (scene.IsLive()) {
        _camerasMoved = scene.Extension<CameraSystem>().CamerasMoved().Subscribe([this] { Tick(); });
    }
}

RendererVisibility::~RendererVisibility() = default;

bool RendererVisibility::Registered(const Renderer* a, const Renderer* b) {
    return a->_visibilitySerial < b->_visibilitySerial;
}

void RendererVisibility::Add(Renderer& r) {
    r._visibility = this;
    r._visibilitySerial = _nextSerial++;
    r._boundsStale = true;
    _byTransform[&r.GetTransform()].push_back(&r);
    if (r._preparesFrames) {
        _preparers.Add(r);
    }
    // Its first check comes with its OnEnable.
}

void RendererVisibility::Remove(Renderer& r) {
    if (r._visibility != this) {
        return;
    }
    r._visibility = nullptr;
    if (r._preparesFrames) {
        _preparers.Remove(r);
    }
    if (const auto it = _byTransform.find(&r.GetTransform()); it != _byTransform.end()) {
        std::erase(it->second, &r);
        if (it->second.empty()) {
            _byTransform.erase(it);
        }
    }
    if (r._checkedOn) {
        const auto at = std::lower_bound(_on.begin(), _on.end(), &r, Registered);
        if (at != _on.end() && *at == &r) {
            _on.erase(at);
        }
        r._checkedOn = false;
    }
    if (r._checkQueued) {
        r._checkQueued = false;
        // Ahead in the pass going on, or waiting for the next check.
        if (_passing) {
            const auto ahead = std::find(_pass.begin() + static_cast<std::ptrdiff_t>(_passAt), _pass.end(), &r);
            if (ahead != _pass.end()) {
                _pass.erase(ahead);
                return;
            }
        }
        std::erase(_queued, &r);
    }
}

void RendererVisibility::Queue(Renderer& r) {
    if (r._checkQueued || r._visibility != this) {
        return;
    }
    r._checkQueued = true;
    // Still ahead of the pass going on: a check of every renderer would reach it in this pass too.
    // Behind it, or made during it: the next check.
    if (_passing && r._visibilitySerial > _passCursor && r._visibilitySerial < _passLimit) {
        const auto from = _pass.begin() + static_cast<std::ptrdiff_t>(_passAt);
        _pass.insert(std::upper_bound(from, _pass.end(), &r, Registered), &r);
    } else {
        _queued.push_back(&r);
    }
}

void RendererVisibility::TakeMoves() {
    _scene.TakeMovedTransforms(Scene::MovedReader::Visibility, _moved);
    if (_moved.empty() || _byTransform.empty()) {
        return;
    }
    // Everything below a moved transform moved with it.
    for (const Transform* root : _moved) {
        if (root->GetGameObject().IsDestroyed()) {
            continue;
        }
        _walk.push_back(root);
        while (!_walk.empty()) {
            const Transform* t = _walk.back();
            _walk.pop_back();
            if (const auto it = _byTransform.find(t); it != _byTransform.end()) {
                for (Renderer* r : it->second) {
                    r->_boundsStale = true;
                    // One that is off gets its check when it comes on.
                    if (r->_checkedOn) {
                        Queue(*r);
                    }
                }
            }
            for (const Transform* child : t->Children()) {
                _walk.push_back(child);
            }
        }
    }
}

bool RendererVisibility::ReadViews() {
    _scene.Extension<CameraSystem>().EnabledCameras(_cameras);
    _views.clear();
    for (const Camera* c : _cameras) {
        _views.push_back(c->ViewRect());
    }
    const auto same = [](const Bounds2D& a, const Bounds2D& b) { return a.min == b.min && a.max == b.max; };
    const bool changed =
        !_viewsKnown || !std::equal(_views.begin(), _views.end(), _lastViews.begin(), _lastViews.end(), same);
    if (changed) {
        _viewsRecounted = !_viewsKnown || _views.size() != _lastViews.size();
        if (!_viewsRecounted) {
            double farthest = 0;
            for (size_t i = 0; i < _views.size(); ++i) {
                const Bounds2D& a = _views[i];
                const Bounds2D& b = _lastViews[i];
                for (const auto& [x, y] : {std::pair{a.min.x, b.min.x}, {a.min.y, b.min.y}, {a.max.x, b.max.x},
                                          {a.max.y, b.max.y}}) {
                    const double moved = std::abs(static_cast<double>(x) - static_cast<double>(y));
                    // A view gone to NaN or infinity: nothing can be said of any renderer.
                    farthest = std::isfinite(moved) ? std::max(farthest, moved) : HUGE_VAL;
                }
            }
            _travel += farthest;
            _viewsRecounted = !std::isfinite(_travel);
        }
        _lastViews = _views;
        _viewsKnown = true;
    }
    return changed;
}

bool RendererVisibility::Check(Renderer& r) {
    r._checkQueued = false;
    if (!r.IsActiveAndEnabled()) {
        // Forgotten: back on, its next check is a first one again.
        r._seen = Renderer::Seen::Unknown;
        if (r._checkedOn) {
            r._checkedOn = false;
            const auto at = std::lower_bound(_on.begin(), _on.end(), &r, Registered);
            if (at != _on.end() && *at == &r) {
                _on.erase(at);
            }
        }
        return false;
    }
    if (!r._checkedOn) {
        r._checkedOn = true;
        _on.insert(std::upper_bound(_on.begin(), _on.end(), &r, Registered), &r);
    }
    if (r._boundsStale) {
        r._boundsStale = false;
        r._checkedBounds = r.WorldBounds();
    }
    const bool inView = InView(r._checkedBounds);
    Judged(r);
    const Renderer::Seen now = inView ? Renderer::Seen::Visible : Renderer::Seen::Hidden;
    const Renderer::Seen before = r._seen;
    // Set first: the hook may destroy the renderer.
    r._seen = now;
    if (before == Renderer::Seen::Unknown || before == now) {
        return false;
    }
    if (inView) {
        ComponentHooks::BecameVisible(r.GetGameObject());
    } else {
        ComponentHooks::BecameInvisible(r.GetGameObject());
    }
    return true;
}

double RendererVisibility::Slack(const Bounds2D& bounds) const {
    double least = HUGE_VAL;
    for (const Bounds2D& v : _views) {
        // In a view while all four are 0 or more (Bounds2D::Intersects); differences of floats in
        // double keep their sign.
        const double d[4] = {static_cast<double>(bounds.max.x) - v.min.x, static_cast<double>(v.max.x) - bounds.min.x,
                             static_cast<double>(bounds.max.y) - v.min.y, static_cast<double>(v.max.y) - bounds.min.y};
        double inside = HUGE_VAL; // the least an edge must move to leave
        double outside = 0;       // the most a side lacks to come in
        for (const double x : d) {
            inside = std::min(inside, x);
            outside = std::max(outside, -x);
        }
        const double margin = inside >= 0 ? inside : outside;
        if (!(margin > 0)) {
            return 0;
        }
        least = std::min(least, margin);
    }
    return least;
}

namespace {

// A NaN is due at every change of the views, as it is never beyond the travel.
double DueKey(double until) { return std::isnan(until) ? -HUGE_VAL : until; }
bool LaterDue(const auto& a, const auto& b) { return a.until > b.until; }

} // namespace

void RendererVisibility::Judged(Renderer& r) const {
    // Kept a little short of the slack, for the rounding of the running total.
    const double slack = Slack(r._checkedBounds);
    r._sameUntil = slack > 0 ? _travel + slack * (1 - 1e-9) - 1e-9 : _travel;
    _dueHeap.push_back({DueKey(r._sameUntil), r._visibilitySerial});
    std::push_heap(_dueHeap.begin(), _dueHeap.end(), LaterDue<DueAt, DueAt>);
}

void RendererVisibility::TakeDue() {
    _due.clear();
    // Stale entries outnumbering the live ones: built again from what is on.
    if (_dueHeap.size() > 4 * _on.size() + 256) {
        _dueHeap.clear();
        for (const Renderer* r : _on) {
            _dueHeap.push_back({DueKey(r->_sameUntil), r->_visibilitySerial});
        }
        std::make_heap(_dueHeap.begin(), _dueHeap.end(), LaterDue<DueAt, DueAt>);
    }
    while (!_dueHeap.empty() && !(_dueHeap.front().until > _travel)) {
        std::pop_heap(_dueHeap.begin(), _dueHeap.end(), LaterDue<DueAt, DueAt>);
        const DueAt entry = _dueHeap.back();
        _dueHeap.pop_back();
        const auto at = std::lower_bound(_on.begin(), _on.end(), entry.serial,
                                         [](const Renderer* r, uint64_t serial) { return r->_visibilitySerial < serial; });
        if (at != _on.end() && (*at)->_visibilitySerial == entry.serial && DueKey((*at)->_sameUntil) == entry.until) {
            _due.push_back(*at);
        }
    }
    std::sort(_due.begin(), _due.end(), Registered);
    _due.erase(std::unique(_due.begin(), _due.end()), _due.end());
}

bool RendererVisibility::InView(const Bounds2D& bounds) const {
    for (const Bounds2D& v : _views) {
        if (v.Intersects(bounds)) {
            return true;
        }
    }
    return false;
}

void RendererVisibility::Tick() {
    const double gameTime = _scene.GetClock().time;
    _preparers.Each([gameTime](Renderer& r) {
        if (r.IsActiveAndEnabled()) {
            r.PrepareFrame(gameTime);
        }
    });
    // Trails take their sample where they are drawn; what the cameras see is judged on the
    // simulation's poses, since the handlers are game code.
    DrawnPoses::Hidden simulation(_scene.Poses());
    TakeMoves();
    const bool viewsChanged = ReadViews();
    // The pass, in registration order: what was queued and, when the views changed, every renderer on.
    _pass.clear();
    std::sort(_queued.begin(), _queued.end(), Registered);
    if (viewsChanged) {
        if (_viewsRecounted) {
            // Every one on is judged again in this pass.
            _dueHeap.clear();
            _due = _on;
        } else {
            TakeDue();
        }
        _pass.reserve(_due.size() + _queued.size());
        size_t q = 0;
        for (Renderer* r : _due) {
            for (; q < _queued.size() && Registered(_queued[q], r); ++q) {
                _pass.push_back(_queued[q]);
            }
            if (q < _queued.size() && _queued[q] == r) {
                ++q;
            }
            r->_checkQueued = true;
            _pass.push_back(r);
        }
        _pass.insert(_pass.end(), _queued.begin() + static_cast<std::ptrdiff_t>(q), _queued.end());
        _queued.clear();
    } else {
        _pass.swap(_queued);
    }
    _passing = true;
    _passAt = 0;
    _passCursor = 0;
    // Renderers made by a handler during the pass wait for the next check.
    _passLimit = _nextSerial;
    while (_passAt < _pass.size()) {
        Renderer& r = *_pass[_passAt++];
        _passCursor = r._visibilitySerial;
        // Most of a pass after the views moved: on before and still, bounds as they were, and on the
        // same side of every view's edge as before. Nothing to do but agree.
        if (r._checkedOn && !r._boundsStale && r.Enabled() && !r.IsDestroyed() &&
            r.GetGameObject().ActiveInHierarchy() &&
            (InView(r._checkedBounds) ? Renderer::Seen::Visible : Renderer::Seen::Hidden) == r._seen) {
            r._checkQueued = false;
            Judged(r);
            continue;
        }
        if (Check(r)) {
            // A handler may have moved what is checked after it.
            TakeMoves();
        }
    }
    _lastChecked = static_cast<int>(_pass.size());
    _passing = false;
    _pass.clear();
}

} // namespace Platform
