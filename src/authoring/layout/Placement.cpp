#include "authoring/layout/Placement.h"

#include "authoring/layout/HairGrid.h"
#include "authoring/layout/LevelLayout.h"
#include "authoring/layout/Twister.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <optional>
#include <set>

namespace Quillmere::Authoring::LayoutParts {

namespace {

// Insects stand this far further in than the hairs (picture pixels) and this far from a spur (world).
constexpr double kInsectRoom = 30;
constexpr double kInsectClearOfSpurs = 0.5;
// On a circle this wide round the face's middle, each at a jittered share of the way round.
constexpr double kInsectCircle = 260;
constexpr double kInsectJitterFrom = 0.2;
constexpr double kInsectJitterTo = 0.8;
constexpr double kInsectCollider = 0.56;
constexpr double kInsectTurn = 20; // degrees either way
// Hairs lean out from the middle of the face, a degree every kLeanPixels, at most kMostLean, jittered.
constexpr double kLeanPixels = 12;
constexpr double kMostLean = 28;
constexpr double kLeanJitter = 6;
// A spur's tuft: the hairs within kTuftReach of its pieces (world), at most kMostInTuft of them, hung
// on the free hair nearest kTuftRootDistance picture pixels from their middle.
constexpr double kTuftReach = 0.55;
constexpr size_t kMostInTuft = 6;
constexpr double kTuftRootDistance = 110;
// A random tuft: a free hair and its nearest free neighbours, this many counting itself.
constexpr size_t kRandomTuftSize = 5;

std::set<size_t> PickInsects(Twister& rng, const std::string& file, const Description& d, const HairGrid& grid,
                             const std::vector<P>& spots) {
    // Insects well inside the ring and away from the spurs, spread round the face.
    auto roomy = [&](P q) {
        return grid.EdgeDistance(q) > grid.Margin() + kInsectRoom && grid.SpurDistance(q) > kInsectClearOfSpurs;
    };
    std::set<size_t> insects;
    for (int k = 0; k < d.insects; ++k) {
        const double a = 2 * std::numbers::pi * (k + rng.Uniform(kInsectJitterFrom, kInsectJitterTo)) / d.insects;
        const P aim{kFaceMiddle.x + kInsectCircle * std::cos(a), kFaceMiddle.y + kInsectCircle * std::sin(a)};
        std::optional<size_t> best;
        for (size_t n = 0; n < spots.size(); ++n) {
            if (roomy(spots[n]) && insects.count(n) == 0 && (!best || Dist(spots[n], aim) < Dist(spots[*best], aim))) {
                best = n;
            }
        }
        if (!best) {
            throw LayoutError(fmt::format("{}: 'insects': room for {} insects well inside the ring, not {}", file, k, d.insects));
        }
        insects.insert(*best);
    }
    return insects;
}

// Tufts: first the hairs tucked beside each spur, hung on a hair out in the open face; then a few at
// random. A hair hangs on one root at most, and roots hang on nothing.
class Tufts {
public:
    Tufts(const std::vector<P>& spots, const std::set<size_t>& insects) : _spots(spots), _taken(insects) {}

    void BesideSpurs(const std::vector<std::vector<Piece>>& walls, const Frame& frame, int tufts) {
        for (size_t w = 0; w < walls.size() && w < static_cast<size_t>(tufts); ++w) {
            std::vector<size_t> near;
            for (size_t n = 0; n < _spots.size(); ++n) {
                if (_taken.count(n) == 0 && DistanceToPieces(walls[w], frame(_spots[n])) < kTuftReach) {
                    near.push_back(n);
                }
            }
            if (near.empty()) {
                continue;
            }
            if (const auto rootHair = RootFor(near)) {
                near.resize(std::min<size_t>(near.size(), kMostInTuft));
                Tie(*rootHair, near);
            }
        }
    }

    void AtRandom(Twister& rng, const std::string& file, int tufts) {
        while (_roots.size() < static_cast<size_t>(tufts)) {
            std::vector<size_t> free;
            for (size_t n = 0; n < _spots.size(); ++n) {
                if (_taken.count(n) == 0) {
                    free.push_back(n);
                }
            }
            if (free.size() < 2) {
                throw LayoutError(fmt::format("{}: 'tufts': hairs enough for {} tufts, not {}", file, _roots.size(), tufts));
            }
            const size_t rootHair = free[rng.Below(free.size())];
            std::stable_sort(free.begin(), free.end(), [&](size_t a, size_t b) {
                return Dist(_spots[a], _spots[rootHair]) < Dist(_spots[b], _spots[rootHair]);
            });
            Tie(rootHair, std::vector<size_t>(free.begin() + 1,
                                              free.begin() + static_cast<long>(std::min<size_t>(free.size(), kRandomTuftSize))));
        }
    }

    // Each hair that hangs on a root, by index.
    const std::map<size_t, size_t>& Depends() const { return _depends; }

private:
    void Tie(size_t rootHair, const std::vector<size_t>& members) {
        _taken.insert(rootHair);
        for (size_t n : members) {
            if (_taken.insert(n).second) {
                _depends[n] = rootHair;
                _roots.insert(rootHair);
            }
        }
    }

