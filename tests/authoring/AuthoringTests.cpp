// The authoring tools through the content tool: each file is built, validated and written back, and the
// written text is what these tests read.

#include "authoring/tool/AuthorTool.h"
#include "authoring/lint/LintModel.h"
#include "authoring/lint/LintRules.h"
#include "authoring/reach/Reach.h"
#include "authoring/tool/ToolFiles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <set>
#include <fstream>
#include <map>
#include <optional>
#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using nlohmann::json;
using Quillmere::Authoring::AuthorTool;
using Quillmere::Authoring::Outcome;

namespace {

// An assets folder of its own: the shipped project, art, sounds and monster data, and copies of the
// shipped monster prefabs, with the test's files written beside them.
class Bench {
public:
    // The order matters: copy_file does not create missing parents, so prefabs/monsters is made
    // before the two prefabs are copied into it, and the tool is built last, over a folder that
    // already holds what the tests refer to. A filesystem error throws here and fails the test
    // that made the Bench.
    Bench() {
        const fs::path shipped = QUILLMERE_SOURCE_ASSETS;
        fs::copy_file(shipped / "project.json", _dir.Path() / "project.json");
        for (const char* folder : {"art", "sounds", "monsters", "animations"}) {
            // Copied, not linked: assets resolve inside their own folder only.
            fs::copy(shipped / folder, _dir.Path() / folder, fs::copy_options::recursive);
        }
        fs::create_directories(_dir.Path() / "prefabs" / "monsters");
        for (const char* monster : {"monster1.json", "monster2.json"}) {
            fs::copy_file(shipped / "prefabs" / "monsters" / monster, _dir.Path() / "prefabs" / "monsters" / monster);
        }
        _tool = std::make_unique<AuthorTool>(_dir.Path());
    }

    AuthorTool& Tool() { return *_tool; }
    const fs::path& Root() const { return _dir.Path(); }
    // Returns the path it was given, so a call can be nested straight into Apply, Check or a file
    // list. The one-space indent of dump(1) and the closing newline are part of what the tests
    // compare: a field of a component on a direct child of the root ends up six spaces in.
    std::string Write(const std::string& relative, const json& document) const {
        _dir.Write(relative, document.dump(1) + "\n");
        return relative;
    }
    std::string Read(const std::string& relative) const { return _dir.Read(relative); }

private:
    // Declared before the tool, so it is destroyed after it: the folder is still there while the
    // tool goes away.
    Testing::TempDir _dir{"quillmere-author"};
    std::unique_ptr<AuthorTool> _tool;
};

// Component order is relied on elsewhere: tests reach the SpriteRenderer as index 2 and the hair
// component as index 3. Pass "RewardedShavable" as the type for a hair that is no plain Shavable.
// Paths used as references start at the root's name, so the hair "A" directly under the root is
// "M/A".
json Hair(const std::string& name, float x, float y, const std::string& type = "Shavable") {
    return {{"name", name},
            {"position", {x, y}},
            {"components",
             {{{"type", "Rigidbody2D"}},
              {{"type", "BoxCollider2D"}, {"_size", {0.1, 0.1}}},
              {{"type", "SpriteRenderer"}, {"_sprite", "art/arrow.svg"}},
              {{"type", type}, {"_layer", {"Cutter"}}}}}};
}

// The root is named "M", which is where the "M/..." references in the test data come from. Both
// arguments are expected to be JSON arrays, and an empty one has to be passed as json::array().
json Prefab(json tools, json children) {
    return {{"root", {{"name", "M"}, {"components", std::move(tools)}, {"children", std::move(children)}}}};
}

// The written file's object at `path` under the prefab's root ("" for the root).
const json* At(const json& doc, const std::string& path) {
    // Walks down one name per slash. An empty path yields no parts, so the loop is skipped and the
    // root itself comes back; "Carry/C0" takes two steps. The path leaves out the root's own name,
    // unlike the "M/..." references inside the files. The pointer is into `doc`, which must
    // outlive it.
    const json* o = &doc["root"];
    std::stringstream parts(path);
    std::string name;
    while (std::getline(parts, name, '/')) {
        const json* next = nullptr;
        if (!o->contains("children")) {
            return nullptr;
        }
        // There is no break, so if siblings share a name the last of them is followed.
        for (const auto& c : o->at("children")) {
            if (c["name"] == name) {
                next = &c;
            }
        }
        if (next == nullptr) {
            return nullptr;
        }
        o = next;
    }
    return o;
}

// `nth` counts from zero among components of the same type: 1 asks for the second Shavable of an
// object that has two. A miss is recorded as a test failure, and the function still has to return
// a reference, hence the static empty object. A found component is a reference into `doc`, so
// callers keep the document in a local first.
const json& ComponentOf(const json& doc, const std::string& path, const std::string& type, int nth = 0) {
    static const json none = json::object();
    const json* o = At(doc, path);
    if (o == nullptr) {
        ADD_FAILURE() << "no object " << path;
        return none;
    }
    for (const auto& c : o->at("components")) {
        // The type is compared first, so `nth` goes down on matches alone and components of other
        // types do not use up the count.
        if (c["type"] == type && nth-- == 0) {
            return c;
        }
    }
    ADD_FAILURE() << path << " has no " << type;
    return none;
}

// Runs one document through Apply and parses the rewritten text, so tests look at what would be
// saved and not at the tool's own objects. The check is EXPECT because ASSERT returns without a
// value and can't be used in a function that returns one.
json Applied(Bench& bench, const json& doc) {
    const Outcome o = bench.Tool().Apply(bench.Write("prefabs/t.json", doc));
    EXPECT_FALSE(o.error) << (o.error ? o.error->Text() : "");
    return json::parse(o.rewritten);
}

} // namespace

