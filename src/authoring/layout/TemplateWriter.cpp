/*
 * Builds the JSON template of a level's scene from a finished layout. Template sets up a Writer
 * over its arguments, has it make the face, borders, outline, photos, bubble and camera, and hangs
 * these with the hairs and two marker points under one root that carries the MonsterView
 * component. Objects refer to one another by path text starting at the root's name, so an object's
 * name must stay the same wherever it is spelt, including the hair dependencies written in
 * Placement.cpp. Points in picture pixels pass through the character's frame on the way; the
 * layout's pieces and spur lines are already placed.
 */
#include "authoring/layout/TemplateWriter.h"

#include "authoring/layout/LevelLayout.h"

#include <fmt/format.h>

namespace Quillmere::Authoring::LayoutParts {

namespace {

// Sorting orders: face below the resting hairs (they pick 0..200 at start), the highlight between
// them, bubble and photos above, the outline over them all, all below the barbers (1050..1100).
constexpr int kFaceOrder = -10;
constexpr int kHighlightOrder = -5;
constexpr int kOutlineOrder = 900; // over the hairs (0..199), under the barbers (1050..1100)
constexpr int kBubbleOrder = 500;
constexpr int kPhotoOrder = 600;
// Leaves room for each photo's two sprites: photo 0 uses 600 and 601, photo 1 uses 610 and 611, so
// a later photo covers an earlier one whole.
constexpr int kPhotoOrderStep = 10;

constexpr double kOutlineWidth = 0.1;
constexpr double kSpurLineWidth = 0.16;
constexpr size_t kOutlinePointStep = 3; // every third point of the skin's outline is drawn
constexpr double kBlinkPeriod = 0.5;
constexpr double kBlinkBrightest = 0.9;
constexpr double kPhotoScale = 0.3; // two photos fit between the top row of buttons and the reward
// The frame's dark window sits 70 pixels above the frame's centre; the face's 900-pixel frame goes in
// at 0.62 so the whole head shows in it.
constexpr double kPhotoFaceScale = 0.62;
// Measured inside the photo, whose own scale applies to it as well: 0.7 * 0.3 = 0.21 in the space
// of the Photos object.
constexpr double kPhotoFaceLift = 0.7;

Json Position(P p) { return Json::array({R3(p.x), R3(p.y)}); }
Json Point3(P p) { return Json::array({R3(p.x), R3(p.y), 0}); }

// The braces hold pairs that start with a string, which the JSON library reads as an object. Lists
// are spelt Json::array so that they are never taken for one. Callers add further keys to the
// result, such as `_color` or `_flipX`.
Json Sprite(const std::string& path, int order) {
    return Json{{"type", "SpriteRenderer"}, {"_sprite", path}, {"_sortingOrder", order}};
}

// A line of the outline's colour, hidden until it blinks; `width` 0 for the outline's own.
Json OutlineRenderer(Json positions, double width) {
    // With a width given, the line tapers from it to 0.1. Spur lines run from the outline to the
    // tip, so they go from 0.16 down to 0.1, while the outline stays 0.1 throughout. The fourth
    // colour value, 0, is the alpha that hides the line.
    return Json{{"type", "LineRenderer"},
                {"_positions", std::move(positions)},
                {"_startWidth", width == 0 ? Json(kOutlineWidth) : Json(width)},
                {"_endWidth", width == 0 ? Json(kOutlineWidth) : Json(0.1)},
                {"_startColor", Json::array({1, 0.93, 0.45, 0})},
                {"_endColor", Json::array({1, 0.93, 0.45, 0})},
                {"_sortingOrder", kOutlineOrder}};
}

// Holds references to everything but the frame, so it must not outlive the arguments of Template.
struct Writer {
    const std::string& file;
    const Kit& kit;
    const Description& d;
    const Character& c;
    const Layout& layout;
    Frame frame;

    // Gives the full path from the root: with a root named "Level", "Face/Beard Highlight" becomes
    // "Level/Face/Beard Highlight".
    std::string Path(const std::string& names) const { return d.root + "/" + names; }

