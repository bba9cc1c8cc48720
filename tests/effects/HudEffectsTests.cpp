// What the screen tells during a level: the ring's glow as the orbiting barber nears it, on the small
// face; the level label and the hairs-left bar on the shipped road.
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/render/LineRenderer.h"
#include "platform/ui/RectTransform.h"

#include "data/Levels.h"
#include "effects/HairsLeftBarFX.h"
#include "effects/LevelLabelFX.h"
#include "effects/LineRendererBlinking.h"
#include "effects/RingGlowFX.h"
#include "goal/Hairs.h"
#include "goal/Shavable.h"
#include "player/Rotation.h"
#include "support/FaceFixture.h"
#include "support/LevelRoad.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

using namespace Platform;
using nlohmann::json;
using Quillmere::Core::Presentation::Line::LineRendererBlinking;
using Quillmere::Core::Presentation::Line::NearestOnRing;
using Quillmere::Core::Presentation::Line::RingGlowFX;
using Quillmere::MainMenu::Presentation::HairsLeftBarFX;
using Quillmere::MainMenu::Presentation::LevelLabelFX;
using Testing::FaceFixture;

namespace {

// A straight piece of ring, upright through the origin, and the glow over it with no easing so each
// frame shows its distance at once. The orbit stands still (speed 0): the right barber at (1, 0)
// circles the left one at (-1, 0).
struct GlowFace {
    FaceFixture face;
    LineRenderer& ring;
    RingGlowFX& glow;

    static Testing::FaceExtras Extras() {
        Testing::FaceExtras extras;
        extras.objects = json::array({
            {{"name", "Ring"},
             {"components",
              json::array({{{"type", "LineRenderer"},
                            {"_positions", json::array({json::array({0, -2, 0}), json::array({0, 2, 0})})},
                            {"_startWidth", 0.07},
                            {"_endWidth", 0.07},
                            {"_startColor", json::array({1, 0.9, 0.4, 0.6})},
                            {"_endColor", json::array({1, 0.9, 0.4, 0.6})}},
                           {{"type", "LineRenderersGroup"}},
                           {{"type", "LineRendererBlinking"},
                            {"_group", "Ring"},
                            {"_period", 0.5},
                            {"_higherAlphaBound", 0.9}}})}},
            {{"name", "Glow"},
             {"components", json::array({{{"type", "RingGlowFX"},
                                          {"_nearDistance", 0.15},
                                          {"_farDistance", 0.75},
                                          {"_glowColor", json::array({1, 1, 1, 1})},
                                          {"_glowWidth", 0.2},
                                          {"_easeTime", 0}}})}},
        });
        return extras;
    }

    GlowFace()
        : face(FaceFixture::Hairs{}, FaceFixture::Pieces{}, 0.0f, json::object(), Extras()),
          ring(face.Get<LineRenderer>("Ring")), glow(face.Get<RingGlowFX>("Glow")) {
        glow.Construct(&ring, &face.Rotation());
        face.WireAndStart();
    }
    // Puts the ring `x` from the origin and lets one frame see it.
    void RingAt(float x) {
        ring.GetGameObject().GetTransform().SetPosition({x, 0, 0});
        face.World().Step();
    }
};

} // namespace

TEST(RingGlow, NearestDistanceIsToTheStripNotJustItsPoints) {
    const std::vector<Vector3> square{{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}, {-1, -1, 0}};
    struct Case {
        Vector3 point;
        float distance;
    };
    for (const Case c : {Case{{0, 0, 0}, 1.0f}, Case{{0.5f, 0.9f, 0}, 0.1f}, Case{{3, 0, 0}, 2.0f},
                         Case{{2, 2, 0}, 1.41421f}, Case{{0, -1, 5}, 0.0f}}) {
        EXPECT_NEAR(RingGlowFX::NearestDistance(square, c.point), c.distance, 1e-4f) << c.point.x << ", " << c.point.y;
    }
    EXPECT_GT(RingGlowFX::NearestDistance({}, {0, 0, 0}), 1e30f);
    EXPECT_EQ(RingGlowFX::ClosenessAt(0.75f, 0.15f, 0.75f), 0);
    EXPECT_EQ(RingGlowFX::ClosenessAt(0.15f, 0.15f, 0.75f), 1);
    EXPECT_NEAR(RingGlowFX::ClosenessAt(0.45f, 0.15f, 0.75f), 0.5f, 1e-5f);
}