TEST(HairsCollection, CollectsOneHairPerObjectAndStampsItsLayer) {
    Bench bench;
    json b = Hair("B", 1, 0);
    // B now carries two Shavables, at component indexes 3 and 4. The collection lists objects by
    // path, so B still appears once in _hairs.
    b["components"].push_back({{"type", "Shavable"}, {"_layer", {"Cutter"}}});
    const json doc = Prefab({{{"type", "HairsCollection"}, {"_fillIn", true}, {"_layer", {"Edge"}}}},
                            {Hair("A", 0, 0), b, Hair("C", 2, 0)});
    const json out = Applied(bench, doc);
    const json& collection = ComponentOf(out, "", "HairsCollection");
    EXPECT_EQ(collection["_hairs"], json({"M/A", "M/B", "M/C"}));
    // Filling is a one-shot button: it is cleared in the written file, so the next run keeps the
    // list as it stands and does not collect again.
    EXPECT_EQ(collection["_fillIn"], false);
    for (const char* hair : {"A", "B", "C"}) {
        EXPECT_EQ(ComponentOf(out, hair, "Shavable")["_layer"], json({"Edge"})) << hair;
    }
    // B's second hair is not listed, so it keeps its own layer.
    EXPECT_EQ(ComponentOf(out, "B", "Shavable", 1)["_layer"], json({"Cutter"}));
}

TEST(HairsCollection, RestampsListedHairsWithoutCollectingAgain) {
    Bench bench;
    // _fillIn is absent, so the two listed paths are taken as given. C is a Shavable under the
    // same root but is not in the list, which is why it keeps "Cutter" while A and B become
    // "Edge".
    const json doc = Prefab({{{"type", "HairsCollection"}, {"_hairs", {"M/A", "M/B"}}, {"_layer", {"Edge"}}}},
                            {Hair("A", 0, 0), Hair("B", 1, 0), Hair("C", 2, 0)});
    const json out = Applied(bench, doc);
    EXPECT_EQ(ComponentOf(out, "", "HairsCollection")["_hairs"], json({"M/A", "M/B"}));
    EXPECT_EQ(ComponentOf(out, "A", "Shavable")["_layer"], json({"Edge"}));
    EXPECT_EQ(ComponentOf(out, "B", "Shavable")["_layer"], json({"Edge"}));
    EXPECT_EQ(ComponentOf(out, "C", "Shavable")["_layer"], json({"Cutter"}));
}

TEST(ExcludeRepeatingPositions, KeepsTheFirstOfStackedHairsAndOnlyExactRepeatsGo) {
    Bench bench;
    // D sits one float step right of B: not a repeat.
    const json doc = Prefab({{{"type", "ExcludeRepeatingPositions"}, {"_execute", true}}},
                            {Hair("A", 0, 0), Hair("B", 1, 0), Hair("C", 0, 0), Hair("D", 1.00000012f, 0)});
    const json out = Applied(bench, doc);
    EXPECT_NE(At(out, "A"), nullptr);
    EXPECT_NE(At(out, "B"), nullptr);
    // C repeats A's position with B standing between them, so a repeat is found against earlier
    // siblings and not just the one directly before it. The whole object goes, not just its
    // renderer.
    EXPECT_EQ(At(out, "C"), nullptr);
    EXPECT_NE(At(out, "D"), nullptr);
    EXPECT_EQ(ComponentOf(out, "", "ExcludeRepeatingPositions")["_execute"], false);
}

TEST(FlipHalfSprites, FlipsTheRenderersPastHalfCountedFromOne) {
    struct Case {
        int n;
        std::vector<bool> flipped;
    };
    // Counting renderers from one, number i is flipped when 2i is greater than n. With n = 5,
    // renderer 2 gives 4 and stays, renderer 3 gives 6 and flips; with n = 4, renderer 2 gives
    // exactly 4 and stays; with n = 1 the single renderer gives 2 and flips.
    for (const Case& c : std::vector<Case>{{1, {true}}, {4, {false, false, true, true}}, {5, {false, false, true, true, true}}}) {
        Bench bench;
        json hairs = json::array();
        for (int i = 0; i < c.n; ++i) {
            hairs.push_back(Hair("H" + std::to_string(i), static_cast<float>(i), 0));
        }
        const json out = Applied(bench, Prefab({{{"type", "FlipHalfSprites"}, {"_do", true}}}, hairs));
        for (int i = 0; i < c.n; ++i) {
            const json& r = ComponentOf(out, "H" + std::to_string(i), "SpriteRenderer");
            // A missing _flipX reads as false, so the test accepts an unflipped renderer whether
            // the field was written or left out.
            EXPECT_EQ(r.value("_flipX", false), c.flipped[static_cast<size_t>(i)]) << "n " << c.n << ", renderer " << i + 1;
        }
        // The button stays set.
        EXPECT_EQ(ComponentOf(out, "", "FlipHalfSprites")["_do"], true);
    }
}

TEST(ChangeColors, RecoloursPlainHairsAndLeavesRewardedPieces) {
    Bench bench;
    // The rewarded hair comes first among the children, so the tool has to skip it and still go on
    // to A and B.
    const json doc = Prefab({{{"type", "ChangeColors"}, {"_color", {0.5, 0.25, 0, 1}}}},
                            {Hair("Gem", 0, 0, "RewardedShavable"), Hair("A", 1, 0), Hair("B", 2, 0)});
    const json out = Applied(bench, doc);
    EXPECT_FALSE(ComponentOf(out, "Gem", "SpriteRenderer").contains("_color"));
    for (const char* hair : {"A", "B"}) {
        // JSON numbers compare by value, so the integers 0 and 1 in the input match 0.0 and 1.0
        // here. 0.5 and 0.25 are exact in binary and survive a trip through float unchanged, which
        // lets the test use plain equality.
        EXPECT_EQ(ComponentOf(out, hair, "SpriteRenderer")["_color"], json({0.5, 0.25, 0.0, 1.0})) << hair;
    }
}

