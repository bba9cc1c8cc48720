/*
 * Checks the shipped monster assets against what a playable level needs: wiring, reachable hairs,
 * a closed border, framing, level order and distinct looks. Monsters() reads the level scene's
 * JSON once and gives the ordered prefab and data paths that the tests walk. The fixture loads the
 * real scene to measure the barbers, then opens an empty one in which Copy() spawns a template and
 * steps the world before it is judged. For the geometry, Corners() turns box colliders into world
 * quads, which Overlap() and Distance() compare with hairs and with the landing point.
 */
#include "effects/LineRendererBlinking.h"
#include "flow/IClickingController.h"
#include "goal/Hairs.h"
#include "goal/RewardedShavable.h"
#include "goal/Shavable.h"
#include "monster/MonsterInMenu.h"
#include "monster/MonsterView.h"
#include "platform/cameras/CameraSystem.h"
#include "platform/cameras/VirtualCamera.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/scene/Project.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/SpriteRenderer.h"
#include "player/Borders.h"
#include "player/LooseTrigger.h"
#include "support/GameWorld.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

using Platform::GameObject;
using Platform::Vector2;
using Platform::Vector3;
using Quillmere::MainMenu::MonsterInMenu;
using Quillmere::MainMenu::MonsterView;
using Quillmere::MainMenu::Economy::RewardedShavable;