// The glow's colour and width come from this distance every frame: it must be the very float the
// least of the segments' own distances is, whatever ring and point.
TEST(RingGlow, NearestDistanceIsTheLeastSegmentDistanceToTheBit) {
    uint32_t state = 12345;
    const auto draw = [&state] {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / static_cast<float>(1u << 24) * 6.0f - 3.0f;
    };
    for (int round = 0; round < 200; ++round) {
        std::vector<Vector3> ring(static_cast<size_t>(2 + round % 40));
        for (Vector3& p : ring) {
            p = {draw(), draw(), 0};
        }
        if (round % 7 == 0) {
            ring[1] = ring[0]; // a segment of no length
        }
        const Vector3 point{draw(), draw(), draw()};
        float expected = std::numeric_limits<float>::max();
        for (size_t i = 1; i < ring.size(); ++i) {
            const float ax = ring[i - 1].x;
            const float ay = ring[i - 1].y;
            const float dx = ring[i].x - ax;
            const float dy = ring[i].y - ay;
            const float length2 = dx * dx + dy * dy;
            const float t =
                length2 > 0 ? std::clamp(((point.x - ax) * dx + (point.y - ay) * dy) / length2, 0.0f, 1.0f) : 0;
            expected = std::min(expected, std::hypot(ax + dx * t - point.x, ay + dy * t - point.y));
        }
        EXPECT_EQ(RingGlowFX::NearestDistance(ring, point), expected) << "round " << round;
    }
}

// What the glow asks every frame: the same float, from the runs of the ring near the point, for
// points near the ring, on it, far off, and rings of fewer points than a run.
TEST(RingGlow, TheRingsRunsGiveTheFullScansDistance) {
    uint32_t state = 777;
    const auto draw = [&state] {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
    };
    for (int round = 0; round < 60; ++round) {
        const size_t count = static_cast<size_t>(2 + round * 4);
        std::vector<Vector3> ring(count);
        for (size_t i = 0; i < count; ++i) {
            const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(count - 1);
            const float r = 2.0f + 0.3f * draw();
            ring[i] = {r * std::cos(a), 1.5f * r * std::sin(a), 0};
        }
        NearestOnRing nearest;
        nearest.Reset(ring);
        for (int k = 0; k < 40; ++k) {
            const Vector3 point = k % 4 == 0 ? ring[static_cast<size_t>(k) % count]
                                             : Vector3{(draw() - 0.5f) * 8, (draw() - 0.5f) * 10, 0};
            EXPECT_EQ(nearest.Distance(point), RingGlowFX::NearestDistance(ring, point))
                << "round " << round << ", point " << k;
        }
    }
}