TEST(SpriteTools, SpriteAndSortingOrderGoToEveryRendererWhileTheButtonIsSet) {
    struct Case {
        json tool;
        std::string field;
        json expected; // null: the renderer is left as it was
    };
    // Each tool appears once with its button set and once without. The unset sprite case expects
    // the sprite Hair() wrote, while the unset layer case expects no field at all, as Hair()
    // writes no _sortingOrder.
    const std::vector<Case> cases{
        {{{"type", "ChangeAllSprites"}, {"_sprite", "art/background.svg"}, {"_do", true}}, "_sprite", "art/background.svg"},
        {{{"type", "ChangeAllSprites"}, {"_sprite", "art/background.svg"}, {"_do", false}}, "_sprite", "art/arrow.svg"},
        {{{"type", "ChangeSpritesLayer"}, {"_do", true}, {"_layer", 7}}, "_sortingOrder", 7},
        {{{"type", "ChangeSpritesLayer"}, {"_do", false}, {"_layer", 7}}, "_sortingOrder", nullptr},
    };
    for (const Case& c : cases) {
        Bench bench;
        json inactive = Hair("Off", 3, 0);
        inactive["active"] = false;
        const json out = Applied(bench, Prefab({c.tool}, {Hair("A", 0, 0), Hair("B", 1, 0), inactive}));
        for (const char* hair : {"A", "B"}) {
            const json& r = ComponentOf(out, hair, "SpriteRenderer");
            // An absent field is turned into null before comparing, so "nothing was written" can
            // be expected like a value. Reading a missing key of a const JSON object directly is
            // not allowed, hence the contains() test.
            EXPECT_EQ(r.contains(c.field) ? r[c.field] : json(nullptr), c.expected) << c.tool.dump() << " " << hair;
        }
        // Inactive objects are skipped.
        const json& off = ComponentOf(out, "Off", "SpriteRenderer");
        // Both fields are checked in each of the four cases, including the field that the tool at
        // hand does not deal with.
        EXPECT_EQ(off["_sprite"], "art/arrow.svg");
        EXPECT_FALSE(off.contains("_sortingOrder"));
    }
}

TEST(ChangeSpriteRendererToImage, TurnsItsOwnRendererIntoAnImageOrSaysItFoundNone) {
    Bench bench;
    json withRenderer = {{"root",
                          {{"name", "M"},
                           {"components",
                            {{{"type", "SpriteRenderer"}, {"_sprite", "art/arrow.svg"}},
                             {{"type", "ChangeSpriteRendererToImage"}, {"_change", true}}}}}}};
    const json out = Applied(bench, withRenderer);
    const json& components = out["root"]["components"];
    // The size is asserted before the elements are indexed. There are still two components, but
    // the order has changed: the renderer that was first is gone, the tool moves up to index 0 and
    // the new Image stands at the end with the renderer's sprite.
    ASSERT_EQ(components.size(), 2u) << out.dump(1);
    EXPECT_EQ(components[0]["type"], "ChangeSpriteRendererToImage");
    EXPECT_EQ(components[0]["_change"], false);
    EXPECT_EQ(components[1]["type"], "Image");
    EXPECT_EQ(components[1]["_sprite"], "art/arrow.svg");

    // With no renderer beside it the tool reports a note and not an error. The button is cleared
    // all the same and no Image is added, so running the file again would not repeat the message.
    const json without = {{"root", {{"name", "M"}, {"components", {{{"type", "ChangeSpriteRendererToImage"}, {"_change", true}}}}}}};
    const Outcome o = bench.Tool().Apply(bench.Write("prefabs/none.json", without));
    ASSERT_FALSE(o.error);
    ASSERT_EQ(o.notes.size(), 1u);
    EXPECT_EQ(o.notes[0].Text(), "prefabs/none.json: object M: Sprite renderer not found");
    EXPECT_EQ(json::parse(o.rewritten)["root"]["components"], json({{{"type", "ChangeSpriteRendererToImage"}, {"_change", false}}}));
}

TEST(DependencyAssigner, EachDependentHangsOnTheNearestCarrierFirstOfATie) {
    struct Case {
        bool byX;
        std::vector<std::pair<float, float>> carriers;
        std::vector<std::pair<float, float>> dependents;
        std::vector<std::string> expected; // the carrier each dependent depends on
    };
    // In the first case the carriers differ in y alone, at 0 and 2. A dependent at y 0.9 is 0.9
    // from C0 and 1.1 from C1, so it takes C0; y 1 is a tie and the first carrier wins; y 1.6 is
    // 0.4 from C1. The second case does the same along x: 1 is a tie and goes to C0, while 1.8 is
    // 0.2 from C1.
    const std::vector<Case> cases{
        {false, {{0, 0}, {0, 2}}, {{5, 0.9f}, {5, 1}, {-3, 1.6f}}, {"M/Carry/C0", "M/Carry/C0", "M/Carry/C1"}},
        {true, {{0, 0}, {2, 0}}, {{1, 7}, {1.8f, 0}}, {"M/Carry/C0", "M/Carry/C1"}},
    };
    for (const Case& c : cases) {
        Bench bench;
        json carry = {{"name", "Carry"}, {"children", json::array()}};
        for (size_t i = 0; i < c.carriers.size(); ++i) {
            carry["children"].push_back(Hair("C" + std::to_string(i), c.carriers[i].first, c.carriers[i].second));
        }
        json dependents = {{"name", "Dependents"}, {"children", json::array()}};
        for (size_t i = 0; i < c.dependents.size(); ++i) {
            dependents["children"].push_back(Hair("D" + std::to_string(i), c.dependents[i].first, c.dependents[i].second));
        }
        // _carry and _dependents name the parent objects, and the hairs paired up are the ones
        // beneath them. These are references, so they begin with the root's name "M".
        const json tool = {{"type", "DependencyAssigner"}, {"_byX", c.byX}, {"_carry", "M/Carry"}, {"_dependents", "M/Dependents"}};
        const json out = Applied(bench, Prefab({tool}, {carry, dependents}));
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(ComponentOf(out, "Dependents/D" + std::to_string(i), "Shavable")["_dependency"], c.expected[i])
                << (c.byX ? "by x" : "by y") << ", dependent " << i;
        }
        // The link is written on the dependents' side; a carrier gets no _dependency of its own.
        EXPECT_FALSE(ComponentOf(out, "Carry/C0", "Shavable").contains("_dependency"));
    }
}