    Json Face() const {
        Json hairPaths = Json::array();
        // The hairs are children of the separate Hairs object, so the face's component reaches
        // them by path. Names are read back from the hair objects themselves, which keeps the two
        // in step; insects are in this list too.
        for (const auto& h : layout.hairs) {
            hairPaths.push_back(Path("Hairs/" + h["name"].get<std::string>()));
        }
        Json highlight = Sprite(c.highlight, kHighlightOrder);
        // Alpha 0, so the highlight starts out invisible.
        highlight["_color"] = Json::array({1, 1, 1, 0});
        return Json{{"name", "Face"},
                    {"scale", Json::array({c.faceScale, c.faceScale, 1})},
                    {"position", Json::array({R3(c.facePosition[0]), R3(c.facePosition[1])})},
                    {"components", Json::array({Sprite(c.face, kFaceOrder), Json{{"type", "Hairs"}, {"_hairs", hairPaths}}})},
                    // Same 900x900 frame as the face, so it lies over the beard as drawn.
                    {"children", Json::array({Json{{"name", "Beard Highlight"},
                                                   {"components", Json::array({highlight, Json{{"type", "HighlightBeardFX"},
                                                                                               {"_sprite", Path("Face/Beard Highlight")}}})}}})}};
    }

    // Collects two lists in the same order: the objects themselves as children, and their paths
    // for the Borders component. Both hold the ring, then the spurs' pieces, then the fences.
    Json Borders() const {
        Json looses = Json::array();
        Json pieces = Json::array();
        for (const auto& p : layout.pieces) {
            looses.push_back(Path("Borders/" + p.name));
            pieces.push_back(PieceObject(p));
        }
        // Only the ring gets fences. This relies on LayOut putting the ring's pieces first and on
        // there being at least kRingPieces of them, or the range would run past the end.
        for (auto& f : FenceObjects({layout.pieces.begin(), layout.pieces.begin() + kRingPieces}, file)) {
            // The name must be read before the move on the next line empties `f`.
            looses.push_back(Path("Borders/" + f["name"].get<std::string>()));
            pieces.push_back(std::move(f));
        }
        return Json{{"name", "Borders"},
                    {"components", Json::array({Json{{"type", "Borders"}, {"_loose", looses}, {"_layer", Json::array({"Cutter"})}}})},
                    {"children", pieces}};
    }

    // `outline` comes in picture pixels and goes through the frame here, while the layout's spur
    // lines are used as they are. It must not be empty, since the first point is needed again to
    // close the line.
    Json Outline(const std::vector<P>& outline) const {
        Json line = Json::array();
        // Ten points give indexes 0, 3, 6 and 9.
        for (size_t i = 0; i < outline.size(); i += kOutlinePointStep) {
            line.push_back(Point3(frame(outline[i])));
        }
        // Repeats the first point so that the line runs back to its start; the stretch from the
        // last drawn point may be shorter than the others.
        line.push_back(line.front());
        Json spurs = Json::array();
        for (size_t n = 0; n < layout.spurLines.size(); ++n) {
            const auto& [a, b] = layout.spurLines[n];
            spurs.push_back(Json{{"name", fmt::format("Spur {}", n)},
                                 {"components", Json::array({OutlineRenderer(Json::array({Point3(a), Point3(b)}), kSpurLineWidth)})}});
        }
        Json outlineObject{{"name", "Outline"},
                           {"components", Json::array({OutlineRenderer(std::move(line), 0), Json{{"type", "LineRenderersGroup"}},
                                                       Json{{"type", "LineRendererBlinking"},
                                                            {"_group", Path("Outline")},
                                                            {"_period", kBlinkPeriod},
                                                            {"_higherAlphaBound", kBlinkBrightest}}})}};
        // Without spurs the object gets no `children` key at all, rather than an empty list.
        if (!spurs.empty()) {
            outlineObject["children"] = std::move(spurs);
        }
        return outlineObject;
    }