namespace {

// Both fields are asset paths. The data path also serves as the identity of a character: templates
// that share it are the same character in different layouts.
struct Shipped {
    std::string prefab;
    std::string data;
};

// Reads from the source assets, not through the game's runtime. A missing or malformed file makes
// the parse throw, so the test calling it fails instead of going on with an empty list.
nlohmann::json ReadAsset(const std::string& path) {
    std::ifstream in(std::filesystem::path(QUILLMERE_SOURCE_ASSETS) / path);
    return nlohmann::json::parse(in);
}

// Every level's template as the level scene's MonsterFactory lists them, in play order, with the
// monster data its view reads.
const std::vector<Shipped>& Monsters() {
    // Built on the first call and shared by the tests after that, so the JSON is read once per
    // process. The order of `_monsters` is kept, since the level number follows from the index.
    static const std::vector<Shipped> monsters = [] {
        std::vector<Shipped> all;
        const nlohmann::json scene = ReadAsset("scenes/Main.json");
        for (const auto& object : scene["objects"]) {
            // Objects without components fall back to an empty array and are passed over.
            for (const auto& component : object.value("components", nlohmann::json::array())) {
                if (component["type"] == "MonsterFactory") {
                    for (const auto& entry : component["_monsters"]) {
                        const std::string prefab = entry["prefab"];
                        const nlohmann::json monster = ReadAsset(prefab);
                        // Only the root's own components are searched. A template with its view
                        // deeper down would add no entry, and the count of 24 checked below would
                        // then fail.
                        for (const auto& c : monster["root"]["components"]) {
                            if (c["type"] == "MonsterView") {
                                all.push_back({prefab, c["_data"]});
                            }
                        }
                    }
                }
            }
        }
        return all;
    }();
    return monsters;
}

using Quad = std::array<Vector2, 4>;

float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
// Positive when b points to the left of a, zero when they are parallel. Distance() reads its sign
// to tell on which side of an edge a point lies.
float Cross(Vector2 a, Vector2 b) { return a.x * b.y - a.y * b.x; }

// A box collider's outline in the world, turned and scaled with its object.
Quad Corners(const Platform::BoxCollider2D& box) {
    const Vector2 half = box.Size() * 0.5f;
    const Vector2 o = box.Offset();
    Quad q;
    // Counter-clockwise from the lower left: a box of size (2, 0.5) gives (-1, -0.25), (1, -0.25),
    // (1, 0.25), (-1, 0.25). Keep this order, because Distance() takes the left side of each edge
    // as the inside.
    const std::array<Vector2, 4> local{{{-half.x, -half.y}, {half.x, -half.y}, {half.x, half.y}, {-half.x, half.y}}};
    for (size_t i = 0; i < 4; ++i) {
        // The offset is added in local space, before the transform, so it turns and scales
        // together with the box.
        q[i] = box.GetTransform().TransformPoint({o.x + local[i].x, o.y + local[i].y, 0}).XY();
    }
    return q;
}

// Separating axes: two convex quads overlap unless one of their edges' normals parts them.
bool Overlap(const Quad& a, const Quad& b) {
    for (const Quad* q : {&a, &b}) {
        for (size_t i = 0; i < 4; ++i) {
            const Vector2 edge = (*q)[(i + 1) % 4] - (*q)[i];
            // The normal is not scaled to length one. Both quads are projected on the same axis
            // and only compared with each other, so its length does not change the answer.
            const Vector2 axis{-edge.y, edge.x};
            // The ranges start inside out, lowest at the largest float and highest at its
            // negative, so the first corner projected sets both ends.
            float minA = std::numeric_limits<float>::max(), maxA = -minA, minB = minA, maxB = -minA;
            for (const Vector2 p : a) {
                minA = std::min(minA, Dot(p, axis));
                maxA = std::max(maxA, Dot(p, axis));
            }
            for (const Vector2 p : b) {
                minB = std::min(minB, Dot(p, axis));
                maxB = std::max(maxB, Dot(p, axis));
            }
            // One axis with a gap is enough to part the quads. The comparison is strict, so quads
            // that merely touch still count as overlapping.
            if (maxA < minB || maxB < minA) {
                return false;
            }
        }
    }
    return true;
}

// Projects p on the line and clamps to the ends. For p (3, 1) and a segment from (0, 0) to (2, 0),
// t is 6 / 4 = 1.5, clamped to 1, and the distance to (2, 0) is about 1.41. The ends must differ,
// or the division is by zero.
float DistanceToSegment(Vector2 p, Vector2 a, Vector2 b) {
    const Vector2 ab = b - a;
    const float t = std::clamp(Dot(p - a, ab) / Dot(ab, ab), 0.0f, 1.0f);
    return (p - (a + ab * t)).Magnitude();
}

// 0 inside the quad.
float Distance(Vector2 p, const Quad& q) {
    bool inside = true;
    float best = std::numeric_limits<float>::max();
    for (size_t i = 0; i < 4; ++i) {
        const Vector2 a = q[i], b = q[(i + 1) % 4];
        // Inside means left of or on every edge. With corners at plus and minus 1, the point (2,
        // 0) gives a cross product of -2 against the right edge, so it is outside and the result
        // is its distance of 1 to that edge.
        inside = inside && Cross(b - a, p - a) >= 0;
        best = std::min(best, DistanceToSegment(p, a, b));
    }
    return inside ? 0 : best;
}

// Counts the object itself and everything below it that is active in the hierarchy. The view test
// compares such counts before and after a call to see that something was switched on, without
// knowing which object.
int ActiveObjects(const Platform::Transform& t) {
    int count = t.GetGameObject().ActiveInHierarchy() ? 1 : 0;
    for (int i = 0; i < t.ChildCount(); ++i) {
        count += ActiveObjects(*t.GetChild(i));
    }
    return count;
}

bool Within(const GameObject& object, const GameObject& root) {
    return object.GetTransform().IsChildOf(root.GetTransform());
}

// Beyond the ring: the layout's fence.
bool IsFence(const GameObject& piece) { return piece.Name().rfind("Fence ", 0) == 0; }

// Taps as a test makes them.
class Taps final : public Quillmere::IClickingController {
public:
    Platform::EventView<> Clicked() override { return _clicked; }
    // Callers read the result right after this returns, so the subscribers have to run within
    // Raise().
    void Tap() { _clicked.Raise(); }

private:
    Platform::Event<> _clicked;
};

// The shipped assets: each monster template, and the barbers as the level scene has them.
class ShippedMonsters : public testing::Test {
protected:
    ShippedMonsters() {
        world.LoadScene(0);
        const GameObject& left = *world.Scene().Find("Barbers/Left");
        const GameObject& right = *world.Scene().Find("Barbers/Right");
        // Half the width of the world bounds, so any scale on the barber is already in it.
        // Together with the arm length it is copied out as a plain number before the scene is
        // replaced below.
        barberRadius = left.GetComponent<Platform::CircleCollider2D>()->WorldBounds().Size().x / 2;
        armLength = Vector3::Distance(right.GetTransform().Position(), left.GetTransform().Position());
        world.NewScene("level");
    }