// The nearer the orbiting barber, the brighter and wider the ring; far off it is as its template made
// it, and the alpha stays the blinking's.
TEST(RingGlow, BrightensAndWidensAsTheOrbitingBarberNearsAndLeavesTheAlphaToTheBlink) {
    GlowFace g;
    ASSERT_TRUE(g.face.Rotation().IsOrbiting());
    ASSERT_EQ(g.face.Rotation().CurrentPivot(), &g.face.Left());
    g.ring.SetStartColor({1, 0.9f, 0.4f, 0.6f}); // the blinking's, left alone below

    const float walker = g.face.Right().Position().x;
    float lastCloseness = -1;
    float lastWidth = 0;
    float lastBlue = 0;
    for (const float gap : {2.0f, 0.7f, 0.5f, 0.3f, 0.1f}) {
        g.RingAt(walker + gap);
        EXPECT_NEAR(g.glow.Distance(), gap, 1e-4f);
        EXPECT_GT(g.glow.Closeness(), lastCloseness) << "gap " << gap;
        EXPECT_GT(g.ring.StartWidth(), lastWidth) << "gap " << gap;
        EXPECT_GE(g.ring.StartColor().b, lastBlue) << "gap " << gap;
        lastCloseness = g.glow.Closeness();
        lastWidth = g.ring.StartWidth();
        lastBlue = g.ring.StartColor().b;
    }
    EXPECT_FLOAT_EQ(lastCloseness, 1);
    EXPECT_FLOAT_EQ(g.ring.StartWidth(), 0.2f);
    EXPECT_FLOAT_EQ(g.ring.StartColor().b, 1);
    EXPECT_FLOAT_EQ(g.ring.StartColor().r, 1);

    // Beside the pivot only: the one standing is no danger.
    g.RingAt(g.face.Left().Position().x + 0.1f);
    EXPECT_EQ(g.glow.Closeness(), 0);
    EXPECT_FLOAT_EQ(g.ring.StartWidth(), 0.07f);
    EXPECT_FLOAT_EQ(g.ring.StartColor().b, 0.4f);
    EXPECT_FLOAT_EQ(g.ring.StartColor().a, 0.6f) << "the alpha is not the glow's";

    // The blinking goes on over the glow: its alpha moves while the glow is full.
    g.RingAt(walker + 0.1f);
    g.face.Get<LineRendererBlinking>("Ring").StartBlinking();
    std::vector<float> alphas;
    for (int i = 0; i < 30; ++i) {
        g.face.World().Step();
        alphas.push_back(g.ring.StartColor().a);
        EXPECT_FLOAT_EQ(g.ring.StartWidth(), 0.2f);
    }
    EXPECT_GT(*std::max_element(alphas.begin(), alphas.end()) - *std::min_element(alphas.begin(), alphas.end()), 0.3f);

    // The pair stops: the ring goes back to rest.
    g.face.Rotation().StopRotating();
    g.face.World().Step();
    EXPECT_EQ(g.glow.Closeness(), 0);
    EXPECT_FLOAT_EQ(g.ring.StartWidth(), 0.07f);
}

// The barber walking to the ring and through it a little a frame: every frame's closeness is the one
// its full distance gives, also on the frames where nobody asks for the distance.
TEST(RingGlow, AWalkToTheRingGlowsAsTheFullDistanceSaysEveryFrame) {
    GlowFace g;
    const std::vector<Vector3> ring = {{0, -2, 0}, {0, 2, 0}};
    Transform& walker = g.face.Right();
    int asked = 0;
    float eased = g.glow.Closeness(); // no easing time: each frame goes the whole way at once
    for (int i = 0; i <= 400; ++i) {
        const Vector3 at{3.0f - 0.007375f * static_cast<float>(i), 0.01f * static_cast<float>(i % 7), 0};
        walker.SetPosition(at);
        g.face.World().Step();
        const Vector3 now = walker.Position();
        const float full = RingGlowFX::NearestDistance(ring, now);
        eased += (RingGlowFX::ClosenessAt(full, 0.15f, 0.75f) - eased) * 1.0f;
        ASSERT_EQ(g.glow.Closeness(), eased) << "frame " << i;
        if (i % 3 == 0) {
            ++asked;
            ASSERT_EQ(g.glow.Distance(), full) << "frame " << i;
        }
    }
    EXPECT_GT(asked, 100);
    EXPECT_FLOAT_EQ(g.glow.Closeness(), 1) << "the walk ends on the ring";
}

