/*
 * Reads a monster's JSON description through one function, Read, that serves both callbacks of the
 * asset type: the check, which wants only a problem text, and the load, which also wants the
 * struct filled. Read stops at the first problem and returns it as text. The load callback turns
 * that text into an AssetError, so a partly filled struct never reaches the caller.
 */
#include "monster/MonsterInMenu.h"

#include "platform/json/JsonText.h"
#include "platform/render/Sprite.h"
#include "platform/scene/FieldCodec.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <fstream>
#include <optional>
#include <sstream>
#include <string_view>

namespace Quillmere::MainMenu {

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

struct Look {
    std::string_view key;
    const Platform::Sprite* MonsterInMenu::*member;
};
// The unknown-key test and the sprite loop in Read both run over this table. The message for an
// unknown key spells the names out by hand, so a new row must be added there too.
constexpr std::array<Look, 3> Looks{{
    {"notShaved", &MonsterInMenu::notShaved},
    {"shavedUnhappy", &MonsterInMenu::shavedUnhappy},
    {"shavedHappy", &MonsterInMenu::shavedHappy},
}};
constexpr std::string_view PositionKey = "positionToSpawn";

std::string Quoted(std::string_view key) { return "\"" + std::string(key) + "\""; }

// Checks the file's content and, with `out`, loads the sprites it names. Empty when it reads.
std::string Read(Platform::AssetDatabase& assets, const fs::path& file, MonsterInMenu* out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return "cannot be read";
    }
    std::stringstream text;
    text << in.rdbuf();
    const auto parsed = Platform::ParseJsonText(text.str());
    if (!parsed) {
        const Platform::JsonProblem& problem = parsed.Error();
        return fmt::format("line {}, column {}: {}", problem.at.line, problem.at.column, problem.What());
    }
    const Json& doc = *parsed;
    if (!doc.is_object()) {
        return "expected an object at the top, found " + Platform::DescribeJson(doc);
    }
    // Unknown keys are looked for before missing ones, so a misspelt "shavedHapy" is reported by
    // its own name rather than as a missing "shavedHappy".
    for (const auto& item : doc.items()) {
        const std::string& key = item.key();
        const bool known = key == "$comment" || key == PositionKey ||
                           std::any_of(Looks.begin(), Looks.end(), [&key](const Look& l) { return l.key == key; });
        if (!known) {
            return "unknown key \"" + Platform::Excerpt(key) +
                   "\" (expected \"notShaved\", \"shavedUnhappy\", \"shavedHappy\", \"positionToSpawn\")";
        }
    }
    for (const Look& look : Looks) {
        const auto it = doc.find(look.key);
        if (it == doc.end()) {
            return Quoted(look.key) + ": missing (the path of a sprite under assets/)";
        }
        if (!it->is_string()) {
            return Quoted(look.key) + ": expected the path of a sprite under assets/, found " +
                   Platform::DescribeJson(*it);
        }
        const std::string path = it->get<std::string>();
        if (const std::string sprite = assets.Check<Platform::Sprite>(path); !sprite.empty()) {
            return Quoted(look.key) + ": " + sprite;
        }
        // Earlier looks are already assigned when a later one fails, so a caller must discard
        // `out` whenever a problem comes back.
        if (out != nullptr) {
            out->*look.member = assets.Get<Platform::Sprite>(path);
        }
    }
    const auto position = doc.find(PositionKey);
    if (position == doc.end()) {
        return Quoted(PositionKey) + ": missing (world [x, y] or [x, y, z])";
    }
    // Read as a Vector3 setting of a scene file is read.
    const Json& xyz = *position;
    // The shape is tested first, so the range test sees only an array of numbers.
    if (!Platform::Detail::NumberArray(xyz, 2, 3) || !Platform::Detail::FloatRangeProblem(xyz).empty()) {
        return Quoted(PositionKey) + ": expected [x, y] or [x, y, z] of numbers a float holds, found " +
               (xyz.is_array() ? Platform::Excerpt(xyz.dump()) : Platform::DescribeJson(xyz));
    }
    if (out != nullptr) {
        // Indexing a const Json array is unchecked, so this relies on the length test above: [0,
        // 0.7] has size 2, xyz[2] is not touched and z becomes 0.
        out->positionToSpawn = {xyz[0].get<float>(), xyz[1].get<float>(), xyz.size() > 2 ? xyz[2].get<float>() : 0.0f};
    }
    return {};
}

} // namespace

void RegisterMonsterInMenuAsset(Platform::AssetDatabase& assets) {
    // Both run outside the database's lock, so reading the named sprites through it is safe.
    assets.RegisterType<MonsterInMenu>(
        {".json"}, [&assets](const fs::path& file) { return Read(assets, file, nullptr); },
        [&assets](const fs::path& file) {
            auto data = std::make_shared<MonsterInMenu>();
            // The load repeats every test on the file as it is now, without relying on an earlier
            // check.
            if (const std::string problem = Read(assets, file, data.get()); !problem.empty()) {
                throw Platform::AssetError("asset '" + file.string() + "': " + problem);
            }
            return data;
        });
}

} // namespace Quillmere::MainMenu
