/*
 * Turns a level description into template text, and lays a new fence in a template that already
 * exists. LayOutLevel reads the kit, the description and the skin outline, has LayOut place
 * everything, checks the landing spot and prints the result. FenceTemplate instead edits the
 * parsed template in place, replacing the fence pieces and the paths that name them. The path
 * helpers map between a description under a layouts folder and the template one folder up, and
 * keep the kit from being taken for a level.
 */
#include "authoring/layout/LevelLayout.h"

#include "authoring/layout/Description.h"
#include "authoring/layout/JsonPrinter.h"
#include "authoring/layout/Kit.h"
#include "authoring/layout/Pieces.h"
#include "authoring/layout/Placement.h"
#include "authoring/layout/Settings.h"
#include "authoring/layout/SkinOutline.h"
#include "authoring/layout/TemplateWriter.h"

#include <fmt/format.h>

namespace fs = std::filesystem;

namespace Quillmere::Authoring {

using namespace LayoutParts;

namespace {

// The barbers land here: the orbiting one, an arm's half away, must clear every piece at once by a
// barber's radius and a little more.
constexpr double kLandingHalfArm = 0.5;
constexpr double kBarberRadius = 0.084;
constexpr double kLandingSlack = 0.05;

// Both pointers lead into the document that was searched, so they hold only while it lives and the
// arrays around them are not rebuilt.
struct BordersOfTemplate {
    Json* object = nullptr; // the Borders object under the root
    Json* rule = nullptr;   // its Borders component
};

// The searches run to the end, so with several matches the last one counts. An object without
// components leaves `rule` null and ends in the same error as a missing Borders object.
BordersOfTemplate FindBorders(Json& root, const std::string& file) {
    BordersOfTemplate found;
    if (root.contains("children") && root["children"].is_array()) {
        for (auto& child : root["children"]) {
            if (child.is_object() && child.value("name", "") == "Borders") {
                found.object = &child;
            }
        }
    }
    if (found.object != nullptr) {
        for (auto& c : (*found.object)["components"]) {
            if (c.value("type", "") == "Borders") {
                found.rule = &c;
            }
        }
    }
    if (found.rule == nullptr) {
        throw LayoutError(file + ": 'Borders': no Borders object with its rule under the root");
    }
    return found;
}

// A prefix test: "Fence 3" matches, while "Fencepost" does not, because of the space after the
// name.
bool IsFence(const std::string& name) { return name.rfind(std::string(kFenceName) + " ", 0) == 0; }

} // namespace

// Only the folder directly above the file counts: "a/layouts/x.json" is a layout file,
// "a/layouts/b/x.json" is not. The kit itself passes, so callers that want levels must exclude it
// themselves.
bool IsLayoutFile(const std::string& relative) {
    const fs::path p(relative);
    return p.has_parent_path() && p.parent_path().filename() == kLayouts && p.extension() == ".json";
}

std::string TemplateOfDescription(const std::string& description) {
    const fs::path p(description);
    if (!IsLayoutFile(description) || p.filename() == kKit) {
        return {};
    }
    return (p.parent_path().parent_path() / p.filename()).generic_string();
}

// The reverse of TemplateOfDescription, but it also wants the description to exist on disk. A
// template named like the kit is turned away first, or the kit would be returned as its
// description.
std::optional<std::string> DescriptionOfTemplate(const fs::path& assetsRoot, const std::string& templ) {
    const fs::path p(templ);
    const fs::path description = p.parent_path() / kLayouts / p.filename();
    std::error_code ec;
    if (p.filename() == kKit || !fs::is_regular_file(assetsRoot / description, ec)) {
        return std::nullopt;
    }
    return description.generic_string();
}

std::string LayOutLevel(const fs::path& assetsRoot, const std::string& description) {
    if (TemplateOfDescription(description).empty()) {
        throw LayoutError(description + ": not a level description (those are layouts/NAME.json beside the templates)");
    }
    const std::string kitFile = (fs::path(description).parent_path() / kKit).generic_string();
    // The kit comes first because the description is read against it, and the character found
    // there decides which face picture the outline is taken from.
    const Kit kit = ReadKit(assetsRoot, kitFile);
    const Description d = ReadDescription(assetsRoot, description, kit);
    const Character& c = kit.characters.at(d.character);
    const std::vector<P> outline = SkinOutline(assetsRoot, c.face);
    const Layout layout = LayOut(description, kit, d, outline);
    const double near = DistanceToPieces(layout.pieces, c.FaceFrame()(c.landing));
    // The limits add up to 0.634 world units: a landing spot 0.63 from the nearest piece is
    // refused, one at 0.64 passes. The landing is in picture pixels, so it goes through the face's
    // frame before it is measured.
    if (near <= kLandingHalfArm + kBarberRadius + kLandingSlack) {
        throw LayoutError(fmt::format("{}: 'spurs': the landing spot of character {} is {:.2f} from a border piece", description,
                                      d.character, near));
    }
    return Dump(Template(description, kit, d, c, layout, outline)) + "\n";
}

std::string FenceTemplate(const std::string& text, const std::string& file) {
    Json doc = ParseSettings(text, file);
    if (!doc.contains("root") || !doc["root"].is_object() || !doc["root"].contains("name")) {
        throw LayoutError(file + ": 'root': not a template (a root object with a name)");
    }
    Json& root = doc["root"];
    const std::string rootName = root["name"].get<std::string>();
    const BordersOfTemplate borders = FindBorders(root, file);
    // The ring is the first pieces, as the layout makes it; spurs come after, and the old fence goes.
    std::vector<Piece> ring;
    Json kept = Json::array();
    for (auto& child : (*borders.object)["children"]) {
        const std::string name = child.value("name", "");
        if (IsFence(name)) {
            continue;
        }
        // Only the first 28 children that have a position shape the ring; later ones, such as
        // spurs, are kept but do not bend the fence. A piece without a rotation counts as
        // unturned.
        if (ring.size() < static_cast<size_t>(kRingPieces) && child.contains("position")) {
            const Json& pos = child["position"];
            ring.push_back({name, {pos[0].get<double>(), pos[1].get<double>()}, child.value("rotation", 0.0)});
        }
        kept.push_back(child);
    }
    Json looses = Json::array();
    const std::string prefix = rootName + "/Borders/" + kFenceName + " ";
    // Paths to the old fence must go along with its objects, or the rule would list pieces twice
    // once the new ones are added under the same names.
    for (const auto& l : (*borders.rule)["_loose"]) {
        if (l.get<std::string>().rfind(prefix, 0) != 0) {
            looses.push_back(l);
        }
    }
    for (auto& f : FenceObjects(ring, file)) {
        // The path is built before the object is moved into `kept`, since a moved-from Json no
        // longer has its name.
        looses.push_back(rootName + "/Borders/" + f["name"].get<std::string>());
        kept.push_back(std::move(f));
    }
    (*borders.object)["children"] = std::move(kept);
    (*borders.rule)["_loose"] = std::move(looses);
    return Dump(doc) + "\n";
}

} // namespace Quillmere::Authoring
