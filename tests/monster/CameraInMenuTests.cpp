/*
 * Tests the component that switches the menu between three virtual cameras by rewriting their
 * priorities and the player shot's follow target. A scene built from JSON text supplies the shots,
 * and the fixture keeps pointers into it. Tests call the component directly or through small
 * tables of calls, then compare the three priorities, the follow target, the log lines and the
 * main camera's position. Construct has to come before the switching calls, and a spectating point
 * is accepted only between ToPlayer and StopSpectatingPlayer. Priorities change inside the call,
 * while the main camera moves only as the world is stepped.
 */
#include "platform/cameras/Camera.h"
#include "platform/cameras/CameraBrain.h"
#include "platform/cameras/CameraSystem.h"
#include "platform/cameras/VirtualCamera.h"
#include "platform/core/Errors.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/render/RenderComponents.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneFile.h"

#include "monster/CameraInMenu.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

using namespace Platform;
using Quillmere::MainMenu::CameraInMenu;

namespace {

// The menu's camera rig as a scene file gives it: the player shot follows the barbers.
const char* const Rig = R"({"objects": [
  {"name": "Main Camera", "position": [0, 0, -10],
   "components": [{"type": "Camera"}, {"type": "CameraBrain", "_defaultBlend": 1}]},
  {"name": "Barbers", "position": [3, 4]},
  {"name": "Spectating Point", "position": [-6, 1]},
  {"name": "Other", "position": [9, 9]},
  {"name": "Shots", "children": [
    {"name": "Player", "components": [{"type": "VirtualCamera", "_priority": 5, "_follow": "Barbers"}]},
    {"name": "Close Up", "position": [0, -2, -10],
     "components": [{"type": "VirtualCamera", "_priority": 3, "_orthographicSize": 2}]},
    {"name": "Level Start", "position": [0, 6, -10], "components": [{"type": "VirtualCamera"}]}
  ]},
  {"name": "Menu", "components": [
    {"type": "CameraInMenu", "_playerSpectating": "Shots/Player", "_closeUp": "Shots/Close Up"}]}
]})";

// The rig refers to CameraInMenu by its type string, so the registry has to know that name before
// the rig's text is parsed.
Testing::TestWorld::Options RigOptions() {
    Testing::TestWorld::Options o;
    // Only what the rig needs, whichever list the game registers these types in.
    o.registerMore = [](ComponentRegistry& r) { r.Register<CameraInMenu>("CameraInMenu"); };
    return o;
}

// The three shots' priorities as one value, so a single comparison covers a whole switch and also
// catches a shot that should have been left alone.
struct Priorities {
    int player;
    int closeUp;
    int levelStart;
    friend bool operator==(const Priorities&, const Priorities&) = default;
};

// gtest prints a failed comparison through this operator, so the message names each shot instead
// of dumping bytes.
std::ostream& operator<<(std::ostream& out, const Priorities& p) {
    return out << "player " << p.player << ", close-up " << p.closeUp << ", level start " << p.levelStart;
}

// The component's calls as plain values, so a table row can hold a sequence of them and Do can
// replay it.
enum class Call { Construct, ToLevelStart, ToPlayer, ToCloseUp, Stop };

// Builds a fresh world and rig for each test. The raw pointers are borrowed from objects the
// world's scene owns, so they are valid only while those objects live. The menu is left
// unconstructed, and a test calls Construct itself.
class CameraInMenuTest : public ::testing::Test {
protected:
    // A quarter second is exact in binary floating point and divides the rig's one-second blend
    // into four frames, so blend ends can be compared with exact positions.
    static constexpr float Delta = 0.25f;

    // The lookups are not checked for null, so each path here must match the names in the rig. The
    // shots are children of "Shots" and need the full path.
    CameraInMenuTest() {
        Scene& scene = world.Scene();
        BuildScene(
            *ParseSceneDocument(world.Runtime().Assets(), "scenes/Rig.json", Rig, SceneFileKind::Scene),
            scene, world.Runtime().Assets());
        menu = scene.Find("Menu")->GetComponent<CameraInMenu>();
        player = scene.Find("Shots/Player")->GetComponent<VirtualCamera>();
        closeUp = scene.Find("Shots/Close Up")->GetComponent<VirtualCamera>();
        levelStart = scene.Find("Shots/Level Start")->GetComponent<VirtualCamera>();
        mainCamera = scene.Find("Main Camera")->GetComponent<Camera>();
        barbers = &scene.Find("Barbers")->GetTransform();
        point = &scene.Find("Spectating Point")->GetTransform();
        other = &scene.Find("Other")->GetTransform();
    }