TEST(AuthorCommand, AnEmptyReferenceIsAnErrorNamingTheObjectAndTheFileStaysAsItWas) {
    struct Case {
        json tool;
        std::string message;
    };
    const std::vector<Case> cases{
        {{{"type", "DependencyAssigner"}, {"_carry", nullptr}, {"_dependents", "M/A"}}, "DependencyAssigner: _carry is not set"},
        {{{"type", "DependencyAssigner"}, {"_carry", "M/A"}, {"_dependents", nullptr}}, "DependencyAssigner: _dependents is not set"},
        {{{"type", "HairsCollection"}, {"_layer", {"Cutter"}}}, "HairsCollection: _hairs was never filled (set _fillIn once first)"},
    };
    for (const Case& c : cases) {
        Bench bench;
        // The tool sits on a child called Tools and not on the root, so the path in the message
        // has to name the object that holds the component, "M/Tools".
        const json doc = {{"root", {{"name", "M"}, {"children", {{{"name", "Tools"}, {"components", {c.tool}}}, Hair("A", 0, 0)}}}}};
        const std::string file = bench.Write("prefabs/t.json", doc);
        const std::string before = bench.Read(file);
        std::ostringstream out;
        std::ostringstream err;
        // Run is given an absolute path here, yet the message names the file relative to the
        // assets folder. Comparing the whole of `err` also rules out a second message.
        EXPECT_EQ(bench.Tool().Run({(bench.Root() / file).string()}, out, err), 1);
        EXPECT_EQ(err.str(), "prefabs/t.json: object M/Tools: " + c.message + "\n");
        // An error must leave the file alone: the text on disk is compared with what was read
        // before the run, so a partial write would show.
        EXPECT_EQ(bench.Read(file), before);
    }
}

TEST(AuthorCommand, CheckNamesTheFirstChangedLineRunWritesOnlyThatAndThenCheckPasses) {
    Bench bench;
    const json doc = Prefab({{{"type", "ChangeSpritesLayer"}, {"_do", true}, {"_layer", 3}}}, {Hair("A", 0, 0)});
    const std::string file = bench.Write("prefabs/t.json", doc);
    const std::string before = bench.Read(file);
    std::ostringstream out;
    std::ostringstream err;
    // Check exits with 1 when a file would change and with 0 when it would not. It reports the
    // difference without saving it, which the second read of the file confirms.
    EXPECT_EQ(bench.Tool().Check({file}, out, err), 1);
    EXPECT_NE(out.str().find("prefabs/t.json: would change at line "), std::string::npos) << out.str();
    EXPECT_EQ(bench.Read(file), before);

    EXPECT_EQ(bench.Tool().Run({file}, out, err), 0) << err.str();
    const std::string after = bench.Read(file);
    // One setting added after the renderer's last, at its indentation; every other line is as it was.
    std::string expected = before;
    const std::string type = "\"type\": \"SpriteRenderer\"";
    // The JSON library writes object keys in sorted order and "_" sorts before "t", so "type" is
    // the renderer's last line and the new field goes after it with a comma. Six spaces is the
    // depth of a component's fields on a direct child of the root under dump(1). Any other
    // difference, even in spacing, fails the comparison.
    expected.insert(expected.find(type) + type.size(), ",\n      \"_sortingOrder\": 3");
    EXPECT_EQ(after, expected);

    std::ostringstream again;
    // _do is still set in the saved file, so the tool does its work again here, writes the same 3
    // and arrives at the same text. A fresh stream keeps the first check's report out of the
    // failure message.
    EXPECT_EQ(bench.Tool().Check({file}, again, err), 0) << again.str();
}

TEST(AuthorCommand, TheShippedFilesComeBackByteForByte) {
    // This tool is opened on the source assets themselves and not on a Bench copy, so the test
    // must stay with Apply and compare the two texts of its outcome, without calling Run on these
    // files.
    AuthorTool tool(QUILLMERE_SOURCE_ASSETS);
    for (const char* file : {"prefabs/monsters/monster1.json", "prefabs/monsters/monster2.json", "scenes/Main.json"}) {
        const Outcome o = tool.Apply(file);
        // The streamed part is evaluated only when the assertion fails, so the error is not
        // dereferenced when there is none.
        ASSERT_FALSE(o.error) << o.error->Text();
        EXPECT_EQ(o.rewritten, o.original) << file;
        // Without this, two empty texts would count as equal and a file that was not read could
        // pass.
        EXPECT_FALSE(o.original.empty()) << file;
    }
}

