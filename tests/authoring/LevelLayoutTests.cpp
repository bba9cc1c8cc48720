// Levels laid out from their descriptions, through the content tool's layout and check verbs.

#include "authoring/tool/AuthorTool.h"
#include "authoring/layout/LevelLayout.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using nlohmann::ordered_json;
using Quillmere::Authoring::AuthorTool;
using Quillmere::Authoring::LayOutLevel;
using Quillmere::Authoring::Outcome;

namespace {

constexpr const char* kDescription = "prefabs/monsters/layouts/level14.json";
constexpr const char* kTemplate = "prefabs/monsters/level14.json";
constexpr const char* kKit = "prefabs/monsters/layouts/characters.json";
// A number an edit puts in a file, for the text written in its place.
constexpr int kPlaceholder = 424242;

// A copy of the shipped assets a test may break.
class Shop {
public:
    Shop() {
        const fs::path shipped = QUILLMERE_SOURCE_ASSETS;
        fs::copy_file(shipped / "project.json", _dir.Path() / "project.json");
        for (const char* folder : {"art", "sounds", "monsters", "animations", "prefabs"}) {
            fs::copy(shipped / folder, _dir.Path() / folder, fs::copy_options::recursive);
        }
        _tool = std::make_unique<AuthorTool>(_dir.Path());
    }
    AuthorTool& Tool() { return *_tool; }
    const fs::path& Root() const { return _dir.Path(); }
    std::string Read(const std::string& relative) const { return _dir.Read(relative); }
    ordered_json Json(const std::string& relative) const { return ordered_json::parse(Read(relative)); }
    void Write(const std::string& relative, const ordered_json& doc) const { _dir.Write(relative, doc.dump(1) + "\n"); }
    void Write(const std::string& relative, const std::string& text) const { _dir.Write(relative, text); }

private:
    Testing::TempDir _dir{"quillmere-layout"};
    std::unique_ptr<AuthorTool> _tool;
};

const ordered_json& Child(const ordered_json& o, const std::string& name) {
    for (const auto& c : o.at("children")) {
        if (c.at("name") == name) {
            return c;
        }
    }
    throw std::runtime_error("no child " + name);
}

} // namespace

TEST(LevelLayout, ADescriptionMakesOneTemplateItsSeedMovesTheHairsAndItsCountsHold) {
    Shop shop;
    const std::string once = LayOutLevel(shop.Root(), kDescription);
    EXPECT_EQ(LayOutLevel(shop.Root(), kDescription), once);

    ordered_json description = shop.Json(kDescription);
    const auto check = [&](const std::string& text) {
        const ordered_json doc = ordered_json::parse(text);
        const ordered_json& hairs = Child(doc["root"], "Hairs")["children"];
        EXPECT_GE(hairs.size(), 80U);
        EXPECT_LE(hairs.size(), 400U);
        size_t insects = 0;
        std::map<std::string, std::string> hangsOn; // hair path -> root path
        std::set<std::string> positions;
        for (const auto& h : hairs) {
            positions.insert(h["position"].dump());
            for (const auto& c : h["components"]) {
                insects += c["type"] == "RewardedShavable" ? 1 : 0;
                if (c.contains("_dependency")) {
                    hangsOn["Level14/Hairs/" + h["name"].get<std::string>()] = c["_dependency"];
                }
            }
        }
        EXPECT_EQ(positions.size(), hairs.size()) << "two hairs on one spot";
        EXPECT_EQ(insects, description["insects"].get<size_t>());
        std::set<std::string> roots;
        for (const auto& [hair, root] : hangsOn) {
            roots.insert(root);
            EXPECT_EQ(hangsOn.count(root), 0U) << root << " is a tuft's root and hangs on another";
        }
        EXPECT_EQ(roots.size(), description["tufts"].get<size_t>());
        // The ring, every spur's pieces and the fence beyond the ring, a piece a stretch of ring.
        size_t pieces = 28 + 28;
        for (const auto& s : description["spurs"]) {
            pieces += s["depth"].get<size_t>();
        }
        EXPECT_EQ(Child(doc["root"], "Borders")["children"].size(), pieces);
        return hairs;
    };
    const ordered_json first = check(once);

    description["seed"] = 77;
    shop.Write(kDescription, description);
    const ordered_json second = check(LayOutLevel(shop.Root(), kDescription));
    size_t moved = 0;
    for (size_t i = 0; i < std::min(first.size(), second.size()); ++i) {
        moved += first[i]["position"] != second[i]["position"] ? 1 : 0;
    }
    EXPECT_GT(moved, first.size() / 2);
}