    // Takes the component as a parameter because some tests drive copies of the menu. Construct is
    // always given the fixture's level start shot, so copies and the original switch the same
    // three cameras.
    void Do(CameraInMenu& m, Call call) const {
        switch (call) {
        case Call::Construct:
            m.Construct(levelStart);
            break;
        case Call::ToLevelStart:
            m.ToLevelStart();
            break;
        case Call::ToPlayer:
            m.ToPlayer();
            break;
        case Call::ToCloseUp:
            m.ToCloseUp();
            break;
        case Call::Stop:
            m.StopSpectatingPlayer();
            break;
        }
    }
    // Reads the cameras afresh at each call. A value taken before a switch therefore stays as the
    // "before" picture.
    Priorities Now() const { return {player->Priority(), closeUp->Priority(), levelStart->Priority()}; }
    Vector3 MainPosition() const { return mainCamera->GetTransform().Position(); }
    void StepSeconds(double seconds) { world.StepSeconds(seconds, Delta); }

    Testing::TestWorld world{RigOptions()};
    CameraInMenu* menu = nullptr;
    VirtualCamera* player = nullptr;
    VirtualCamera* closeUp = nullptr;
    VirtualCamera* levelStart = nullptr;
    Camera* mainCamera = nullptr;
    Transform* barbers = nullptr;
    Transform* point = nullptr;
    Transform* other = nullptr;
};

// Both ways of leaving a shot out are covered: a component with no shots of its own, and a wired
// one given a null level start. The failed Construct must leave nothing half done, so the
// priorities are still the rig's 5 and 3, and the 10 a virtual camera has when its file gives
// none.
TEST_F(CameraInMenuTest, AMissingShotIsAWiringFault) {
    auto& unwired = world.Scene().CreateObject("Unwired").AddComponent<CameraInMenu>();
    EXPECT_THROW(unwired.Construct(levelStart), AssertionError);
    EXPECT_THROW(menu->Construct(nullptr), AssertionError);
    EXPECT_FALSE(menu->IsConstructed());
    // Before Construct there is no level start shot to switch.
    EXPECT_THROW(menu->ToLevelStart(), AssertionError);
    EXPECT_THROW(menu->ToPlayer(), AssertionError);
    EXPECT_FALSE(menu->PlayerSpectatingNow());
    EXPECT_EQ(Now(), (Priorities{5, 3, 10}));
}

// One way of not spectating: the calls that lead there, and whether the player shot has lost its
// target by then. Only a stop clears it.
struct NoSpectatingRow {
    std::string what;
    std::vector<Call> before;
    bool followsNothing; // else still the barbers
};

TEST_F(CameraInMenuTest, ASpectatingPointNeedsTheSpectatingOfThePlayer) {
    const std::vector<NoSpectatingRow> rows = {
        {"before anything", {}, false},
        {"after Construct only", {Call::Construct}, false},
        {"at the level start", {Call::Construct, Call::ToLevelStart}, false},
        {"at the close-up", {Call::Construct, Call::ToCloseUp}, false},
        {"after the spectating stopped", {Call::Construct, Call::ToPlayer, Call::Stop}, true},
    };
    // The shots are shared by all rows, so priorities carry over from one row to the next. That is
    // why each row compares with its own earlier reading and not with fixed numbers.
    for (const auto& row : rows) {
        // A copy of the rig's menu: fresh state, the same shots.
        CameraInMenu& m = world.Scene().Instantiate(*menu);
        // An earlier row may have changed the shared shot's target, and Construct remembers the
        // target it finds, so it is put back before the row's calls.
        player->SetFollow(barbers);
        for (Call c : row.before) {
            Do(m, c);
        }
        const Priorities before = Now();
        // The refused call must have no side effect: the spectating flag, the follow target and
        // the priorities are all checked after the exception.
        try {
            m.SetPlayerSpectatingPoint(point);
            ADD_FAILURE() << row.what << ": no error";
        } catch (const InvalidOperationError& e) {
            EXPECT_STREQ(e.what(), "No spectating now") << row.what;
        }
        EXPECT_FALSE(m.PlayerSpectatingNow()) << row.what;
        EXPECT_EQ(player->Follow(), row.followsNothing ? nullptr : barbers) << row.what;
        EXPECT_EQ(Now(), before) << row.what;
    }
}