namespace {

// A level broken one way, what the lint says of it and which rule says it.
struct BrokenLevel {
    std::string name;
    // Must match the name of an entry of LintRules() exactly, since RuleReport looks the rule up
    // by it.
    std::string rule;
    // A document with "objects" at the top is a scene and one with "root" is a prefab; WriteLevel
    // chooses the folder by that.
    json doc;
    std::vector<std::string> extraFiles; // linted together with it
    // Looked for as a substring of the report, so a fragment such as "monster9.json" is enough,
    // and further findings about the same level do not matter.
    std::string expected;                // a line of the report
};

json Piece(const std::string& name, float x, float y, float w = 0.4f, float h = 0.4f) {
    return json{{"name", name},
                {"position", {x, y}},
                {"components",
                 {{{"type", "Rigidbody2D"}},
                  {{"type", "BoxCollider2D"}, {"_size", {w, h}}},
                  {{"type", "LooseTrigger"}, {"_layer", {"Cutter"}}}}}};
}

// Two pieces for a ring and a square frame of fence round them, from their outer edges out.
json Bordered(json hair, bool fenced = true) {
    // Each piece is 0.4 wide, so P1 at (2, 2) covers 1.8 to 2.2 on both axes and P0 mirrors it.
    // The ring's outer edge is therefore a square from -2.2 to 2.2.
    json children = {Piece("P0", -2, -2), Piece("P1", 2, 2)};
    json loose = {"M/Borders/P0", "M/Borders/P1"};
    if (fenced) {
        // The frame starts exactly where the ring ends. Fence 0 is 4 high around y 4.2, so it
        // covers 2.2 to 6.2, and its width of 12.4 runs from -6.2 to 6.2. Fence 2 covers x 2.2 to
        // 6.2 and y -2.2 to 2.2, filling the side between the top and bottom pieces. Resizing P0
        // or P1 means recomputing these numbers, or gaps open at the joins.
        for (const json& f : {Piece("Fence 0", 0, 4.2f, 12.4f, 4), Piece("Fence 1", 0, -4.2f, 12.4f, 4),
                              Piece("Fence 2", 4.2f, 0, 4, 4.4f), Piece("Fence 3", -4.2f, 0, 4, 4.4f)}) {
            children.push_back(f);
            // A piece has to be in the child list and, by its full path, in _loose, so both are
            // filled in the same step.
            loose.push_back("M/Borders/" + f["name"].get<std::string>());
        }
    }
    json borders = {{"name", "Borders"},
                    {"components", {{{"type", "Borders"}, {"_loose", loose}, {"_layer", {"Cutter"}}}}},
                    {"children", children}};
    return Prefab(json::array(), {std::move(hair), borders});
}

// A level the lint passes.
json SoundLevel() {
    // The hair at the origin lies well inside the ring, the frame is complete, and the Hairs list
    // names the one hair once. Every lint rule is run over this level and must stay silent, so a
    // new rule may need something added here.
    json fine = Bordered(Hair("A", 0, 0));
    fine["root"]["components"] = {{{"type", "Hairs"}, {"_hairs", {"M/A"}}}};
    return fine;
}

std::vector<BrokenLevel> BrokenLevels() {
    // The rows below change one thing each. Prefab() gets an empty tool list first and the root's
    // components are then replaced, because the Hairs list has to name children that are already
    // laid out.
    json twice = Prefab(json::array(), {Hair("A", 0, 0), Hair("B", 1, 0)});
    twice["root"]["components"] = {{{"type", "Hairs"}, {"_hairs", {"M/A", "M/B", "M/A"}}}};
    json empty = Prefab(json::array(), {Hair("A", 0, 0)});
    empty["root"]["components"] = {{{"type", "Hairs"}, {"_hairs", json::array()}}};
    json stamped = Prefab(json::array(), {Hair("A", 0, 0)});
    // Index 3 is the hair component made by Hair(). {"Edge"} reads as mask 512, bit 9, where
    // "Cutter" is 256, bit 8; these are the two numbers in the expected message.
    stamped["root"]["children"][0]["components"][3]["_layer"] = {"Edge"};
    json missingArt = Prefab(json::array(), {Hair("A", 0, 0)});
    missingArt["root"]["children"][0]["components"][2]["_sprite"] = "art/no-such.svg";
    // This factory is sound in itself and lists monster1 alone. The finding comes from linting
    // monster2 beside it, which no factory names.
    const json factory = {{"objects", {{{"name", "Factory"}, {"components", {{{"type", "MonsterFactory"}, {"_monsters", {{{"prefab", "prefabs/monsters/monster1.json"}}}}}}}}}}};
    const json missingPrefab = {{"objects", {{{"name", "Factory"}, {"components", {{{"type", "MonsterFactory"}, {"_monsters", {{{"prefab", "prefabs/monsters/monster9.json"}}}}}}}}}}};
    // The second template is a monster's data file, no prefab: refused though the game reads it only at level 2.
    const json brokenLater = {{"objects", {{{"name", "Factory"}, {"components", {{{"type", "MonsterFactory"}, {"_monsters", {{{"prefab", "prefabs/monsters/monster1.json"}}, {{"prefab", "monsters/monster1.json"}}}}}}}}}}};
    // Columns are the name, the rule, the document, the extra files and the expected text. For
    // "under a border" the hair at (1.9, 1.9) is 0.1 wide and covers 1.85 to 1.95, inside P1's 1.8
    // to 2.2. For "outside the ring" it sits at x 5, past the outer edge at 2.2.
    return {
        {"no hairs", "goal lists", empty, {}, "prefabs/t.json: object M: no hairs: the Hairs list is empty"},
        {"no Shavable", "prefab without hairs", Prefab(json::array(), json::array()), {}, "prefabs/t.json: object M: no hairs: the prefab holds no Shavable"},
        {"listed twice", "goal lists", twice, {}, "prefabs/t.json: object M: hair 'M/A' is listed twice in Hairs"},
        {"stacked", "stacked hairs", Prefab(json::array(), {Hair("A", 0, 0), Hair("B", 0, 0)}), {}, "prefabs/t.json: object M/B: stacked on hair 'M/A' (the same position)"},
        {"not stamped", "cutting layers", stamped, {}, "prefabs/t.json: object M/A: layers not stamped: cutting layer mask 512 where the Cutter layer expects 256"},
        {"under a border", "hairs inside the ring", Bordered(Hair("A", 1.9f, 1.9f)), {}, "prefabs/t.json: object M/A: under border piece 'M/Borders/P1' (their colliders overlap)"},
        {"outside the ring", "hairs inside the ring", Bordered(Hair("A", 5, 0)), {}, "prefabs/t.json: object M/A: outside the border ring of 'M/Borders'"},
        {"no fence", "ring fenced", Bordered(Hair("A", 0, 0), false), {},
         "prefabs/t.json: object M/Borders: the outside of the ring is not fenced: a barber at (2.30, 1.79), beyond the "
         "ring, touches no border piece"},
        {"missing art", "file problems", missingArt, {}, "art/no-such.svg"},
        {"prefab not in the factory", "monsters in the factory", factory, {"prefabs/monsters/monster1.json", "prefabs/monsters/monster2.json"},
         "prefabs/monsters/monster2.json: no MonsterFactory of the given scenes lists this monster"},
        {"factory names a missing prefab", "file problems", missingPrefab, {}, "monster9.json"},
        {"factory names a broken later prefab", "file problems", brokenLater, {},
         "component 'MonsterFactory', field '_monsters': prefab 'monsters/monster1.json' is broken (see above)"},
    };
}

std::vector<std::string> WriteLevel(Bench& bench, const BrokenLevel& c) {
    const bool scene = c.doc.contains("objects");
    // The level itself comes first in the list. The extra files are not written: they name prefabs
    // that Bench has already copied into its folder.
    std::vector<std::string> files{bench.Write(scene ? "scenes/t.json" : "prefabs/t.json", c.doc)};
    files.insert(files.end(), c.extraFiles.begin(), c.extraFiles.end());
    return files;
}

// What one rule alone finds over the model of `files`.
std::string RuleReport(const Bench& bench, const std::string& name, const std::vector<std::string>& files) {
    using namespace Quillmere::Authoring;
    // Goes round AuthorTool and builds the lint model directly, so the findings of one rule can be
    // seen without those of the others.
    const ToolFiles tool(bench.Root());
    const LintModel model = ReadLintModel(tool, files);
    const auto& rules = LintRules();
    const auto rule = std::find_if(rules.begin(), rules.end(), [&](const LintRule& r) { return r.name == name; });
    if (rule == rules.end()) {
        // A misspelt rule name has to fail by itself: the empty report returned next would
        // otherwise look like a rule that found nothing.
        ADD_FAILURE() << "no rule " << name;
        return {};
    }
    std::vector<Finding> found;
    // A rule comes in one of two kinds. With inFile set it is called once per file and the
    // findings are joined in file order; with inFile null, acrossFiles must be set and is called
    // once over the whole model.
    if (rule->inFile != nullptr) {
        for (const LintFile& f : model.files) {
            const auto some = rule->inFile(model, f);
            found.insert(found.end(), some.begin(), some.end());
        }
    } else {
        found = rule->acrossFiles(model);
    }
    std::string text;
    for (const auto& f : found) {
        text += f.Text() + "\n";
    }
    return text;
}

} // namespace

