/*
 * Reads the kit file into a Kit, checking the settings on the way so that the layout code can use
 * them without looking again. ReadKit parses the document, then fills the hair kinds, the scenery
 * and the characters, with one Reader that carries the file's name into the errors. A failed check
 * ends the reading with an error naming the setting, so a half-filled Kit is not returned. Values
 * that are only copied to the template stay as Json, while those the layout calculates with become
 * doubles.
 */
#include "authoring/layout/Kit.h"

#include "platform/json/JsonText.h"

#include <fmt/format.h>

#include <algorithm>
#include <system_error>

namespace Quillmere::Authoring::LayoutParts {

namespace {

// A face this many times its picture's frame would spill far past the screen.
constexpr double kMostFaceScale = 10;

// Numbers in picture pixels: on the picture.
std::vector<double> InPicture(const Reader& r, const Json& v, const std::string& where, size_t n) {
    // Both ends of the range are allowed. The same test covers radii and widths as well as
    // positions, so a negative radius is refused here too.
    const auto values = r.Numbers(v, where, n);
    for (const double x : values) {
        if (x < 0 || x > kPictureSize) {
            r.Fail(where, fmt::format("must be picture pixels, from 0 to {}", kPictureSize));
        }
    }
    return values;
}

// Kinds are appended in the order the file lists them, because Json keeps its keys in order;
// sorting them would change what an index into kit.kinds means.
void ReadHairKinds(const Reader& r, const Json& doc, Kit& kit) {
    const Json& kinds = r.At(doc, "hairKinds", "");
    if (!kinds.is_object() || kinds.empty()) {
        r.Fail("hairKinds", "must name at least one kind");
    }
    for (const auto& [kind, v] : kinds.items()) {
        kit.kinds.push_back({kind, r.Text(v, "sprite", "hairKinds." + kind), r.Vector(v, "collider", 2, "hairKinds." + kind)});
    }
    kit.insects = r.At(doc, "insects", "");
    if (!kit.insects.is_array() || kit.insects.empty() ||
        !std::all_of(kit.insects.begin(), kit.insects.end(), [](const Json& x) { return x.is_string(); })) {
        r.Fail("insects", "must be a list of pictures");
    }
}

// The bubble, the first shot of the camera and the photos: the same for every character.
void ReadScenery(const Reader& r, const Json& doc, Kit& kit) {
    const Json& bubble = r.At(doc, "bubble", "");
    kit.bubblePosition = r.Vector(bubble, "position", 2, "bubble");
    // Number is called here just for its check. The value is then stored as Json, so a scale
    // written as 1 stays a whole number and 1.0 stays a float; the camera size and the photo
    // rotations below are handled the same way.
    r.Number(bubble, "scale", "bubble");
    kit.bubbleScale = bubble.at("scale");
    kit.bubbleFlip = r.At(bubble, "flipX", "bubble").is_boolean() && bubble.at("flipX").get<bool>();
    const Json& shot = r.At(doc, "startShot", "");
    kit.cameraPosition = r.Vector(shot, "position", 3, "startShot");
    r.Number(shot, "size", "startShot");
    kit.cameraSize = shot.at("size");
    const Json& photos = r.At(doc, "photos", "");
    if (!photos.is_array()) {
        r.Fail("photos", "must be a list");
    }
    for (size_t i = 0; i < photos.size(); ++i) {
        const std::string where = fmt::format("photos[{}]", i);
        r.Number(photos[i], "rotation", where);
        kit.photos.emplace_back(r.Vector(photos[i], "position", 2, where), photos[i].at("rotation"));
    }
}

// A picture of the character, a file under the assets folder: the layout reads the face from it, and
// a name that leads out of the folder (or to a device that never ends) must not be read.
std::string Picture(const Reader& r, const std::filesystem::path& root, const Json& art, const std::string& key,
                    const std::string& where) {
    namespace fs = std::filesystem;
    const std::string name = r.Text(art, key, where);
    const fs::path p(name);
    // Normalising folds the ".." steps together, so "a/../../b.png" becomes "../b.png" and a look
    // at the first part is enough to see that it climbs out of the folder.
    const fs::path normal = p.lexically_normal();
    std::error_code ec;
    // Through links too: one inside the folder must not lead outside it.
    const fs::path inside =
        fs::weakly_canonical(root / normal, ec).lexically_relative(fs::weakly_canonical(root, ec));
    // The order of these tests matters: the empty checks come before the matching begin() is read,
    // since an empty path has no first part. The root name test catches a Windows name such as
    // "C:face.png", which has a drive but is not absolute. Requiring a regular file rules out
    // folders and devices, and with `ec` a failed lookup counts as a refusal instead of throwing a
    // filesystem error.
    if (name.empty() || p.is_absolute() || p.has_root_name() || *normal.begin() == ".." || inside.empty() ||
        *inside.begin() == ".." || !fs::is_regular_file(root / normal, ec)) {
        r.Fail(where + "." + key,
               "must name a picture file under the assets folder, not " + Platform::Excerpt(Json(name).dump(-1, ' ', false, Json::error_handler_t::replace)));
    }
    // The name goes back as written, not in its normal form, so it still has to be joined to the
    // root before the file is opened.
    return name;
}

// Where the eyes, nose and mouth sit and where the barbers land, in picture pixels.
void ReadFeatures(const Reader& r, const Json& c, const std::string& where, Character& ch) {
    const Json& eyes = r.At(c, "eyes", where);
    if (!eyes.is_array() || eyes.empty()) {
        r.Fail(where + ".eyes", "must list at least one eye");
    }
    // The four numbers are the middle x and y, then the two radii, in the order of Ellipse's
    // fields.
    for (size_t i = 0; i < eyes.size(); ++i) {
        const auto e = InPicture(r, eyes[i], fmt::format("{}.eyes[{}]", where, i), 4);
        ch.eyes.push_back({e[0], e[1], e[2], e[3]});
    }
    // A null nose is how the kit says that a face has none; ch.nose then stays empty, and users of
    // it must test for that.
    if (!r.At(c, "nose", where).is_null()) {
        const auto n = InPicture(r, c.at("nose"), where + ".nose", 2);
        ch.nose = P{n[0], n[1]};
    }
    const auto m = InPicture(r, r.At(c, "mouth", where), where + ".mouth", 3);
    ch.mouthX = m[0];
    ch.mouthY = m[1];
    ch.mouthWidth = m[2];
    const auto l = InPicture(r, r.At(c, "landing", where), where + ".landing", 2);
    ch.landing = {l[0], l[1]};
}

// `where` grows with the nesting, so an error reads like "characters.NAME.art.face". The pictures
// are checked before the numbers, so a kit with both wrong reports the picture first.
Character ReadCharacter(const Reader& r, const std::filesystem::path& root, const std::string& key, const Json& c) {
    const std::string where = "characters." + key;
    Character ch;
    ch.name = key;
    ch.description = r.Text(c, "description", where);
    ch.data = r.Text(c, "data", where);
    const Json& art = r.At(c, "art", where);
    ch.face = Picture(r, root, art, "face", where + ".art");
    ch.happy = Picture(r, root, art, "happy", where + ".art");
    ch.highlight = Picture(r, root, art, "highlight", where + ".art");
    ch.facePosition = r.Vector(c, "facePosition", 2, where);
    ch.faceScale = r.Number(c, "faceScale", where);
    // A scale of 0 would leave the face without size, and a negative one would mirror it; the
    // upper limit itself is allowed.
    if (ch.faceScale <= 0 || ch.faceScale > kMostFaceScale) {
        r.Fail(where + ".faceScale", fmt::format("must be above 0 and at most {}", kMostFaceScale));
    }
    ReadFeatures(r, c, where, ch);
    ch.hairColor = r.Vector(c, "hairColor", 4, where);
    for (const auto& v : ch.hairColor) {
        if (v.get<double>() < 0 || v.get<double>() > 1) {
            r.Fail(where + ".hairColor", "must be four numbers from 0 to 1 (red, green, blue, alpha)");
        }
    }
    return ch;
}

} // namespace

// The characters go into a std::map, so walking them later gives them sorted by name, not in file
// order. An empty characters object is accepted and gives an empty map.
Kit ReadKit(const std::filesystem::path& root, const std::string& name) {
    const Json doc = ReadJson(root, name);
    const Reader r{name};
    Kit kit;
    ReadHairKinds(r, doc, kit);
    ReadScenery(r, doc, kit);
    const Json& characters = r.At(doc, "characters", "");
    if (!characters.is_object()) {
        r.Fail("characters", "must be an object of characters by name");
    }
    for (const auto& [key, c] : characters.items()) {
        kit.characters.emplace(key, ReadCharacter(r, root, key, c));
    }
    return kit;
}

} // namespace Quillmere::Authoring::LayoutParts
