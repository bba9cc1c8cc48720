#include "platform/core/Scene.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneFile.h"
#include "platform/scene/SceneManager.h"
#include "support/GameWorld.h"
#include "utilities/PriorityEventWrapper.h"
#include "utilities/PriorityMiddleware.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Stands at the end of the wiring and keeps what reached it.
class Recorder final : public Platform::Component {
public:
    void Record(float value) { values.push_back(value); }
    void RecordPair(int32_t priority, float value) { pairs.emplace_back(priority, value); }
    std::vector<float> values;
    std::vector<std::pair<int32_t, float>> pairs;

    static void Declare(Platform::ComponentDeclaration<Recorder>& d) {
        d.Method("Record", &Recorder::Record);
        d.Method("RecordPair", &Recorder::RecordPair);
    }
};

class PriorityMiddlewareTest : public testing::Test {
protected:
    // Loads one scene whose text is `objects`; returns the problems, empty when it loaded.
    std::string Load(const std::string& objects) {
        _assets.Write("project.json", R"({"scenes": ["scenes/Wiring.json"]})");
        _assets.Write("scenes/Wiring.json", "{\"objects\": " + objects + "}");
        Testing::GameWorld::Options options;
        options.assets = _assets.Path();
        options.registerMore = [](Platform::ComponentRegistry& r) { r.Register<Recorder>("Recorder"); };
        _world = std::make_unique<Testing::GameWorld>(options);
        try {
            _world->LoadScene(0);
        } catch (const Platform::SceneLoadError& e) {
            return e.what();
        }
        _world->Step();
        return {};
    }
    template <class T>
    T& Get(const char* path) {
        return *_world->Scene().Find(path)->GetComponent<T>();
    }

    static constexpr const char* Wired = R"([
        {"name": "Stick", "components": [{"type": "PriorityEventWrapper", "_priority": 3,
            "_event": [{"target": "Arbiter", "method": "PriorityMiddleware.RequestValueChange"},
                       {"target": "Sink", "method": "Recorder.RecordPair"}]}]},
        {"name": "Arbiter", "components": [{"type": "PriorityMiddleware", "_logForDebug": true,
            "_overrides": [{"priority": 1, "modifier": 0.5}, {"priority": 1, "modifier": 10}],
            "_valueChanged": [{"target": "Sink", "method": "Recorder.Record"}]}]},
        {"name": "Sink", "components": [{"type": "Recorder"}]}
    ])";

    Testing::TempDir _assets{"quillmere-wiring"};
    std::unique_ptr<Testing::GameWorld> _world;
};

} // namespace

TEST_F(PriorityMiddlewareTest, DecidesByPriorityAndMagnitude) {
    ASSERT_EQ(Load(Wired), "");
    auto& arbiter = Get<PriorityMiddleware>("Arbiter");
    auto& sink = Get<Recorder>("Sink");
    struct Row {
        int32_t priority;
        float value;
        float sent;
        float lastUnsigned;
        int32_t lastPriority;
    };
    const std::vector<Row> rows{
        {0, 0.5f, 0.5f, 0.5f, 0},    // first request wins
        {-1, 0.3f, 0.5f, 0.5f, 0},   // lower and weaker: the last value again
        {-1, -0.8f, -0.8f, 0.8f, 0}, // lower but at least as strong: wins, priority stays
        {0, 0.1f, 0.1f, 0.1f, 0},    // equal priority always wins
        {2, 2.5f, 1, 1, 2},          // clamped
        {5, -4, -1, 1, 5},
        {1, 0.8f, -1, 1, 5},         // 0.4 after the first matching override, weaker than 1
        {9, 0.8f, 0.8f, 0.8f, 9},
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        arbiter.RequestValueChange(r.priority, r.value);
        ASSERT_EQ(sink.values.size(), i + 1) << "one event per request";
        EXPECT_FLOAT_EQ(sink.values.back(), r.sent) << "row " << i;
        EXPECT_FLOAT_EQ(arbiter.LastValueUnsigned(), r.lastUnsigned) << "row " << i;
        EXPECT_EQ(arbiter.LastValuePriority(), r.lastPriority) << "row " << i;
    }
    EXPECT_TRUE(_world->Log().Contains("[PriorityMiddleware] Received value change with priority: 1, and value: 0.4"));
    EXPECT_TRUE(_world->Log().Contains("[PriorityMiddleware] Received value change with priority: 2, and value: 2.5"))
        << "logged before the clamp";
}