TEST(AuthorLint, EachBrokenLevelIsReportedWithItsFileAndObject) {
    for (const BrokenLevel& c : BrokenLevels()) {
        Bench bench;
        const auto files = WriteLevel(bench, c);
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(bench.Tool().LintCommand(files, out, err), 1) << c.name;
        // Several rules may speak about one broken level, so the report has to contain the
        // expected text and need not equal it. The next test pins each finding to its own rule.
        EXPECT_NE(out.str().find(c.expected), std::string::npos) << c.name << ":\n" << out.str();
    }
    // And a sound level passes.
    Bench bench;
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(bench.Tool().LintCommand({bench.Write("prefabs/t.json", SoundLevel())}, out, err), 0) << out.str();
}

TEST(AuthorLint, EachRuleAloneFindsItsBrokenLevelAndNothingInASoundOne) {
    // Collects the rules that have a broken level. The loop at the end compares it with
    // LintRules(), so a rule added without a row in BrokenLevels() fails there.
    std::set<std::string> tried;
    for (const BrokenLevel& c : BrokenLevels()) {
        Bench bench;
        const std::string report = RuleReport(bench, c.rule, WriteLevel(bench, c));
        EXPECT_NE(report.find(c.expected), std::string::npos) << c.name << " by " << c.rule << ":\n" << report;
        tried.insert(c.rule);
    }
    for (const auto& rule : Quillmere::Authoring::LintRules()) {
        Bench bench;
        EXPECT_EQ(RuleReport(bench, rule.name, {bench.Write("prefabs/t.json", SoundLevel())}), "") << rule.name;
        // The reach has its own levels below.
        EXPECT_TRUE(tried.count(rule.name) != 0 || std::string(rule.name) == "reachable from the landing") << rule.name;
    }
}

// A picture cut short is found before shipping, by the same check the game loads it with.
TEST(AuthorLint, APictureCutShortIsReportedWithItsLine) {
    Bench bench;
    const std::string coin = bench.Read("art/coin.svg");
    // The stream is a temporary, closed at the end of this statement, so the file is complete on
    // disk before the lint reads it. Binary mode keeps the bytes as they were read.
    std::ofstream(bench.Root() / "art" / "cut.svg", std::ios::binary) << coin.substr(0, coin.size() / 2);
    json doc = Prefab(json::array(), {Hair("A", 0, 0)});
    doc["root"]["children"][0]["components"][2]["_sprite"] = "art/cut.svg";
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(bench.Tool().LintCommand({bench.Write("prefabs/t.json", doc)}, out, err), 1);
    EXPECT_NE(out.str().find("asset 'art/cut.svg': line 7: the file ends before its elements close"), std::string::npos)
        << out.str();
}

namespace {

// A level of two rooms: the barbers land in the left one; a wall thicker than an arm and both barbers
// parts it from the right one, where one hair is; a slot between two pieces leads to a hair that only
// a landing within a few hundredths of the slot's middle can touch.
// `sides` is how thick the rooms' west and east sides are: thin ones are stepped over.
json TwoRooms(float slotHalfWidth, float sides = 1.5f) {
    const auto piece = [](const std::string& name, float x, float y, float w, float h) {
        return json{{"name", name},
                    {"position", {x, y}},
                    {"components",
                     {{{"type", "Rigidbody2D"}},
                      {{"type", "BoxCollider2D"}, {"_size", {w, h}}},
                      {{"type", "LooseTrigger"}, {"_layer", {"Cutter"}}}}}};
    };
    // The rooms' inner edges stay put whatever `sides` is: West is centred half its width left of
    // -1.5 and East half its width right of 3.5. North and South leave y -1.5 to 1.5 free, and
    // Wall fills x 1 to 2.5 between the rooms. The slot's pieces end at -0.8 minus and plus
    // slotHalfWidth, from y 0.75 up to North's edge at 1.5, so the gap is twice slotHalfWidth
    // wide.
    const json pieces = {piece("West", -1.5f - sides / 2, 0, sides, 6),
                         piece("East", 3.5f + sides / 2, 0, sides, 6),
                         piece("North", 1, 2.25f, 8, 1.5f),
                         piece("South", 1, -2.25f, 8, 1.5f),
                         piece("Wall", 1.75f, 0, 1.5f, 3),
                         piece("SlotWest", -0.8f - slotHalfWidth - 0.25f, 1.125f, 0.5f, 0.75f),
                         piece("SlotEast", -0.8f + slotHalfWidth + 0.25f, 1.125f, 0.5f, 0.75f)};
    json loose = json::array();
    for (const auto& p : pieces) {
        loose.push_back("M/Borders/" + p["name"].get<std::string>());
    }
    // The first five lie in the left room, with Pocket inside the slot, and Beyond is in the right
    // one. Findings are compared as an ordered list, so Pocket has to stay ahead of Beyond.
    json hairs = {Hair("Start", 0.5f, 0),     Hair("Low", 0, -1.2f),          Hair("Corner", -1.2f, -1.2f),
                  Hair("High", 0.7f, 1.2f), Hair("Pocket", -0.8f, 0.95f), Hair("Beyond", 3, 0)};
    // _positionToStartGame points to the Landing object at the origin, in the left room, and that
    // is where the reach starts from.
    json view = {{"type", "MonsterView"}, {"_data", "monsters/monster4.json"}, {"_positionToStartGame", "M/Landing"},
                 {"_borders", "M/Borders"}};
    for (const char* unused : {"_bubbleDialog", "_monster", "_highlight", "_startCamera", "_goal", "_photos",
                               "_outlineBlinking", "_pointToInsertPerfume"}) {
        view[unused] = nullptr;
    }
    json doc = Prefab({view},
                      {{{"name", "Landing"}, {"position", {0, 0}}},
                       {{"name", "Hairs"}, {"children", hairs}},
                       {{"name", "Borders"},
                        {"components", {{{"type", "Borders"}, {"_loose", loose}, {"_layer", {"Cutter"}}}}},
                        {"children", pieces}}});
    return doc;
}

// A scene of barbers only: `arm` apart, each of the shipped radius.
json BarbersScene(float arm) {
    // The radius of 0.2 is scaled by 0.42 to 0.084, the same barber radius the lint assumes when
    // no scene is given.
    const auto barber = [](const std::string& name, float x) {
        return json{{"name", name},
                    {"position", {x, 0}},
                    {"scale", {0.42, 0.42, 1}},
                    {"components", {{{"type", "CircleCollider2D"}, {"_radius", 0.2}}}}};
    };
    // References in a scene begin at a top-level object's name, here "Barbers". The distance
    // between the two pivots is the arm: for an arm of 2 they stand at x -1 and 1.
    json rotation = {{"type", "Rotation"}, {"_leftPivot", "Barbers/Left"}, {"_rightPivot", "Barbers/Right"}};
    for (const char* unused : {"_rotator", "_rightTrail", "_leftTrail", "_barbersSprites"}) {
        rotation[unused] = nullptr;
    }
    return {{"objects",
             {{{"name", "Barbers"},
               {"components", {rotation}},
               {"children", {barber("Left", -arm / 2), barber("Right", arm / 2)}}}}}};
}

} // namespace

