#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

namespace Quillmere::Authoring {

// A level's template laid out from its description, so a designer edits a dozen settings instead of
// two hundred objects.
//
// A description (prefabs/monsters/layouts/levelNN.json) names a character from the kit beside it
// (layouts/characters.json: each face's pictures and frame, where its eyes, nose and mouth sit and
// where the barbers land, the hair kinds, the insect pictures, the bubble, shot and photos) and says
// how the hair grows on it: the seed, the gap between neighbouring hairs in picture pixels, the margin
// (optional, world units of bare skin inside the outline: 0.15 to 1, 0.3 when not given), the zones
// ("beard", "cheeks", "crown" or "all"), how many insects, the spurs (border pieces reaching in from
// the ring: where along the outline, 0..1 from the top, and how many pieces deep), the tufts (a hair
// whose cut drops the hairs round it) and the weights of the hair kinds.
//
// Hairs sit on a jittered triangular grid inside the face's skin outline (taken from its picture's
// path filled with url(#skin)), clear of the ring, the eyes with their brows, the nose, the mouth and
// the landing spot; the tools tint the plain ones with the character's hair colour. The ring is 28
// pieces along the outline, and a fence of 28 more covers everything beyond it (FenceTemplate). Insects are the hairs nearest points spread round the face, well inside
// the ring. Tufts first take the hairs tucked beside each spur, hung on a hair out in the open, then
// a few at random. The same description and seed always make the same file, byte for byte.
//
// Errors (a missing or mistyped setting, a number out of its range or beyond what the game's floats
// hold, an unknown character, a picture without its outline, fewer than 80 or more than 400 hairs, a
// landing spot too near a border piece) throw LayoutError naming the file and the setting; a file
// that is not JSON, or holds a number beyond a double, names its line and column.
class LayoutError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// `description` is relative to `assetsRoot`. Returns the template's text as laid out, before the
// authoring tools run over it.
std::string LayOutLevel(const std::filesystem::path& assetsRoot, const std::string& description);

// The border pieces beyond the ring are named "Fence N".
inline constexpr const char* kFenceName = "Fence";

// The template's text with its fence laid again beyond the ring of its Borders (the first 28 pieces
// under Borders): everything outside the ring, out to 3 units past it, is border as well. The layout
// makes the same fence; this is for hand-made templates. Throws LayoutError naming `file`.
std::string FenceTemplate(const std::string& text, const std::string& file);

// Where a description's template goes: prefabs/monsters/layouts/level03.json makes
// prefabs/monsters/level03.json. Empty when `description` is not under a layouts folder.
std::string TemplateOfDescription(const std::string& description);
// The description a template was laid out from, when it has one under `assetsRoot`.
std::optional<std::string> DescriptionOfTemplate(const std::filesystem::path& assetsRoot, const std::string& templ);
// Whether the file (relative) is a description or the kit, not a scene or prefab.
bool IsLayoutFile(const std::string& relative);

} // namespace Quillmere::Authoring