// ToPlayer gives the shot its original target first, and the point replaces it afterwards. Null is
// accepted while spectating and simply leaves the shot with nothing to follow.
TEST_F(CameraInMenuTest, WhileSpectatingThePlayerShotFollowsTheGivenPoint) {
    menu->Construct(levelStart);
    EXPECT_TRUE(menu->IsConstructed());
    menu->ToPlayer();
    EXPECT_TRUE(menu->PlayerSpectatingNow());
    EXPECT_EQ(player->Follow(), barbers);
    menu->SetPlayerSpectatingPoint(point);
    EXPECT_EQ(player->Follow(), point);
    EXPECT_EQ(Now(), (Priorities{1, 0, 0}));
    menu->SetPlayerSpectatingPoint(nullptr);
    EXPECT_EQ(player->Follow(), nullptr);
}

// Spectating is a state of its own, not a matter of which shot is live. With the close-up on top
// at {0, 1, 0} the player shot can still be given a new target.
TEST_F(CameraInMenuTest, TheCloseUpLeavesTheFollowTargetAndTheSpectating) {
    menu->Construct(levelStart);
    menu->ToPlayer();
    menu->SetPlayerSpectatingPoint(point);
    menu->ToCloseUp();
    EXPECT_EQ(Now(), (Priorities{0, 1, 0}));
    EXPECT_EQ(player->Follow(), point);
    EXPECT_TRUE(menu->PlayerSpectatingNow());
    menu->SetPlayerSpectatingPoint(other);
    EXPECT_EQ(player->Follow(), other);
}

// The stop touches only the target and the flag. The player shot keeps priority 1, so it stays the
// live one without following anything.
TEST_F(CameraInMenuTest, TheStopClearsTheTargetAndKeepsThePriorities) {
    menu->Construct(levelStart);
    menu->ToPlayer();
    menu->StopSpectatingPlayer();
    EXPECT_EQ(player->Follow(), nullptr);
    EXPECT_FALSE(menu->PlayerSpectatingNow());
    EXPECT_EQ(Now(), (Priorities{1, 0, 0}));
}

// The target is remembered once, in Construct, and each ToPlayer restores it, even after a point
// was set or a stop cleared it. A null target is remembered like any other, so the last row
// expects null again.
TEST_F(CameraInMenuTest, ThePlayerIsTheTargetThePlayerShotHadAtConstruct) {
    const std::vector<std::tuple<std::string, Transform*>> rows = {
        {"the barbers", barbers}, {"another object", other}, {"nothing", nullptr}};
    for (const auto& [what, atConstruct] : rows) {
        CameraInMenu& m = world.Scene().Instantiate(*menu);
        player->SetFollow(atConstruct);
        m.Construct(levelStart);
        // What the shot follows later does not change who the player is.
        player->SetFollow(point);
        m.ToPlayer();
        EXPECT_EQ(player->Follow(), atConstruct) << what;
        m.SetPlayerSpectatingPoint(point);
        m.StopSpectatingPlayer();
        EXPECT_EQ(player->Follow(), nullptr) << what;
        m.ToPlayer();
        EXPECT_EQ(player->Follow(), atConstruct) << what;
    }
}

// One step of a level. The rows run in order on the same menu, so each row's priorities are the
// starting point of the next.
struct LevelRow {
    Call call;
    std::string line; // empty: nothing logged
    Priorities after;
    const char* live;
};