TEST(AuthorLint, OnlyTheHairsNoBarberCanReachAreReported) {
    struct Case {
        std::string name;
        float slotHalfWidth;
        float sides;
        std::optional<float> sceneArm; // the barbers of a scene linted with the level; else the defaults
        std::vector<std::string> unreachable;
    };
    // The slot clears a barber (0.084 either side) by 0.032 when open, and not at all when narrowed.
    const std::vector<Case> cases{
        {"the slot open", 0.1f, 1.5f, std::nullopt, {"M/Hairs/Beyond"}},
        {"the slot narrowed shut", 0.08f, 1.5f, std::nullopt, {"M/Hairs/Pocket", "M/Hairs/Beyond"}},
        {"a scene's shipped barbers", 0.1f, 1.5f, 1.0f, {"M/Hairs/Beyond"}},
        {"a scene's barbers with an arm that spans the wall", 0.1f, 1.5f, 2.0f, {}},
        // Out over the thin west side, round the outside and in over the thin east one.
        {"thin sides", 0.1f, 0.3f, std::nullopt, {}},
        {"thin sides, the slot shut", 0.08f, 0.3f, std::nullopt, {"M/Hairs/Pocket"}},
    };
    for (const Case& c : cases) {
        Bench bench;
        std::vector<std::string> files{bench.Write("prefabs/t.json", TwoRooms(c.slotHalfWidth, c.sides))};
        if (c.sceneArm) {
            files.push_back(bench.Write("scenes/s.json", BarbersScene(*c.sceneArm)));
        }
        std::vector<Quillmere::Authoring::Finding> notes;
        const auto findings = bench.Tool().Lint(files, &notes);
        std::vector<std::string> got;
        for (const auto& f : findings) {
            // The rooms are a maze with no fence round it: that finding is the fence rule's, not this test's.
            if (f.message.find("not fenced") == std::string::npos) {
                got.push_back(f.Text());
            }
        }
        std::vector<std::string> expected;
        for (const auto& path : c.unreachable) {
            expected.push_back("prefabs/t.json: object " + path + ": no barber can reach this hair");
        }
        // The full list is compared, so besides the fence finding these rooms must not set off any
        // other lint rule.
        EXPECT_EQ(got, expected) << c.name;
        // The reach rule alone says just that.
        std::string alone;
        for (const auto& line : expected) {
            alone += line + "\n";
        }
        EXPECT_EQ(RuleReport(bench, "reachable from the landing", files), alone) << c.name;
        // Without a scene the lint says which barbers it assumed; with one it has nothing to assume.
        ASSERT_EQ(notes.size(), c.sceneArm ? 0u : 1u) << c.name;
        if (!c.sceneArm) {
            EXPECT_NE(notes[0].Text().find("arm of 1 and a barber radius of 0.084"), std::string::npos) << notes[0].Text();
        }
    }
}

TEST(Reach, DistanceToARotatedScaledBoxCircleAndChain) {
    using Platform::ColliderShape;
    using Platform::Vector2;
    // A 2 x 1 box turned a quarter: it spans x in [-0.5, 0.5], y in [-1, 1].
    const ColliderShape box{ColliderShape::Kind::Polygon, {{0.5f, -1}, {0.5f, 1}, {-0.5f, 1}, {-0.5f, -1}}, 0};
    const ColliderShape circle{ColliderShape::Kind::Circle, {{3, 0}}, 0.5f};
    const ColliderShape chain{ColliderShape::Kind::Chain, {{0, 3}, {2, 3}}, 0};
    struct Case {
        Vector2 p;
        ColliderShape shape;
        float expected;
    };
    // Points inside the box or circle are at distance 0. From (1.5, 2) the nearest point of the
    // box is its corner (0.5, 1), one unit off on each axis. (3, 2) is 2 from the circle's centre
    // less the radius of 0.5. The chain is a line without an inside: (1, 4) is 1 above it and (-1,
    // 3) is 1 past its end.
    const std::vector<Case> cases{
        {{0, 0}, box, 0},       {{0.2f, 0.9f}, box, 0},     {{0, 1.5f}, box, 0.5f}, {{1.5f, 0}, box, 1},
        {{1.5f, 2}, box, std::hypot(1.0f, 1.0f)}, {{3, 0}, circle, 0}, {{3, 2}, circle, 1.5f},
        {{1, 4}, chain, 1},     {{-1, 3}, chain, 1},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(Quillmere::Authoring::Distance(c.p, {c.shape}), c.expected, 1e-5f) << c.p.x << "," << c.p.y;
    }
}