TEST(LevelLayout, EachBrokenDescriptionIsAnErrorNamingFileAndSettingAndTheTemplateStays) {
    struct Case {
        std::string file;
        std::function<void(ordered_json&)> edit;
        std::string message;
    };
    const std::string d = std::string(kDescription) + ": ";
    const std::vector<Case> cases{
        {kDescription, [](ordered_json& j) { j.erase("gap"); }, d + "'gap': missing"},
        {kDescription, [](ordered_json& j) { j["gap"] = "wide"; }, d + "'gap': must be a number"},
        {kDescription, [](ordered_json& j) { j["character"] = "9"; }, d + "'character': no character '9'"},
        {kDescription, [](ordered_json& j) { j["zones"] = {"chin"}; }, d + "'zones': unknown zone \"chin\""},
        {kDescription, [](ordered_json& j) { j["gap"] = 60; }, "hairs grow, a level wants 80 to 400"},
        {kDescription, [](ordered_json& j) { j["spurs"][1]["depth"] = 0; }, d + "'spurs[1].depth': must be a whole number"},
        {kDescription, [](ordered_json& j) { j["kinds"]["wavy"] = 1; }, d + "'kinds.wavy': no such hair kind"},
        {kDescription, [](ordered_json& j) { j["tufts"] = 150; }, d + "'tufts': hairs enough for"},
        {kKit, [](ordered_json& j) { j["characters"]["6"]["art"]["face"] = "art/arrow.svg"; },
         "art/arrow.svg: no path filled with url(#skin)"},
        {kKit, [](ordered_json& j) { j["characters"]["6"]["eyes"][0] = {1, 2}; },
         std::string(kKit) + ": 'characters.6.eyes[0]': must be a list of 4 numbers"},
        // A face the layout would read from outside the folder (a device there might never end).
        {kKit, [](ordered_json& j) { j["characters"]["6"]["art"]["face"] = "/etc/hostname"; },
         std::string(kKit) + ": 'characters.6.art.face': must name a picture file under the assets folder, not \"/etc/hostname\""},
        {kKit, [](ordered_json& j) { j["characters"]["6"]["art"]["face"] = "../project.json"; },
         std::string(kKit) + ": 'characters.6.art.face': must name a picture file under the assets folder"},
        {kKit, [](ordered_json& j) { j["characters"]["6"]["art"]["face"] = "art"; },
         std::string(kKit) + ": 'characters.6.art.face': must name a picture file under the assets folder"},
        {kKit, [](ordered_json& j) { j["characters"]["6"]["art"]["highlight"] = "art/nowhere.svg"; },
         std::string(kKit) + ": 'characters.6.art.highlight': must name a picture file under the assets folder"},
    };
    for (const Case& c : cases) {
        Shop shop;
        const std::string before = shop.Read(kTemplate);
        ordered_json doc = shop.Json(c.file);
        c.edit(doc);
        shop.Write(c.file, doc);
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(shop.Tool().LayoutCommand({kDescription}, out, err), 1) << c.message;
        EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
        EXPECT_EQ(shop.Read(kTemplate), before) << c.message;
    }
    Shop shop;
    shop.Write(kDescription, std::string("{ \"root\": "));
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(shop.Tool().LayoutCommand({kDescription}, out, err), 1);
    EXPECT_NE(err.str().find(d + "line 1, column 11: not valid JSON"), std::string::npos) << err.str();
}

TEST(LevelLayout, AFaceLinkedFromOutsideTheAssetsFolderIsRefused) {
    Shop shop;
    // A good face, but another folder's.
    fs::create_symlink(fs::path(QUILLMERE_SOURCE_ASSETS) / "art/monster6_face.svg", shop.Root() / "art/linked_face.svg");
    ordered_json kit = shop.Json(kKit);
    kit["characters"]["6"]["art"]["face"] = "art/linked_face.svg";
    shop.Write(kKit, kit);
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(shop.Tool().LayoutCommand({kDescription}, out, err), 1);
    EXPECT_NE(err.str().find(std::string(kKit) + ": 'characters.6.art.face': must name a picture file under the assets "
                                                  "folder, not \"art/linked_face.svg\""),
              std::string::npos)
        << err.str();
}