TEST(LevelLabel, FormatPutsTheNumberInEverySlot) {
    EXPECT_EQ(LevelLabelFX::Format("Level {0}", 3), "Level 3");
    EXPECT_EQ(LevelLabelFX::Format("{0}/{0}", 24), "24/24");
    EXPECT_EQ(LevelLabelFX::Format("Level", 7), "Level");
    EXPECT_EQ(LevelLabelFX::Format("{1} {0", 7), "{1} {0");
}

// The shipped label shows the stored level as the player counts it, from the start screen on; one
// past the last monster shows the first, which the factory plays.
TEST(LevelLabel, ShowsTheStoredLevelOnTheStartScreenAndInPlay) {
    struct Case {
        int stored;
        const char* shown;
    };
    for (const Case c : {Case{0, "Level 1"}, Case{3, "Level 3"}, Case{24, "Level 24"}, Case{25, "Level 1"}}) {
        Testing::TempDir data;
        if (c.stored > 0) {
            PlayerPrefs prefs(data.Path());
            prefs.SetInt("Level", c.stored);
            ASSERT_TRUE(prefs.Save());
        }
        Testing::LevelRoad r(data.Path());
        r.Step();
        EXPECT_EQ(r.Text("Canvas/Level/Label"), c.shown) << c.stored;
        EXPECT_TRUE(r.Active("Canvas/Level")) << "on the start screen";
        if (c.stored == 3) {
            ASSERT_TRUE(r.StartAndLand());
            EXPECT_EQ(r.Text("Canvas/Level/Label"), c.shown) << "in play";
            EXPECT_TRUE(r.Active("Canvas/Level")) << "in play";
            ASSERT_EQ(r.ShaveEverything(), "");
            r.Step();
            EXPECT_FALSE(r.Active("Canvas/Level")) << "the finale has the top row";
        }
    }
}

// The bar comes in with the landing, full; it follows the count as hairs drop, eased; a retry fills it
// again; the win takes it away.
TEST(HairsLeftBar, FollowsTheGoalsCountFromTheLandingToTheWin) {
    Testing::LevelRoad r;
    auto& bar = r.One<HairsLeftBarFX>();
    auto& fill = *r.Get("Canvas/HairsLeft/Inner/Fill").GetComponent<RectTransform>();
    r.Step();
    EXPECT_EQ(bar.Visibility(), 0) << "not before play";
    ASSERT_TRUE(r.StartAndLand());
    r.StepSeconds(0.5);
    EXPECT_FLOAT_EQ(bar.Visibility(), 1);
    const auto& hairs = r.Goal().Shavables();
    const auto all = static_cast<float>(hairs.size());
    EXPECT_NEAR(bar.Shown(), static_cast<float>(r.Goal().HairsCountdown()) / all, 1e-3f);

    // A quarter of the hairs drop at once: the fill slides down to what is left.
    const int before = r.Goal().HairsCountdown();
    int dropped = 0;
    for (const auto& hair : hairs) {
        if (dropped == static_cast<int>(all) / 4) {
            break;
        }
        if (!hair->IsShaved()) {
            hair->Drop();
            ++dropped;
        }
    }
    r.StepSeconds(0.3); // the drops land 0.2 s after their cut
    const float target = static_cast<float>(r.Goal().HairsCountdown()) / all;
    ASSERT_LT(r.Goal().HairsCountdown(), before);
    EXPECT_NEAR(bar.Target(), target, 1e-6f);
    EXPECT_GT(bar.Shown(), target) << "eased, not jumped";
    r.StepSeconds(1.0);
    EXPECT_NEAR(bar.Shown(), target, 1e-3f);
    EXPECT_NEAR(fill.AnchorMax().x, bar.Shown(), 1e-6f);

    ASSERT_EQ(r.ShaveEverything(), "");
    r.StepSeconds(0.5);
    EXPECT_EQ(bar.Visibility(), 0) << "gone with the win";
    EXPECT_NEAR(bar.Shown(), 0, 1e-2f);
}