    Json Photos() const {
        Json photos = Json::array();
        for (size_t n = 0; n < kit.photos.size(); ++n) {
            // The frame takes this order and the happy face the next one up, so the face shows
            // over its own frame.
            const int order = kPhotoOrder + kPhotoOrderStep * static_cast<int>(n);
            photos.push_back(Json{{"name", fmt::format("Photo {}", n)},
                                  {"rotation", kit.photos[n].second},
                                  {"scale", Json::array({kPhotoScale, kPhotoScale, 1})},
                                  {"position", Json::array({R3(kit.photos[n].first[0]), R3(kit.photos[n].first[1])})},
                                  {"components", Json::array({Sprite("art/photo_frame.svg", order)})},
                                  {"children", Json::array({Json{{"name", "Face"},
                                                                 {"scale", Json::array({kPhotoFaceScale, kPhotoFaceScale, 1})},
                                                                 {"position", Json::array({0, kPhotoFaceLift})},
                                                                 {"components", Json::array({Sprite(c.happy, order + 1)})}}})}});
        }
        // The whole group starts inactive; the view holds its path in `_photos`.
        return Json{{"name", "Photos"}, {"active", false}, {"children", photos}};
    }

    // Returns exactly two objects, the bubble and then the start camera. Template picks them by
    // index to put the outline between them, so their order here matters.
    Json Scenery() const {
        Json bubble = Sprite("art/speech_bubble.svg", kBubbleOrder);
        bubble["_flipX"] = kit.bubbleFlip;
        Json camera = Json::array();
        for (const auto& v : kit.cameraPosition) {
            camera.push_back(R3(v));
        }
        // Over the head, under the screen's top row of buttons.
        return Json::array({Json{{"name", "Bubble"},
                                 {"scale", Json::array({kit.bubbleScale, kit.bubbleScale, 1})},
                                 {"position", Json::array({R3(kit.bubblePosition[0]), R3(kit.bubblePosition[1])})},
                                 {"components", Json::array({bubble})}},
                            Json{{"name", "Start Shot"},
                                 {"position", camera},
                                 {"components", Json::array({Json{{"type", "VirtualCamera"},
                                                                  {"_priority", 1},
                                                                  {"_orthographicSize", kit.cameraSize}}})}}});
    }

    // Each path here must match the name of an object that Template puts under the root.
    // `_monster` and `_goal` both point at the face.
    Json View() const {
        return Json{{"type", "MonsterView"},
                    {"_data", c.data},
                    {"_bubbleDialog", Path("Bubble")},
                    {"_monster", Path("Face")},
                    {"_highlight", Path("Face/Beard Highlight")},
                    {"_startCamera", Path("Start Shot")},
                    {"_positionToStartGame", Path("Landing")},
                    {"_goal", Path("Face")},
                    {"_borders", Path("Borders")},
                    {"_photos", Path("Photos")},
                    {"_outlineBlinking", Path("Outline")},
                    {"_pointToInsertPerfume", Path("Perfume Point")}};
    }
};

} // namespace

Json Template(const std::string& file, const Kit& kit, const Description& d, const Character& c, const Layout& layout,
              const std::vector<P>& outline) {
    // The values are given in the order of Writer's fields, so reordering those fields means
    // reordering this list.
    const Writer w{file, kit, d, c, layout, c.FaceFrame()};
    const Json scenery = w.Scenery();
    Json children = Json::array({
        w.Face(),
        // The tools tint every plain hair below with it.
        Json{{"name", "Hairs"},
             {"components", Json::array({Json{{"type", "ChangeColors"}, {"_color", c.hairColor}}})},
             {"children", layout.hairs}},
        w.Borders(),
        scenery[0],
        w.Outline(outline),
        scenery[1],
        Json{{"name", "Landing"}, {"position", Position(w.frame(c.landing))}},
        Json{{"name", "Perfume Point"}, {"position", Position(w.frame(kFaceMiddle))}},
        w.Photos(),
    });
    // The hair count includes the insects: 90 hairs and 5 insects mean 85 plain hairs.
    const std::string comment =
        fmt::format("{}: monster {} ({}), {} hairs, {} insects, {} spurs. Laid out by quillmere-author layout from {}.",
                    d.root, c.name, c.description, layout.hairs.size(), layout.insects, d.spurs.size(), file);
    // Keys are written in the order given, so the comment comes first. The root sits at 0,0, and
    // the Hairs and Borders objects set no position or scale, so their children's coordinates need
    // no correction for a parent.
    return Json{{"$comment", comment},
                {"root", Json{{"name", d.root},
                              {"position", Json::array({0, 0})},
                              {"components", Json::array({w.View()})},
                              {"children", std::move(children)}}}};
}

} // namespace Quillmere::Authoring::LayoutParts