    // The free hair, not of the tuft, nearest kTuftRootDistance from the tuft's middle.
    std::optional<size_t> RootFor(const std::vector<size_t>& near) const {
        P centre;
        for (size_t n : near) {
            centre.x += _spots[n].x;
        }
        for (size_t n : near) {
            centre.y += _spots[n].y;
        }
        centre = {centre.x / static_cast<double>(near.size()), centre.y / static_cast<double>(near.size())};
        std::optional<size_t> rootHair;
        for (size_t n = 0; n < _spots.size(); ++n) {
            if (_taken.count(n) != 0 || std::find(near.begin(), near.end(), n) != near.end()) {
                continue;
            }
            if (!rootHair || std::abs(Dist(_spots[n], centre) - kTuftRootDistance) <
                                 std::abs(Dist(_spots[*rootHair], centre) - kTuftRootDistance)) {
                rootHair = n;
            }
        }
        return rootHair;
    }

    const std::vector<P>& _spots;
    std::set<size_t> _taken;
    std::set<size_t> _roots;
    std::map<size_t, size_t> _depends;
};

Json HairObject(Twister& rng, const Kit& kit, const Description& d, const Frame& frame, P spot, size_t n, bool insect,
                const std::map<size_t, size_t>& depends) {
    const double lean =
        std::max(-kMostLean, std::min(kMostLean, (spot.x - kPictureCentre) / kLeanPixels)) + rng.Uniform(-kLeanJitter, kLeanJitter);
    double rotation = -lean;
    std::string sprite;
    Json collider;
    double scale = kHairScale;
    if (insect) {
        rotation = rng.Uniform(-kInsectTurn, kInsectTurn);
        sprite = kit.insects[0].get<std::string>();
        collider = Json::array({kInsectCollider, kInsectCollider});
        scale = kInsectScale;
    } else {
        const HairKind& kind = kit.kinds[rng.Weighted(d.weights)];
        sprite = kind.sprite;
        collider = kind.collider;
    }
    Json shavable{{"type", insect ? "RewardedShavable" : "Shavable"}, {"_layer", Json::array({"Cutter"})}};
    if (depends.count(n) != 0) {
        shavable["_dependency"] = fmt::format("{}/Hairs/Hair {}", d.root, depends.at(n));
    }
    Json components = Json::array({Json{{"type", "SpriteRenderer"}, {"_sprite", sprite}},
                                   Json{{"type", "Rigidbody2D"}, {"_bodyType", "Dynamic"}},
                                   Json{{"type", "BoxCollider2D"}, {"_size", collider}}, shavable});
    if (insect) {
        components.push_back(Json{{"type", "RandomRewardedShaveableSprite"},
                                  {"_sprites", kit.insects},
                                  {"_sprite", fmt::format("{}/Hairs/Hair {}", d.root, n)}});
    }
    return Json{{"name", fmt::format("Hair {}", n)},
                {"rotation", Round(rotation, 1)},
                {"scale", Json::array({scale, scale, 1})},
                {"layer", "Hair"},
                {"position", Json::array({R3(frame(spot).x), R3(frame(spot).y)})},
                {"components", std::move(components)}};
}

std::vector<std::pair<P, P>> SpurLines(const std::vector<std::vector<Piece>>& walls) {
    std::vector<std::pair<P, P>> out;
    for (const auto& wall : walls) {
        const double a = Radians(wall.front().rotation);
        const P n{std::cos(a), std::sin(a)};
        const P p0 = wall.front().position;
        const P p1 = wall.back().position;
        // From the outline through the pieces' middles to the tip.
        out.push_back({{p0.x - n.x * kSpurStep * kSpurFirstStep, p0.y - n.y * kSpurStep * kSpurFirstStep},
                       {p1.x + n.x * kPieceWidth / 2, p1.y + n.y * kPieceWidth / 2}});
    }
    return out;
}

} // namespace

Layout LayOut(const std::string& file, const Kit& kit, const Description& d, const std::vector<P>& outline) {
    Twister rng(d.seed);
    const Character& c = kit.characters.at(d.character);
    const Frame frame = c.FaceFrame();
    Layout out;
    out.pieces = Ring(outline, frame, kRingPieces, kRingOutward);
    std::vector<std::vector<Piece>> walls;
    std::vector<Piece> spurPieces;
    for (const auto& s : d.spurs) {
        walls.push_back(MakeSpur(outline, frame, s, out.pieces.size() + spurPieces.size()));
        spurPieces.insert(spurPieces.end(), walls.back().begin(), walls.back().end());
    }
    out.pieces.insert(out.pieces.end(), spurPieces.begin(), spurPieces.end());

    const HairGrid grid(c, d, outline, spurPieces);
    const std::vector<P> spots = grid.Spots(rng);
    if (spots.size() < kFewestHairs || spots.size() > kMostHairs) {
        throw LayoutError(fmt::format("{}: 'gap', 'zones': {} hairs grow, a level wants {} to {}", file, spots.size(),
                                      kFewestHairs, kMostHairs));
    }
    const std::set<size_t> insects = PickInsects(rng, file, d, grid, spots);
    Tufts tufts(spots, insects);
    tufts.BesideSpurs(walls, frame, d.tufts);
    tufts.AtRandom(rng, file, d.tufts);
    for (size_t n = 0; n < spots.size(); ++n) {
        out.hairs.push_back(HairObject(rng, kit, d, frame, spots[n], n, insects.count(n) != 0, tufts.Depends()));
    }
    out.insects = insects.size();
    out.spurLines = SpurLines(walls);
    return out;
}

} // namespace Quillmere::Authoring::LayoutParts