namespace {

// A hand-made template's border: `count` pieces round a circle of `radius`, turned along it
// counter-clockwise, as the layout lays a ring (no gap a barber fits in); `dent` puts one piece on the
// middle's far side.
json RingTemplate(int count, float radius, bool dent = false) {
    json pieces = json::array();
    json loose = json::array();
    for (int i = 0; i < count; ++i) {
        const float a = 2 * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(count);
        // The negative radius carries piece 3 through the middle to the opposite side, so going
        // round by index the angle jumps back there.
        const float r = dent && i == 3 ? -0.5f : radius;
        // The extra 90 degrees turn the box so that its 0.45 side follows the circle and its 0.3
        // side points outwards. With 28 pieces at radius 2 the centres are about 0.448 apart, just
        // under 0.45, so neighbours meet, and the outer edge is at 2 + 0.15 = 2.15.
        pieces.push_back({{"name", "Piece " + std::to_string(i)},
                          {"rotation", a * 180 / std::numbers::pi_v<float> + 90},
                          {"layer", "Border"},
                          {"position", {r * std::cos(a), r * std::sin(a)}},
                          {"components",
                           {{{"type", "Rigidbody2D"}, {"_bodyType", "Dynamic"}, {"_gravityScale", 0}},
                            {{"type", "BoxCollider2D"}, {"_size", {0.45, 0.3}}},
                            {{"type", "LooseTrigger"}, {"_layer", {"Cutter"}}}}}});
        loose.push_back("M/Borders/Piece " + std::to_string(i));
    }
    // Borders is the root's second child; the fence test below reaches it as index 1.
    return Prefab({{{"type", "Hairs"}, {"_hairs", {"M/Hairs/A"}}}},
                  {{{"name", "Hairs"}, {"children", {Hair("A", 0, 0)}}},
                   {{"name", "Borders"},
                    {"components", {{{"type", "Borders"}, {"_loose", loose}, {"_layer", {"Cutter"}}}}},
                    {"children", pieces}}});
}

std::vector<std::string> FenceFindings(Bench& bench, const std::string& file) {
    std::vector<std::string> out;
    for (const auto& f : bench.Tool().Lint({file})) {
        // Other findings about the template are dropped, so the tests using this depend on the
        // fence rule alone.
        if (f.message.find("not fenced") != std::string::npos) {
            out.push_back(f.Text());
        }
    }
    return out;
}

} // namespace

// The fence verb lays border over everything beyond a hand-made ring, one piece a stretch of ring,
// and the lint and check hold the template to it.
TEST(AuthorFence, FenceLaysBorderBeyondTheRingThatLintAndCheckHoldTo) {
    Bench bench;
    const std::string file = bench.Write("prefabs/monsters/ring.json", RingTemplate(28, 2.0f));
    ASSERT_EQ(FenceFindings(bench, file).size(), 1u) << "a bare ring is open beyond";

    std::ostringstream out;
    std::ostringstream err;
    ASSERT_EQ(bench.Tool().FenceCommand({file}, out, err), 0) << err.str();
    const json fenced = json::parse(bench.Read(file));
    const json& borders = *At(fenced, "Borders");
    ASSERT_EQ(borders["children"].size(), 56u) << "the ring's 28 pieces, then 28 of fence";
    EXPECT_EQ(borders["children"][28]["name"], "Fence 0");
    EXPECT_EQ(borders["components"][0]["_loose"].size(), 56u);
    EXPECT_EQ(borders["components"][0]["_loose"][55], "M/Borders/Fence 27");
    // Each piece of fence starts at the outer edge of its two ring pieces and reaches 3 units past.
    const json& first = borders["children"][28]["components"][1];
    EXPECT_EQ(first["type"], "PolygonCollider2D");
    // Ring piece 0 stands at angle 0, so its outer edge is at x 2.15, and 3 units further out is
    // 5.15.
    EXPECT_NEAR(first["_points"][0][0].get<double>(), 2.15, 1e-3);
    EXPECT_NEAR(first["_points"][3][0].get<double>(), 5.15, 1e-3);
    EXPECT_EQ(FenceFindings(bench, file), std::vector<std::string>{});

    std::ostringstream again;
    EXPECT_EQ(bench.Tool().FenceCommand({file}, again, err), 0);
    EXPECT_NE(again.str().find("unchanged"), std::string::npos) << "laying it twice makes the same file: " << again.str();
    EXPECT_EQ(bench.Tool().Check({file}, out, err), 0) << out.str();

    // A gap in the fence is found, and a ring piece moved makes check ask for the fence again.
    json gap = fenced;
    gap["root"]["children"][1]["children"].erase(33); // Fence 5
    // _loose runs parallel to the children: 28 ring pieces and then the fence, so index 33 is
    // Fence 5 in both. It is taken out of both, or the list would name a piece that is gone.
    gap["root"]["children"][1]["components"][0]["_loose"].erase(33);
    const std::string gapped = bench.Write("prefabs/monsters/gap.json", gap);
    const auto found = FenceFindings(bench, gapped);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NE(found[0].find("prefabs/monsters/gap.json: object M/Borders: the outside of the ring is not fenced: a barber at ("),
              std::string::npos)
        << found[0];
    json moved = fenced;
    // Piece 0 moves out from x 2 to 2.2, which takes its outer edge from 2.15 to 2.35. The fence
    // in the file was laid for the old ring, and Check notices by comparing it with what would be
    // laid now.
    moved["root"]["children"][1]["children"][0]["position"] = {2.2, 0};
    bench.Write(file, moved);
    std::ostringstream checked;
    EXPECT_EQ(bench.Tool().Check({file}, checked, err), 1);
    EXPECT_NE(checked.str().find("its fence is not what fence lays beyond its ring"), std::string::npos) << checked.str();

    // A ring that turns back as seen from its middle cannot be fenced: the file is left as it was.
    const std::string dented = bench.Write("prefabs/monsters/dent.json", RingTemplate(28, 2.0f, true));
    const std::string before = bench.Read(dented);
    std::ostringstream failed;
    EXPECT_EQ(bench.Tool().FenceCommand({dented}, out, failed), 1);
    EXPECT_NE(failed.str().find("prefabs/monsters/dent.json: 'Borders': the ring turns back at Piece "), std::string::npos)
        << failed.str();
    // The failed verb must not leave a half-fenced template behind, so the text on disk is
    // compared with the one read before the call.
    EXPECT_EQ(bench.Read(dented), before);
}