    // This is the prefab's own view, shared by whoever asks for it, not a copy. Change only what
    // Copy() returns.
    MonsterView& Template(const Shipped& m) {
        return *world.Runtime().Assets().PrefabRoot(m.prefab).GetComponent<MonsterView>();
    }
    const MonsterInMenu& Data(const Shipped& m) { return *world.Runtime().Assets().Get<MonsterInMenu>(m.data); }
    // As the level start makes it: a copy at the data's spawn point, unturned, then started.
    MonsterView& Copy(const Shipped& m) {
        MonsterView& source = Template(m);
        MonsterView& copy = world.Scene().Instantiate(source, source.PositionToSpawn(), 0.0f);
        // The step lets the new copy start before a test looks at it. Copies stay in the scene
        // until the fixture goes, unless the test destroys them.
        world.Step();
        return copy;
    }
    // The body renderer: the one in the copy showing the look asked for.
    static Platform::SpriteRenderer* Showing(const GameObject& root, const Platform::Sprite* look) {
        for (auto* r : root.GetComponentsInChildren<Platform::SpriteRenderer>(true)) {
            // A disabled renderer does not count as showing its sprite. The first match wins, and
            // null means the look is not on show.
            if (r->Sprite() == look && r->Enabled()) {
                return r;
            }
        }
        return nullptr;
    }

    Testing::GameWorld world;
    float barberRadius = 0;
    float armLength = 0;
};

} // namespace

TEST_F(ShippedMonsters, EveryPartOfTheViewIsTheCopysOwnAndAnswersTheLevelsCalls) {
    for (const Shipped& m : Monsters()) {
        SCOPED_TRACE(m.prefab);
        const MonsterInMenu& data = Data(m);
        MonsterView& view = Copy(m);
        const GameObject& copy = view.GetGameObject();
        EXPECT_EQ(view.PositionToSpawn(), data.positionToSpawn);
        EXPECT_EQ(copy.GetTransform().Position(), data.positionToSpawn);

        // Asserted, because the lines below dereference these parts. A failed assertion leaves the
        // whole test, so the monsters after this one are not judged.
        ASSERT_NE(view.Goal(), nullptr);
        ASSERT_NE(view.Borders(), nullptr);
        ASSERT_NE(view.StartCamera(), nullptr);
        ASSERT_NE(view.PerfumeDropPoint(), nullptr);
        for (const GameObject* part : {&view.Goal()->GetGameObject(), &view.Borders()->GetGameObject(),
                                       &view.StartCamera()->GetGameObject(), &view.PerfumeDropPoint()->GetGameObject()}) {
            EXPECT_TRUE(Within(*part, copy)) << part->Path() << " is not in the copy";
        }
        // The landing point moves with the copy, so it is in it too.
        const Vector3 landing = view.PositionToStartGame();
        // Moves the copy by 3 and expects the landing point to move by the same 3, which a fixed
        // world position would not do. The copy is put back afterwards.
        view.GetTransform().SetPosition(data.positionToSpawn + Vector3{3, 0, 0});
        EXPECT_EQ(view.PositionToStartGame(), (landing + Vector3{3, 0, 0}));
        view.GetTransform().SetPosition(data.positionToSpawn);

        // The settings without accessors, through what they do: each call reaches a part of the copy.
        Platform::SpriteRenderer* body = Showing(copy, data.notShaved);
        ASSERT_NE(body, nullptr) << "no renderer of the copy shows the unshaved look";
        const auto active = [&copy] { return ActiveObjects(copy.GetTransform()); };
        const auto before = active();
        view.ShowTalking();
        const auto talking = active();
        EXPECT_GT(talking, before) << "the bubble";
        view.ShowPhotos();
        // Compared with the count taken while talking, not with the first one, so the bubble alone
        // cannot satisfy it.
        EXPECT_GT(active(), talking) << "the photos";
        view.MakeShaved();
        EXPECT_EQ(body->Sprite(), data.shavedUnhappy);
        view.MakeHappy();
        EXPECT_EQ(body->Sprite(), data.shavedHappy);
        view.HideMonster();
        EXPECT_FALSE(body->Enabled());

        // The strongest start alpha among the copy's lines; zero means that none of them can be
        // seen at its start.
        const auto seen = [&copy]() {
            float alpha = 0;
            for (auto* line : copy.GetComponentsInChildren<Platform::LineRenderer>(true)) {
                alpha = std::max(alpha, line->StartColor().a);
            }
            return alpha;
        };
        EXPECT_EQ(seen(), 0) << "the outline is off until it blinks";
        view.ShowOutline();
        view.HighlightBeard(2);
        world.StepSeconds(0.5);
        EXPECT_GT(seen(), 0) << "the outline";
        float highlight = 0;
        for (auto* r : copy.GetComponentsInChildren<Platform::SpriteRenderer>(true)) {
            // Looks for a sprite caught partly transparent half a second in. Fully opaque and
            // fully clear sprites are ordinary parts of the copy and prove nothing, and the body
            // is left out.
            if (r != body && r->GetColor().a > 0 && r->GetColor().a < 1) {
                highlight = r->GetColor().a;
            }
        }
        EXPECT_GT(highlight, 0) << "the beard highlight";
        view.HideOutline();
        // The streamed front() is evaluated only when the expectation fails, so it is not asked of
        // an empty list.
        EXPECT_TRUE(world.Log().Warnings().empty()) << world.Log().Warnings().front();
    }
}