// Construct drops the level start shot from 10 to 0, which makes the player shot live with its 5.
// After that each switch gives the chosen shot 1 and the others 0, and the stop changes nothing.
TEST_F(CameraInMenuTest, PrioritiesOverALevelAndTheLinesLoggedBeforeEachSwitch) {
    // Each line is seen with the priorities of before the switch.
    std::vector<std::pair<std::string, Priorities>> heard;
    Log& log = world.Engine().GetLog();
    const int sink = log.AddSink([&](const LogLine& line) { heard.emplace_back(line.text, Now()); });

    const std::vector<LevelRow> rows = {
        {Call::Construct, "", {5, 3, 0}, "Player"},
        {Call::ToLevelStart, "[CameraInMenu] Camera start following levels start", {0, 0, 1}, "Level Start"},
        {Call::ToPlayer, "[CameraInMenu] Camera moving to player", {1, 0, 0}, "Player"},
        {Call::Stop, "[CameraInMenu] Camera stopping spectating player", {1, 0, 0}, "Player"},
        {Call::ToLevelStart, "[CameraInMenu] Camera start following levels start", {0, 0, 1}, "Level Start"},
        {Call::ToPlayer, "[CameraInMenu] Camera moving to player", {1, 0, 0}, "Player"},
        {Call::ToCloseUp, "[CameraInMenu] Camera start look close up", {0, 1, 0}, "Close Up"},
    };
    EXPECT_EQ(Now(), (Priorities{5, 3, 10}));
    for (const auto& row : rows) {
        const Priorities before = Now();
        heard.clear();
        Do(*menu, row.call);
        const std::string what = row.line.empty() ? "Construct" : row.line;
        if (row.line.empty()) {
            EXPECT_TRUE(heard.empty()) << what;
        } else {
            ASSERT_EQ(heard.size(), 1u) << what;
            EXPECT_EQ(heard[0].first, row.line);
            EXPECT_EQ(heard[0].second, before) << what;
        }
        EXPECT_EQ(Now(), row.after) << what;
        // Asks the camera system for its choice directly, so the highest priority is checked
        // without stepping frames or waiting for a blend.
        VirtualCamera* live = world.Scene().Extension<CameraSystem>().ChooseLive();
        ASSERT_NE(live, nullptr);
        EXPECT_EQ(live->GetGameObject().Name(), row.live) << what;
    }
    log.RemoveSink(sink);
}

// The blend is measured against the rig: level start at (0, 6), barbers at (3, 4), so halfway is
// (1.5, 5). The player shot keeps its depth of -10 relative to its target.
TEST_F(CameraInMenuTest, TheMainCameraReachesTheLiveShotAfterTheBlendAndFollowsThePlayer) {
    menu->Construct(levelStart);
    menu->ToLevelStart();
    world.Step(1, Delta);
    // The first shot is cut to.
    EXPECT_EQ(MainPosition(), (Vector3{0, 6, -10}));

    menu->ToPlayer();
    // The next frame's camera stage finds the new shot and starts the blend from the level start.
    world.Step(1, Delta);
    EXPECT_EQ(MainPosition(), (Vector3{0, 6, -10}));
    StepSeconds(0.5);
    // Halfway through the one-second blend, between the level start and the barbers' shot.
    EXPECT_NEAR(MainPosition().x, 1.5f, 1e-4f);
    EXPECT_NEAR(MainPosition().y, 5, 1e-4f);
    StepSeconds(0.5);
    EXPECT_EQ(MainPosition(), (Vector3{3, 4, -10}));
    // With the blend over, the camera must match the barbers in the same frame they move. Any lag
    // would show as a difference in one of the four steps.
    for (int frame = 1; frame <= 4; ++frame) {
        barbers->SetPosition(barbers->Position() + Vector3{1, -0.5f, 0});
        world.Step(1, Delta);
        EXPECT_EQ(MainPosition(), (barbers->Position() + Vector3{0, 0, -10})) << frame;
    }

    // One step starts the blend and a further second completes it. The lens is taken over as well
    // as the position, hence the size of 2.
    menu->ToCloseUp();
    world.Step(1, Delta);
    StepSeconds(1);
    EXPECT_EQ(MainPosition(), (Vector3{0, -2, -10}));
    EXPECT_EQ(mainCamera->OrthographicSize(), 2);
}

} // namespace
