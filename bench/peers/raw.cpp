// The floor of the peers benchmark: the workload in Box2D alone, with nothing of ours. Hairs and
// border outlines are static sensors, the barbers two dynamic sensor circles set in place before each
// step; layers are Box2D's category bits. A hair is cut when a barber that finds hairs (the pivot)
// begins to touch it, and so are the hairs that fall with it; its body is destroyed after the step. A
// barber that begins to touch a border outline is counted.
//
//   bench_peers_raw --workload FILE --frames N [--step 120|50] [--half]

#include "Workload.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

// Plays a workload on a bare b2World and reports which hairs were cut. The constructor makes
// bodies from the outlines, Run turns the orbiting barber and steps the world, and BeginContact,
// called from inside that step, hands hairs to Cut. Each fixture's user data holds a tag of kind
// and index, which leads from a contact back to _hairs. Cut only marks and queues, Run destroys
// between steps, and Print reads the marks, so it comes last.
enum Category : uint16 { HairBit = 1, BorderBit = 2, CutterBit = 4, EdgeBit = 8 };
enum Kind : uintptr_t { HairKind = 0, BorderKind = 1, BarberKind = 2 };

// The low two bits hold the kind and the rest the index: hair 5 gives 20, barber 1 gives 6, and 20
// >> 2 is 5 again. A kind must stay below 4 to fit.
uintptr_t Tag(Kind kind, size_t index) { return (static_cast<uintptr_t>(index) << 2) | kind; }

class Peer final : public b2ContactListener {
public:
    Peer(const Peers::Workload& w, bool half) : _w(w), _world(b2Vec2(0, 0)) {
        _world.SetContactListener(this);
        for (const Peers::Outline& h : w.hairs) {
            if (half && h.number % 2 != 0) {
                continue;
            }
            // The tag uses the size before the push, which is the index this entry gets. With
            // half, hairs 0, 2 and 4 sit at 0, 1 and 2, so _byNumber has to translate numbers to
            // indices.
            _hairs.push_back({&h, Static(h, Tag(HairKind, _hairs.size()), HairBit, CutterBit | EdgeBit), false});
            _byNumber[h.number] = _hairs.size() - 1;
        }
        // A second pass, since a hair may depend on one further down the list. A dependency that
        // names no hair here, such as -1 or one left out by half, adds no entry.
        for (size_t i = 0; i < _hairs.size(); ++i) {
            auto it = _byNumber.find(_hairs[i].outline->dependency);
            if (it != _byNumber.end()) {
                _dependents.emplace(it->second, i);
            }
        }
        for (const Peers::Outline& b : w.borders) {
            Static(b, Tag(BorderKind, 0), BorderBit, CutterBit | EdgeBit);
        }
        _pivotMask = static_cast<uint16>((w.pivotFindsHairs ? HairBit : 0) | (w.pivotFindsBorders ? BorderBit : 0));
        _orbiterMask = static_cast<uint16>((w.orbiterFindsHairs ? HairBit : 0) | (w.orbiterFindsBorders ? BorderBit : 0));
        _pivot = {w.pivot.x, w.pivot.y};
        _orbiter = {w.orbiter.x, w.orbiter.y};
        _clockwise = w.clockwise;
        _barbers[0] = Barber(_pivot, 0);
        _barbers[1] = Barber(_orbiter, 1);
        // Barber leaves Box2D's default filter on its fixture, so the roles must be set before the
        // first step.
        Layers();
    }

    void Run(int frames, int stepRate) {
        const double step = 1.0 / stepRate;
        const double turn = _w.orbitSpeed * step * M_PI / 180;
        size_t nextSwap = 0;
        for (long f = 0; f < frames; ++f) {
            const long steps = Peers::StepsInFrame(_w, f, stepRate);
            for (long s = 0; s < steps; ++s) {
                const double a = _clockwise ? -turn : turn;
                const double dx = _orbiter[0] - _pivot[0];
                const double dy = _orbiter[1] - _pivot[1];
                // Rotates the offset from the pivot by a. The position is carried in doubles and
                // rounded to float only for the body, so that rounding does not build up along the
                // orbit.
                _orbiter = {_pivot[0] + dx * std::cos(a) - dy * std::sin(a), _pivot[1] + dx * std::sin(a) + dy * std::cos(a)};
                _barbers[1 - _pivotBarber]->SetTransform(b2Vec2(static_cast<float>(_orbiter[0]), static_cast<float>(_orbiter[1])), 0);
                _world.Step(static_cast<float>(step), 8, 3);
                // Box2D locks the world during Step, when BeginContact runs, so the bodies can
                // only go now. The list must then be emptied, or the next step would destroy them
                // twice.
                for (b2Body* body : _doomed) {
                    _world.DestroyBody(body);
                }
                _doomed.clear();
            }
            // Checked after the frame's steps, so a swap at frame 3 acts from frame 4 on, and a
            // frame without steps still swaps. The list must rise strictly: a repeated or earlier
            // number would never equal f and would hold up the later ones.
            if (nextSwap < _w.swaps.size() && _w.swaps[nextSwap] == f) {
                ++nextSwap;
                std::swap(_pivot, _orbiter);
                _pivotBarber = 1 - _pivotBarber;
                _clockwise = !_clockwise;
                Layers();
            }
        }
    }