TEST_F(ShippedMonsters, TheGoalListsEveryHairOnceAndEveryHairIsReachable) {
    for (const Shipped& m : Monsters()) {
        SCOPED_TRACE(m.prefab);
        MonsterView& view = Copy(m);
        const GameObject& copy = view.GetGameObject();

        const auto& listed = view.Goal()->Shavables();
        ASSERT_FALSE(listed.empty());
        std::set<const Shavable*> hairs;
        for (const auto& hair : listed) {
            ASSERT_TRUE(hair) << "a listed hair is missing";
            EXPECT_TRUE(Within(hair->GetGameObject(), copy)) << hair->GetGameObject().Path();
            // The insert reports false for a hair already in the set, which is how a double
            // listing shows. The loop after this one checks the other direction, from the copy's
            // hairs back to the list.
            EXPECT_TRUE(hairs.insert(hair.Get()).second) << hair->GetGameObject().Path() << " is listed twice";
        }
        for (const Shavable* hair : copy.GetComponentsInChildren<Shavable>(true)) {
            EXPECT_TRUE(hairs.contains(hair)) << hair->GetGameObject().Path() << " is not in the goal";
        }

        std::vector<std::pair<std::string, Quad>> pieces;
        // Starts inside out and grows with each corner. The result is the upright box around all
        // the pieces that are not fence, not the ring's exact outline.
        Platform::Bounds2D ring{{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()},
                                {-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()}};
        for (const auto& piece : view.Borders()->Pieces()) {
            ASSERT_TRUE(piece);
            EXPECT_TRUE(Within(piece->GetGameObject(), copy)) << piece->GetGameObject().Path();
            if (IsFence(piece->GetGameObject())) {
                // Fence pieces would widen the bounds, and a hair outside the ring could then pass
                // as inside.
                continue; // beyond the ring: the test below
            }
            const auto* box = piece->GetGameObject().GetComponent<Platform::BoxCollider2D>();
            ASSERT_NE(box, nullptr) << piece->GetGameObject().Path();
            pieces.emplace_back(piece->GetGameObject().Path(), Corners(*box));
            for (const Vector2 c : pieces.back().second) {
                ring.min = {std::min(ring.min.x, c.x), std::min(ring.min.y, c.y)};
                ring.max = {std::max(ring.max.x, c.x), std::max(ring.max.y, c.y)};
            }
        }
        // Guards the loops below, which would find no overlap and pass if there were no pieces to
        // compare with.
        ASSERT_GE(pieces.size(), 8u) << "too few pieces to ring a face";

        for (const Shavable* hair : hairs) {
            const std::string path = hair->GetGameObject().Path();
            const auto* box = hair->GetGameObject().GetComponent<Platform::BoxCollider2D>();
            ASSERT_NE(box, nullptr) << path;
            const Quad shape = Corners(*box);
            for (const Vector2 c : shape) {
                EXPECT_TRUE(ring.Contains(c)) << path << " lies outside the border ring";
            }
            for (const auto& [name, piece] : pieces) {
                EXPECT_FALSE(Overlap(shape, piece)) << path << " lies under " << name;
            }
        }

        // The pair lands with its middle on the point, a barber half an arm to either side, turned
        // however the last attempt left it: neither may stand on a piece.
        const Vector2 landing = view.PositionToStartGame().XY();
        EXPECT_TRUE(ring.Contains(landing));
        for (const auto& [name, piece] : pieces) {
            // However the pair is turned, it stays within a circle of this radius around its
            // middle, so one distance covers every angle. With an arm of 2 and a radius of 0.3 the
            // nearest piece must be more than 1.3 away. A landing inside a piece gives 0 and
            // fails.
            EXPECT_GT(Distance(landing, piece), armLength / 2 + barberRadius) << "the landing is too near " << name;
        }
    }
}