TEST_F(PriorityMiddlewareTest, ALowPriorityAgainstTheStartingStateIsSentAndMinusOneStays) {
    ASSERT_EQ(Load(Wired), "");
    auto& arbiter = Get<PriorityMiddleware>("Arbiter");
    arbiter.RequestValueChange(-7, 0.25f);
    EXPECT_FLOAT_EQ(Get<Recorder>("Sink").values.back(), 0.25f);
    EXPECT_EQ(arbiter.LastValuePriority(), -1);
}

TEST_F(PriorityMiddlewareTest, TheWrapperStampsItsPriorityThroughTheWiredEvent) {
    ASSERT_EQ(Load(Wired), "");
    Get<PriorityEventWrapper>("Stick").OnValueChanged(0.2f);
    auto& sink = Get<Recorder>("Sink");
    ASSERT_EQ(sink.pairs.size(), 1u);
    EXPECT_EQ(sink.pairs[0], (std::pair<int32_t, float>{3, 0.2f}));
    ASSERT_EQ(sink.values.size(), 1u) << "the middleware heard it first, in file order";
    EXPECT_FLOAT_EQ(sink.values[0], 0.2f);
    EXPECT_EQ(Get<PriorityMiddleware>("Arbiter").LastValuePriority(), 3);
}

TEST_F(PriorityMiddlewareTest, UnwiredEventsOnlySkipTheRaise) {
    ASSERT_EQ(Load(R"([{"name": "Arbiter", "components": [{"type": "PriorityMiddleware"}]},
                       {"name": "Stick", "components": [{"type": "PriorityEventWrapper"}]}])"),
              "");
    auto& arbiter = Get<PriorityMiddleware>("Arbiter");
    arbiter.RequestValueChange(4, -0.6f);
    EXPECT_FLOAT_EQ(arbiter.LastValue(), -0.6f);
    EXPECT_EQ(arbiter.LastValuePriority(), 4);
    Get<PriorityEventWrapper>("Stick").OnValueChanged(1);
    for (const auto& line : _world->Log().Messages()) {
        EXPECT_EQ(line.find("Received value change"), std::string::npos) << "no debug log unless asked";
    }
}

TEST_F(PriorityMiddlewareTest, BadWiringIsRejectedWithThePlace) {
    struct Row {
        const char* event;
        const char* expected;
    };
    const std::vector<Row> rows{
        {R"([{"target": "Nowhere", "method": "Recorder.Record"}])", "no object 'Nowhere'"},
        {R"([{"target": "Sink", "method": "PriorityMiddleware.RequestValueChange"}])", "object 'Sink' has no PriorityMiddleware"},
        {R"([{"target": "Sink", "method": "Recorder.Forget"}])", "Recorder has no operation 'Forget'"},
        {R"([{"target": "Sink", "method": "Recorder.RecordPair"}])", "takes (int, float) but this event passes (float)"},
        {R"([{"target": "Sink", "method": "Record"}])", "written \"Type.Operation\""},
        {R"({"target": "Sink"})", "expected a list of listeners"},
    };
    for (const Row& row : rows) {
        const std::string problems = Load(std::string(R"([{"name": "Arbiter", "components": [{"type": "PriorityMiddleware", "_valueChanged": )") +
                                          row.event + R"(}]}, {"name": "Sink", "components": [{"type": "Recorder"}]}])");
        EXPECT_NE(problems.find("scenes/Wiring.json: object 'Arbiter', component 'PriorityMiddleware', field '_valueChanged'"),
                  std::string::npos)
            << problems;
        EXPECT_NE(problems.find(row.expected), std::string::npos) << problems;
    }
}

TEST_F(PriorityMiddlewareTest, ACopiedTreeCallsIntoTheCopy) {
    ASSERT_EQ(Load(R"([{"name": "Rig", "children": [
        {"name": "Arbiter", "components": [{"type": "PriorityMiddleware",
            "_valueChanged": [{"target": "Rig/Sink", "method": "Recorder.Record"}]}]},
        {"name": "Sink", "components": [{"type": "Recorder"}]}]}])"),
              "");
    Platform::Scene& scene = _world->Scene();
    Platform::GameObject& copy = scene.Instantiate(*scene.Find("Rig"));
    copy.GetTransform().Find("Arbiter")->GetGameObject().GetComponent<PriorityMiddleware>()->RequestValueChange(0, 0.7f);
    EXPECT_EQ(copy.GetTransform().Find("Sink")->GetGameObject().GetComponent<Recorder>()->values, std::vector<float>{0.7f});
    EXPECT_TRUE(Get<Recorder>("Rig/Sink").values.empty());
}