    void BeginContact(b2Contact* contact) override {
        const uintptr_t a = contact->GetFixtureA()->GetUserData().pointer;
        const uintptr_t b = contact->GetFixtureB()->GetUserData().pointer;
        const uintptr_t other = (a & 3) == BarberKind ? b : a;
        if ((a & 3) != BarberKind && (b & 3) != BarberKind) {
            return;
        }
        if ((other & 3) == HairKind) {
            Cut(other >> 2);
        } else if ((other & 3) == BorderKind) {
            ++touches;
        }
    }

    void Print(int frames, int stepRate) const {
        std::vector<int> cut;
        for (const Hair& h : _hairs) {
            if (h.cut) {
                cut.push_back(h.outline->number);
            }
        }
        std::sort(cut.begin(), cut.end());
        std::printf("peers: raw frames %d step %d cut %zu touches %ld\npeers-cut:", frames, stepRate, cut.size(), touches);
        for (int n : cut) {
            std::printf(" %d", n);
        }
        std::printf("\n");
    }

    long touches = 0;

private:
    struct Hair {
        const Peers::Outline* outline;
        b2Body* body;
        bool cut;
    };

    b2Body* Static(const Peers::Outline& o, uintptr_t tag, uint16 category, uint16 mask) {
        // A default body is static and lies at the origin, so the outline's world coordinates
        // serve as the shape's own.
        b2BodyDef def;
        b2Body* body = _world.CreateBody(&def);
        std::vector<b2Vec2> points;
        for (const Peers::Point& p : o.points) {
            points.emplace_back(p.x, p.y);
        }
        b2PolygonShape shape;
        shape.Set(points.data(), static_cast<int32>(points.size()));
        b2FixtureDef fd;
        fd.shape = &shape;
        fd.isSensor = true;
        fd.filter.categoryBits = category;
        fd.filter.maskBits = mask;
        fd.userData.pointer = tag;
        body->CreateFixture(&fd);
        return body;
    }

    b2Body* Barber(const std::array<double, 2>& at, size_t index) {
        b2BodyDef def;
        // Dynamic because Box2D makes no contact unless one of the bodies is, and the outlines are
        // static.
        def.type = b2_dynamicBody;
        def.position.Set(static_cast<float>(at[0]), static_cast<float>(at[1]));
        // SetTransform does not wake a body, and a sleeping barber would begin no touches with
        // static shapes.
        def.allowSleep = false;
        def.fixedRotation = true;
        b2Body* body = _world.CreateBody(&def);
        b2CircleShape shape;
        shape.m_radius = _w.barberRadius;
        b2FixtureDef fd;
        fd.shape = &shape;
        fd.isSensor = true;
        fd.density = 1;
        fd.userData.pointer = Tag(BarberKind, index);
        body->CreateFixture(&fd);
        return body;
    }

    // The pivot on the cutter layer, the orbiting barber on the edge layer.
    void Layers() {
        for (int i = 0; i < 2; ++i) {
            b2Filter filter;
            const bool pivot = i == _pivotBarber;
            filter.categoryBits = pivot ? CutterBit : EdgeBit;
            filter.maskBits = pivot ? _pivotMask : _orbiterMask;
            _barbers[i]->GetFixtureList()->SetFilterData(filter);
        }
    }

    void Cut(size_t index) {
        Hair& h = _hairs[index];
        if (h.cut) {
            return;
        }
        // Marked before the dependents are visited, so a ring of dependencies ends and a body is
        // queued once, even if several contacts reach it in one step. If 3 hangs on 2 and 2 on 1,
        // cutting 1 queues all three.
        h.cut = true;
        _doomed.push_back(h.body);
        auto [from, to] = _dependents.equal_range(index);
        for (auto it = from; it != to; ++it) {
            Cut(it->second);
        }
    }

    // A reference, and each Hair points into its outlines, so the workload must outlive the Peer
    // unchanged.
    const Peers::Workload& _w;
    b2World _world;
    std::vector<Hair> _hairs;
    std::map<int, size_t> _byNumber;
    std::multimap<size_t, size_t> _dependents;
    std::vector<b2Body*> _doomed;
    std::array<b2Body*, 2> _barbers{};
    std::array<double, 2> _pivot{};
    std::array<double, 2> _orbiter{};
    uint16 _pivotMask = 0;
    uint16 _orbiterMask = 0;
    int _pivotBarber = 0;
    bool _clockwise = true;
};

} // namespace

int main(int argc, char** argv) {
    std::string workload;
    int frames = 0;
    int step = 120;
    bool half = false;
    for (int i = 1; i < argc; ++i) {
        const std::string key = argv[i];
        if (key == "--half") {
            half = true;
        } else if (key == "--workload" && i + 1 < argc) {
            workload = argv[++i];
        } else if (key == "--frames" && i + 1 < argc) {
            frames = std::max(0, std::atoi(argv[++i]));
        } else if (key == "--step" && i + 1 < argc) {
            step = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "bench_peers_raw: unknown option or missing value: %s\n", key.c_str());
            return 2;
        }
    }
    try {
        const Peers::Workload w = Peers::Read(workload);
        Peer peer(w, half);
        peer.Run(frames, step);
        peer.Print(frames, step);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_peers_raw: %s\n", e.what());
        return 1;
    }
    return 0;
}
