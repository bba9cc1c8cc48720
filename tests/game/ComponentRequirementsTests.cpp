/*
 * Builds a tiny scene text per table row, with one object that holds a single component, and
 * parses it to collect the loader's complaints. Each sibling type in the row must then turn up as
 * its own problem, so a component that needs three siblings has to report all three in one
 * failure.
 */
#include "platform/scene/SceneFile.h"
#include "support/GameWorld.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Platform::SceneLoadError;

// Each of these takes a sibling when it starts and would play on without it; a file that leaves the
// sibling out is refused before anything is built.
TEST(GameComponents, AFileWithoutWhatAComponentTakesFromItsObjectIsRefused) {
    struct Row {
        std::string type;
        std::vector<std::string> missing;
    };
    const std::vector<Row> rows = {
        {"ExpandingTextFX", {"Text"}},
        {"Shavable", {"Collider2D", "Rigidbody2D", "SpriteRenderer"}},
        {"LooseTrigger", {"Collider2D", "Rigidbody2D"}},
        {"ImageAnimation", {"Image"}},
        {"DraggablePerfume", {"BoxCollider2D"}},
    };
    Testing::GameWorld world;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        const std::string text = R"({"objects": [{"name": "Lone", "components": [{"type": ")" + row.type + R"("}]}]})";
        // Stays empty when the parse throws nothing, so each expected type of the row then fails
        // below.
        std::vector<std::string> problems;
        try {
            Platform::ParseSceneDocument(world.Runtime().Assets(), "scenes/Lone.json", text,
                                         Platform::SceneFileKind::Scene);
        } catch (const SceneLoadError& e) {
            problems = e.Problems();
        }
        for (const std::string& type : row.missing) {
            const std::string expected = "scenes/Lone.json: object 'Lone', component '" + row.type + "': needs a" +
                                         (type.front() == 'I' ? "n " : " ") + type + " on the same object";
            bool found = false;
            for (const std::string& p : problems) {
                // A match at position 0 only, so a problem may go on after the expected words.
                found = found || p.rfind(expected, 0) == 0;
            }
            EXPECT_TRUE(found) << "no problem starts with: " << expected;
        }
    }
}

} // namespace