TEST_F(ShippedMonsters, ATapWithABarberBeyondTheRingLosesAsOnTheRing) {
    const int cutter = *world.Runtime().GetProject().LayerByName("Cutter");
    for (const Shipped& m : Monsters()) {
        SCOPED_TRACE(m.prefab);
        MonsterView& view = Copy(m);
        Quillmere::Gameplay::Rules::Borders& borders = *view.Borders();
        // The hairs would be cut, and ask for the level's sound; only the border is judged here.
        for (const auto& hair : view.Goal()->Shavables()) {
            hair->GetGameObject().SetActive(false);
        }
        Taps taps;
        // Gives the rule its source of taps; without this, Tap() below would reach nobody.
        borders.Construct(&taps);
        int lost = 0;
        auto subscription = borders.Lost().Subscribe([&] { ++lost; });
        GameObject& barber = world.Scene().CreateObject("Barber");
        barber.SetLayer(cutter);
        // Kinematic, so it stays where SetPosition() puts it and neither gravity nor contacts move
        // it.
        barber.AddComponent<Platform::Rigidbody2D>().SetBodyType(Platform::BodyType::Kinematic);
        barber.AddComponent<Platform::CircleCollider2D>().SetRadius(barberRadius);
        // A tap with the barber standing at `p`, past the rule's wait after the last loss.
        auto losesAt = [&](Vector2 p) {
            barber.GetTransform().SetPosition({p.x, p.y, 0});
            // Stepping also lets the physics take in the new position before the tap. The extra
            // 0.05 seconds carries the time past the end of the wait.
            world.StepSeconds(Quillmere::Gameplay::Rules::Borders::DelayTillReceivingNextLoose + 0.05);
            const int before = lost;
            taps.Tap();
            return lost > before;
        };
        // The control case: a tap alone does not lose, so the losses below come from where the
        // barber stands.
        EXPECT_FALSE(losesAt(view.PositionToStartGame().XY())) << "the landing point";

        std::vector<Vector2> ring;
        Vector2 middle{0, 0};
        // The order of Pieces() matters: the first 28 that are not fence are taken, and other
        // pieces listed ahead of the ring would shift the middle and with it every outward
        // direction.
        for (const auto& piece : borders.Pieces()) {
            // The ring comes first (28 pieces, 26 round the second monster), the spurs after.
            if (!IsFence(piece->GetGameObject()) && ring.size() < 28) {
                ring.push_back(piece->GetGameObject().GetTransform().Position().XY());
            }
        }
        ASSERT_GE(ring.size(), 26u);
        for (const Vector2 p : ring) {
            middle = middle + p * (1.0f / static_cast<float>(ring.size()));
        }
        // Out from every other piece of the ring and from between two pieces, from just past the ring's
        // outer edge to twice an arm beyond it.
        for (size_t i = 0; i < ring.size(); i += 2) {
            // The modulo matters for an odd count: with 27 pieces the last i is 26, and its
            // neighbour is piece 0.
            for (const Vector2 from : {ring[i], (ring[i] + ring[(i + 1) % ring.size()]) * 0.5f}) {
                const Vector2 out = (from - middle) * (1.0f / (from - middle).Magnitude());
                for (const float beyond : {0.05f, 0.5f, 1.0f, 2.0f}) {
                    // At 0.05 beyond, the centre is 0.2 plus the radius from the sample point, so
                    // the barber's near edge is 0.2 past that point.
                    const Vector2 p = from + out * (0.15f + barberRadius + beyond);
                    EXPECT_TRUE(losesAt(p)) << fmt::format("a barber at ({:.2f}, {:.2f}), {} beyond piece {}", p.x, p.y,
                                                           beyond, i);
                }
            }
        }
        // Removed at once, so the next monster starts without a leftover barber.
        world.Scene().DestroyImmediate(barber);
    }
}

