#include "platform/core/DrawnPoses.h"

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"

#include <cmath>

namespace Platform {

namespace {
float Wrapped(float degrees) {
    degrees = std::fmod(degrees, 360.0f);
    if (degrees > 180.0f) {
        degrees -= 360.0f;
    } else if (degrees <= -180.0f) {
        degrees += 360.0f;
    }
    return degrees;
}

// Bits of a version below the marks: a transform is written far fewer times than this.
constexpr int MarkShift = 40;
} // namespace

DrawnPoses::Pose DrawnPoses::Interpolate(const Pose& from, const Pose& to, float fraction) {
    if (!(fraction > 0)) {
        return from;
    }
    if (fraction >= 1) {
        return to;
    }
    const float turn = Wrapped(to.rotation - from.rotation);
    const Vector3 d = to.position - from.position;
    Pose p;
    p.rotation = from.rotation + turn * fraction;
    if (p.rotation < 0) {
        p.rotation += 360.0f;
    } else if (p.rotation >= 360.0f) {
        p.rotation -= 360.0f;
    }
    if (turn == 0) {
        p.position = from.position + d * fraction;
    } else {
        // The displacement of a turn about a fixed point, at a fraction of the turn: the chord of the
        // whole turn scaled and turned back onto the chord of the part.
        const float half = turn * Mathf::Deg2Rad * 0.5f;
        const float k = std::sin(half * fraction) / std::sin(half);
        const float back = (fraction - 1) * half;
        const float c = std::cos(back);
        const float s = std::sin(back);
        p.position = {from.position.x + k * (c * d.x - s * d.y), from.position.y + k * (s * d.x + c * d.y),
                      from.position.z + d.z * fraction};
    }
    p.scale = from.scale + (to.scale - from.scale) * fraction;
    return p;
}

DrawnPoses::Pose DrawnPoses::PoseOf(const Transform& t) { return {t._localPosition, t._localRotation, t._localScale}; }

void DrawnPoses::Set(Transform& t, const Pose& p) {
    t._localPosition = p.position;
    t._localRotation = p.rotation;
    t._localScale = p.scale;
}

void DrawnPoses::BeginStep() {
    // A step never runs on drawn poses, even under a Shown held across a frame.
    if (_in) {
        PutBack();
    }
    _stepping = true;
    ++_step;
    _firstNewId = _scene._nextId;
}

void DrawnPoses::EndStep() {
    _stepping = false;
    for (size_t i = _records.size(); i-- > 0;) {
        Record& r = _records[i];
        if (r.step == _step) {
            r.to = PoseOf(*r.transform);
            r.shownAt = -1;
        } else {
            // At rest through the whole step: drawn where it stands.
            Remove(i);
        }
    }
    Update();
}

void DrawnPoses::WillMove(Transform& t) {
    if (t._drawnIndex >= 0) {
        Record& r = _records[static_cast<size_t>(t._drawnIndex)];
        if (_in) {
            Set(t, r.to);
            t._version -= _mark;
        } else if (_stepping) {
            if (r.step != _step) {
                r.from = PoseOf(t);
                r.shownAt = -1;
                r.step = _step;
            }
            return;
        }
        Remove(static_cast<size_t>(t._drawnIndex));
        return;
    }
    if (_stepping && t.GetGameObject().Id() < _firstNewId) {
        t._drawnIndex = static_cast<int32_t>(_records.size());
        const Pose now = PoseOf(t);
        _records.push_back({&t, now, now, _step, now, -1});
    }
}

void DrawnPoses::Drop(Transform& t) {
    if (t._drawnIndex < 0) {
        return;
    }
    if (_in) {
        Set(t, _records[static_cast<size_t>(t._drawnIndex)].to);
        t._version -= _mark;
    }
    Remove(static_cast<size_t>(t._drawnIndex));
}

void DrawnPoses::Remove(size_t index) {
    _records[index].transform->_drawnIndex = -1;
    if (index + 1 != _records.size()) {
        _records[index] = _records.back();
        _records[index].transform->_drawnIndex = static_cast<int32_t>(index);
    }
    _records.pop_back();
}

void DrawnPoses::PutIn() {
    _in = true;
    _mark = ++_showings << MarkShift;
    const float fraction = _scene.IsLive() ? _scene.GetClock().stepFraction : 1.0f;
    for (Record& r : _records) {
        if (r.shownAt != fraction) {
            r.shown = Interpolate(r.from, r.to, fraction);
            r.shownAt = fraction;
        }
        Set(*r.transform, r.shown);
        r.transform->_version += _mark;
    }
}

void DrawnPoses::PutBack() {
    _in = false;
    for (Record& r : _records) {
        Set(*r.transform, r.to);
        r.transform->_version -= _mark;
    }
}

void DrawnPoses::Update() {
    const bool in = _shownDepth > 0 && _hiddenDepth == 0 && !_stepping;
    if (in != _in) {
        if (in) {
            PutIn();
        } else {
            PutBack();
        }
    }
}

DrawnPoses::Shown::Shown(DrawnPoses& poses) : _poses(poses) {
    ++_poses._shownDepth;
    _poses.Update();
}

DrawnPoses::Shown::~Shown() {
    --_poses._shownDepth;
    _poses.Update();
}

DrawnPoses::Hidden::Hidden(DrawnPoses& poses) : _poses(poses) {
    ++_poses._hiddenDepth;
    _poses.Update();
}

DrawnPoses::Hidden::~Hidden() {
    --_poses._hiddenDepth;
    _poses.Update();
}

} // namespace Platform