TEST(LevelLayout, NumbersOutOfRangeOrBeyondAFloatOrADoubleAreRefusedNamingFileAndSetting) {
    struct Case {
        std::string file;
        std::function<void(ordered_json&)> edit;
        std::string number;
        std::string message;
        std::string also = {}; // said after the place
    };
    const std::string d = std::string(kDescription) + ": ";
    const std::string k = std::string(kKit) + ": ";
    const auto at = [](const char* key) { return [key](ordered_json& j) { j[key] = kPlaceholder; }; };
    const std::vector<Case> cases{
        {kDescription, [](ordered_json& j) { j["spurs"][0]["depth"] = kPlaceholder; }, "1e30",
         d + "'spurs[0].depth': must be a whole number of pieces, from 1 to 10"},
        {kDescription, [](ordered_json& j) { j["spurs"][0]["depth"] = kPlaceholder; }, "11",
         d + "'spurs[0].depth': must be a whole number of pieces, from 1 to 10"},
        {kDescription, at("insects"), "1e30", d + "'insects': must be a whole number from 0 to 400"},
        {kDescription, at("insects"), "401", d + "'insects': must be a whole number from 0 to 400"},
        {kDescription, at("tufts"), "1e30", d + "'tufts': must be a whole number from 0 to 200"},
        {kDescription, at("tufts"), "-1", d + "'tufts': must be a whole number from 0 to 200"},
        {kDescription, at("seed"), "1e30", d + "'seed': must be a whole number from 0 to 4294967295"},
        {kDescription, at("gap"), "1e39", d + "'gap': the number 1e+39 is beyond what a float holds"},
        {kDescription, at("margin"), "-1e39", d + "'margin': the number -1e+39 is beyond what a float holds"},
        {kDescription, at("gap"), "1e400", d + "line ", "the number 1e400 is out of range"},
        {kDescription, at("seed"), "-1e400", d + "line ", "the number -1e400 is out of range"},
        // JSON has no such numbers: the text is not JSON.
        {kDescription, at("gap"), "NaN", d + "line ", "not valid JSON"},
        {kDescription, at("margin"), "Infinity", d + "line ", "not valid JSON"},
        {kKit, [](ordered_json& j) { j["characters"]["6"]["faceScale"] = kPlaceholder; }, "1e30",
         k + "'characters.6.faceScale': must be above 0 and at most 10"},
        {kKit, [](ordered_json& j) { j["characters"]["6"]["eyes"][0][0] = kPlaceholder; }, "-5",
         k + "'characters.6.eyes[0]': must be picture pixels, from 0 to 900"},
        {kKit, [](ordered_json& j) { j["characters"]["6"]["landing"][1] = kPlaceholder; }, "1e30",
         k + "'characters.6.landing': must be picture pixels, from 0 to 900"},
        {kKit, [](ordered_json& j) { j["bubble"]["position"][0] = kPlaceholder; }, "1e39",
         k + "'bubble.position': the number 1e+39 is beyond what a float holds"},
        {kKit, [](ordered_json& j) { j["startShot"]["size"] = kPlaceholder; }, "3.5e38",
         k + "'startShot.size': the number 3.5e+38 is beyond what a float holds"},
        {kKit, [](ordered_json& j) { j["hairKinds"]["curly"]["collider"][1] = kPlaceholder; }, "1e400",
         k + "line ", "the number 1e400 is out of range"},
    };
    for (const Case& c : cases) {
        Shop shop;
        const std::string before = shop.Read(kTemplate);
        ordered_json doc = shop.Json(c.file);
        c.edit(doc);
        std::string text = doc.dump(1) + "\n";
        const size_t where = text.find(std::to_string(kPlaceholder));
        ASSERT_NE(where, std::string::npos) << c.message;
        text.replace(where, std::to_string(kPlaceholder).size(), c.number);
        shop.Write(c.file, text);
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(shop.Tool().LayoutCommand({kDescription}, out, err), 1) << c.number << ": " << err.str();
        EXPECT_NE(err.str().find(c.message), std::string::npos) << c.number << ": " << err.str();
        EXPECT_NE(err.str().find(c.also), std::string::npos) << c.number << ": " << err.str();
        EXPECT_EQ(shop.Read(kTemplate), before) << c.message;
    }
}

TEST(LevelLayout, FenceRefusesANumberBeyondADoubleNamingTheFileAndLine) {
    Shop shop;
    const std::string file = "prefabs/monsters/monster1.json";
    std::string text = shop.Read(file);
    const size_t where = text.find("\"position\": [") + std::string("\"position\": [").size();
    text.insert(where, "1e400, ");
    shop.Write(file, text);
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(shop.Tool().FenceCommand({file}, out, err), 1) << err.str();
    EXPECT_NE(err.str().find(file + ": line "), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("the number 1e400 is out of range"), std::string::npos) << err.str();
    EXPECT_EQ(shop.Read(file), text);
}

TEST(LevelLayout, CheckFailsOnATemplateEditedByHandAndLayoutMakesItWhatItsDescriptionSays) {
    Shop shop;
    const std::string shipped = shop.Read(kTemplate);
    std::ostringstream out;
    std::ostringstream err;
    ASSERT_EQ(shop.Tool().Check({kTemplate}, out, err), 0) << out.str() << err.str();

    // A hair nudged by hand: the tools have nothing to say about it, the description does.
    std::string edited = shipped;
    const size_t from = edited.find("\"position\": [", edited.find("\"name\": \"Hair 3\""));
    edited.replace(from, edited.find(']', from) + 1 - from, "\"position\": [1.5, 1.5]");
    shop.Write(kTemplate, edited);
    std::ostringstream stale;
    EXPECT_EQ(shop.Tool().Check({kTemplate}, stale, err), 1);
    EXPECT_NE(stale.str().find(std::string(kTemplate) + ": is not what " + kDescription + " makes, at line "), std::string::npos)
        << stale.str();
    std::ostringstream staleByDescription;
    EXPECT_EQ(shop.Tool().Check({kDescription}, staleByDescription, err), 1) << staleByDescription.str();

    std::ostringstream written;
    EXPECT_EQ(shop.Tool().LayoutCommand({kDescription}, written, err), 0) << err.str();
    EXPECT_EQ(shop.Read(kTemplate), shipped);
    std::ostringstream again;
    EXPECT_EQ(shop.Tool().Check({kTemplate, kDescription}, again, err), 0) << again.str() << err.str();
    EXPECT_EQ(fs::exists(shop.Root() / (std::string(kTemplate) + ".author-tmp")), false);
}