TEST_F(ShippedMonsters, TheStartShotFramesTheWholeFace) {
    for (const Shipped& m : Monsters()) {
        SCOPED_TRACE(m.prefab);
        const MonsterInMenu& data = Data(m);
        MonsterView& view = Copy(m);
        const Platform::SpriteRenderer* body = Showing(view.GetGameObject(), data.notShaved);
        ASSERT_NE(body, nullptr);
        // Framed for the design shape; any other screen only sees more.
        const Vector2 design = world.Scene().Extension<Platform::CameraSystem>().DesignSize();
        const Platform::VirtualCamera& shot = *view.StartCamera();
        // The orthographic size is half the height of the view, and the width follows from the
        // design shape: a size of 5 on a 1080 by 1920 design sees 2.81 to either side and 5 up and
        // down.
        const Vector2 half{shot.OrthographicSize() * design.x / design.y, shot.OrthographicSize()};
        const Vector2 eye = shot.GetTransform().Position().XY();
        const Platform::Bounds2D face = body->WorldBounds();
        EXPECT_TRUE(face.min.x >= eye.x - half.x && face.max.x <= eye.x + half.x && face.min.y >= eye.y - half.y &&
                    face.max.y <= eye.y + half.y)
            << "the face is cut off by the start shot";
        EXPECT_LT(shot.GetTransform().Position().z, 0) << "the shot looks at the face from in front";
    }
}

// Levels 1 and 2 keep their first monsters; the rest are generated, a character coming back later
// with a harder layout.
TEST_F(ShippedMonsters, TheFactoryPlaysTwentyFourLevelsInOrder) {
    // Asserted first, since the lines below index into the list.
    ASSERT_EQ(Monsters().size(), 24u);
    EXPECT_EQ(Monsters()[0].prefab, "prefabs/monsters/monster1.json");
    EXPECT_EQ(Monsters()[1].prefab, "prefabs/monsters/monster2.json");
    std::map<std::string, int> characters;
    for (size_t n = 2; n < Monsters().size(); ++n) {
        // Indices start at 0 and file names at 1, padded to two digits: n = 2 is level03.json and
        // n = 23 is level24.json.
        EXPECT_EQ(Monsters()[n].prefab, fmt::format("prefabs/monsters/level{:02}.json", n + 1));
    }
    for (const Shipped& m : Monsters()) {
        ++characters[m.data];
    }
    EXPECT_EQ(characters.size(), 8u) << "eight characters";
}

// What a level holds: a face of 80 to 400 hairs with 2 to 5 insects among them; the first, where a
// newcomer learns the taps, is a short one of 50 or more.
TEST_F(ShippedMonsters, EveryLevelHasEightyToFourHundredHairsAndTwoToFiveInsects) {
    for (const Shipped& m : Monsters()) {
        SCOPED_TRACE(m.prefab);
        MonsterView& view = Copy(m);
        const auto& hairs = view.Goal()->Shavables();
        EXPECT_GE(hairs.size(), m.prefab == "prefabs/monsters/monster1.json" ? 50u : 80u);
        EXPECT_LE(hairs.size(), 400u);
        int insects = 0;
        for (const auto& hair : hairs) {
            // An insect is a listed hair that also carries the reward component, so insects count
            // towards the hair total above as well.
            insects += hair->GetGameObject().GetComponent<RewardedShavable>() != nullptr ? 1 : 0;
        }
        EXPECT_GE(insects, 2);
        EXPECT_LE(insects, 5);
    }
}

TEST_F(ShippedMonsters, EveryCharacterLooksDifferent) {
    std::map<std::string, const MonsterInMenu*> characters;
    for (const Shipped& m : Monsters()) {
        // Levels that share a data path collapse into one entry. Otherwise a returning character
        // would look like a duplicate of itself in the check below.
        characters.emplace(m.data, &Data(m));
    }
    std::set<const Platform::Sprite*> looks;
    for (const auto& [path, data] : characters) {
        for (const Platform::Sprite* look : {data->notShaved, data->shavedUnhappy, data->shavedHappy}) {
            // Fails for a sprite shared between two characters and also for one used twice among a
            // character's own three looks.
            EXPECT_TRUE(looks.insert(look).second) << path << " shares " << look->path;
        }
    }
    // Each template's view reads its own data: the copy shows its own face and no other's.
    for (const Shipped& m : Monsters()) {
        SCOPED_TRACE(m.prefab);
        GameObject& copy = Copy(m).GetGameObject();
        for (const auto& [path, data] : characters) {
            // Holds in both directions: the copy must show its own character's unshaved look and
            // must not show that of any other.
            EXPECT_EQ(Showing(copy, data->notShaved) != nullptr, path == m.data) << path;
        }
        world.Scene().Destroy(copy);
        world.Step();
    }
}
