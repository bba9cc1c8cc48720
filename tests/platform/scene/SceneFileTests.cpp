/*
 * Tests the path from JSON text to live objects: reading a scene or prefab file, checking it
 * against the component registry, building it, and loading the assets it names. The fixture writes
 * one good scene as scene 0 and one scene for each row of BadFiles after it, so a row's index plus
 * one is its scene index. Good files are compared setting by setting; bad ones must raise a
 * SceneLoadError with the expected problems and leave the active scene alone. Further tests cover
 * the registry's own rules, how asset paths are resolved and the project file.
 */
#include "platform/core/Component.h"
#include "platform/core/Errors.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/scene/AssetDatabase.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/Project.h"
#include "platform/scene/SceneFile.h"
#include "platform/scene/SceneManager.h"
#include "platform/json/TextPosition.h"
#include "support/TempDir.h"
#include "support/TestWorld.h"

#include "support/Expect.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <stdexcept>
#include <tuple>
#include <typeindex>
#include <utility>
#include <vector>

namespace {
enum class Mood { Calm, Angry, Sleepy };
} // namespace

namespace Platform {
// A specialization has to stand in the namespace of its template, so the unnamed namespace is
// closed around it. It also has to come before Everything::Declare, whose _mood field makes use of
// it.
template <>
struct EnumNames<Mood> {
    // These are the spellings a file may use. Their order is also the order in the message for a
    // wrong name, "expected one of Calm, Angry, Sleepy".
    static constexpr std::array<std::pair<std::string_view, Mood>, 3> Values{
        {{"Calm", Mood::Calm}, {"Angry", Mood::Angry}, {"Sleepy", Mood::Sleepy}}};
};
} // namespace Platform

namespace {

using namespace Platform;
namespace fs = std::filesystem;

class Marker : public Component {
public:
    int32_t _tag = 0;
    static void Declare(ComponentDeclaration<Marker>& d) { d.Field("_tag", &Marker::_tag); }
};

// Not registered itself: settings ask for it and another type stands in.
class Damageable : public Component {
public:
    virtual int32_t Strength() const = 0;
};

class Rock final : public Damageable {
public:
    // Bounded's check repeats this default of 3 for a rock whose file entry gives no strength. The
    // two have to be changed together.
    int32_t _strength = 3;
    int32_t Strength() const override { return _strength; }
    static void Declare(ComponentDeclaration<Rock>& d) { d.Field("_strength", &Rock::_strength); }
};

// A single reference that must be written in the file, if only as null. Two prefabs with a Link to
// each other form the loop used below.
class Link : public Component {
public:
    Platform::Ref<GameObject> _next;
    static void Declare(ComponentDeclaration<Link>& d) { d.Field("_next", &Link::_next); }
};

// Declared without a Declare function, through the registry's other overload.
class Tuned : public Component {
public:
    Platform::Ref<GameObject> _maybe;
    int32_t _must = 0;
    // The default is not empty, so leaving the setting out satisfies NonEmpty. Only a list that is
    // written out as empty is refused.
    std::vector<int32_t> _some{1};
};

// Kept out of RegisterTestComponents, to see what the registry calls a component it does not know.
class Unregistered : public Component {};

// Takes a Marker and a Damageable from its own object when it starts; a Rock set in `_standIn` may
// stand in for the Damageable.
class Needy : public Component {
public:
    Ref<Rock> _standIn;
    static void Declare(ComponentDeclaration<Needy>& d) {
        d.Field("_standIn", &Needy::_standIn).Optional();
        // Requires is a rule about the component's own object, not about a field. For the
        // Damageable it names a setting that can take its place, and that name must be one
        // declared on this component.
        d.Requires<Marker>().Requires<Damageable>("_standIn");
    }
};

// Checked as a whole: the Rock it points at (in the file or a prefab's root) may be no stronger than
// its `_limit`, and it must not point at its own object.
class Bounded : public Component {
public:
    Ref<Rock> _rock;
    int32_t _limit = 5;
    static void Declare(ComponentDeclaration<Bounded>& d) {
        d.Field("_rock", &Bounded::_rock);
        d.Field("_limit", &Bounded::_limit);
        // The check works on the JSON of the file, before any component exists. Defaults that a
        // built component would have must therefore be supplied here by hand.
        d.Check([](const Json& settings, const ObjectDesc& object, ValidationContext& c) {
            // at() throws when the key is absent. _rock is not optional, so a file without it is
            // already refused for that field, and the check is not run on settings with bad
            // fields.
            const Json& rock = settings.at("_rock");
            // There is no return after this error, so the strength is tested too and a file may
            // get both messages.
            if (ValidationContext::RefersTo(rock, object)) {
                c.Error("its rock must lie elsewhere");
            }
            // Finds the settings of the component that the reference leads to, in this file or at
            // a prefab's root. The Is function picks the component of the wanted type. The result
            // is null when the reference is null, and then there is nothing to compare.
            const Json* found = c.ReferencedSettings(rock, &FieldCodec<Ref<Rock>>::Is);
            const int32_t limit = settings.value("_limit", 5);
            // A strength equal to the limit passes: strength 2 is refused under limit 1, while
            // strength 5 under the default limit 5 would be accepted.
            if (found != nullptr && found->value("_strength", 3) > limit) {
                c.Error(fmt::format("its rock is stronger than {}", limit));
            }
        });
    }
};

// Has one field for each kind of setting the files can express. Most plain values have defaults
// that are not zero, so a setting that was left out can be told from one that was cleared.
class Everything : public Component {
public:
    bool _flag = false;
    int32_t _count = 7;
    float _speed = 1.5f;
    std::string _label = "default";
    Vector2 _offset{1, 2};
    Vector3 _point{3, 4, 5};
    Color _tint{0.1f, 0.2f, 0.3f, 0.4f};
    Layer _layer{2};
    LayerMask _mask{5};
    Mood _mood = Mood::Sleepy;
    Platform::Ref<GameObject> _object;
    Platform::Ref<Transform> _pivot;
    Platform::Ref<Marker> _marker;
    Platform::Ref<Damageable> _damageable;
    const TextAsset* _text = nullptr;
    std::vector<Platform::Ref<GameObject>> _objects;
    std::vector<Platform::Ref<Marker>> _markers;
    Platform::Ref<GameObject> _prefab;

    // What Awake saw: settings must be in place before any object of the file is created.
    std::string labelAtAwake;
    Marker* markerAtAwake = nullptr;
    int awakes = 0;

    static void Declare(ComponentDeclaration<Everything>& d) {
        d.Field("_flag", &Everything::_flag);
        d.Field("_count", &Everything::_count);
        d.Field("_speed", &Everything::_speed);
        d.Field("_label", &Everything::_label);
        d.Field("_offset", &Everything::_offset);
        d.Field("_point", &Everything::_point);
        d.Field("_tint", &Everything::_tint);
        d.Field("_layer", &Everything::_layer);
        d.Field("_mask", &Everything::_mask);
        d.Field("_mood", &Everything::_mood);
        d.Field("_object", &Everything::_object);
        d.Field("_pivot", &Everything::_pivot);
        d.Field("_marker", &Everything::_marker);
        d.Field("_damageable", &Everything::_damageable);
        d.Field("_text", &Everything::_text);
        d.Field("_objects", &Everything::_objects);
        d.Field("_markers", &Everything::_markers);
        d.Field("_prefab", &Everything::_prefab);
    }

protected:
    // Records what was already assigned on waking. The marker sits on another object that comes
    // later in the file, so it can only be there if references are resolved before anything wakes.
    void Awake() override {
        ++awakes;
        labelAtAwake = _label;
        markerAtAwake = _marker.Get();
    }
};

// Gathers the plain values for comparison in one step. References, the text and the lists are left
// out and checked on their own. make_tuple copies, so the result does not depend on the component
// staying alive.
auto ValueSettings(const Everything& e) {
    return std::make_tuple(e._flag, e._count, e._speed, e._label, e._offset, e._point, e._tint, e._layer, e._mask,
                           e._mood);
}

// Shared by the fixture and a test that uses a bare registry. Damageable is absent, so a file
// cannot name it as a type, though fields may still refer to it.
void RegisterTestComponents(ComponentRegistry& r) {
    r.Register<Marker>("Marker");
    r.Register<Rock>("Rock");
    r.Register<Link>("Link");
    r.Register<Everything>("Everything");
    r.Register<Needy>("Needy");
    r.Register<Bounded>("Bounded");
    // Tuned has no Declare, so its settings are described in this function. It adds rules a plain
    // field lacks: _must has a default of 0 in code, yet a file that leaves it out is refused.
    r.Register<Tuned>("Tuned", [](ComponentDeclaration<Tuned>& d) {
        d.Field("_maybe", &Tuned::_maybe).Optional();
        d.Field("_must", &Tuned::_must).Required();
        d.Field("_some", &Tuned::_some).NonEmpty();
    });
}

using Json = nlohmann::json;

// Holder and Second spell the same kinds of setting differently: a colour as a hex string or a
// list, a layer by name or number, a mask as a list or as bits, a point with two or three numbers.
// Bare gives just the references that must be written, so its plain values stay at their defaults.
const char* const GoodScene = R"({
  "$comment": "every kind of setting, in both spellings where there are two",
  "objects": [
    {
      "name": "Holder", "layer": "Hair", "position": [1, 2], "rotation": 30, "scale": [2, 3],
      "components": [{
        "type": "Everything", "$comment": "ignored",
        "_flag": true, "_count": -12, "_speed": 2.25, "_label": "hi",
        "_offset": [5, 6], "_point": [7, 8], "_tint": "#ff000080", "_layer": "Cutter", "_mask": ["Hair", 3],
        "_mood": "Angry",
        "_object": "Holder/Child", "_pivot": "Other", "_marker": "Other", "_damageable": "Other/Stone",
        "_text": "texts/hello.txt",
        "_objects": ["Other", null, "Holder"], "_markers": ["Other", "Holder/Child"],
        "_prefab": { "prefab": "prefabs/Comb.json" }
      }],
      "children": [
        { "name": "Child", "active": false, "position": [0, 0, 4], "components": [{ "type": "Marker", "_tag": 2 }] }
      ]
    },
    {
      "name": "Other", "layer": 4,
      "components": [{ "type": "Marker", "_tag": 1 }],
      "children": [{ "name": "Stone", "components": [{ "type": "Rock", "_strength": 9 }] }]
    },
    {
      "name": "Second",
      "components": [{
        "type": "Everything",
        "_tint": [0.5, 0.25, 0], "_layer": 31, "_mask": 6, "_point": [1, 2, 3],
        "_object": null, "_pivot": null, "_marker": null, "_damageable": { "prefab": "prefabs/Comb.json" },
        "_text": null, "_prefab": null
      }]
    },
    {
      "name": "Bare",
      "components": [
        { "type": "Everything", "_object": null, "_pivot": null, "_marker": null, "_damageable": null,
          "_text": null, "_prefab": null },
        { "type": "Tuned", "_must": 5 }
      ]
    }
  ]
})";

// Stops in the middle of the object. The fixture appends the list of scenes and the closing brace,
// because the list depends on the bad files.
const char* const ProjectHead = R"({
  "layers": { "Default": 0, "Hair": 8, "Cutter": 9 },
  "ignoreCollisions": [["Hair", "Hair"]],
  "scenes": )";

struct BadFile {
    std::string file; // under scenes/
    std::string text;
    // Each entry: the pieces that one reported problem must all hold.
    std::vector<std::vector<std::string>> problems;
};

// A scene whose object A carries an Everything with every reference null, changed by `overrides`.
std::string FieldScene(const Json& overrides, const std::vector<std::string>& drop = {}) {
    // The references are written as null because leaving one out would be a problem of its own. B
    // has a Marker and C has no components, so references to them can fail for having the wrong
    // component or none.
    Json doc = Json::parse(R"({
      "objects": [
        { "name": "A", "components": [{ "type": "Everything", "_object": null, "_pivot": null, "_marker": null,
                                         "_damageable": null, "_text": null, "_prefab": null }] },
        { "name": "B", "components": [{ "type": "Marker" }] },
        { "name": "C" }
      ]
    })");
    Json& everything = doc["objects"][0]["components"][0];
    // Overrides are applied before anything is dropped, so a key that is in both ends up missing.
    for (const auto& [key, value] : overrides.items()) {
        everything[key] = value;
    }
    for (const auto& key : drop) {
        everything.erase(key);
    }
    return doc.dump(2);
}

// Gives two pieces that must occur in the same message: the place, down to the field, and the
// reason.
std::vector<std::string> FieldProblem(const std::string& file, const std::string& field, const std::string& what) {
    return {"scenes/" + file + ": object 'A', component 'Everything', field '" + field + "'", what};
}

// Built once and then shared, so the fixture and the test that loads the files see the same rows
// in the same order. That order fixes the scene numbers.
const std::vector<BadFile>& BadFiles() {
    static const std::vector<BadFile> rows = [] {
        std::vector<BadFile> r;
        // Covers the common case of one bad value in Everything that yields one problem naming
        // that field.
        auto field = [&r](const std::string& file, const Json& overrides, const std::string& fieldName,
                          const std::string& what) {
            r.push_back({file, FieldScene(overrides), {FieldProblem(file, fieldName, what)}});
        };
        // The parser stops at the first character that cannot continue a literal. In the third
        // line "nope" starts at column 15 and its "n" could begin null, so the "o" at column 16 is
        // reported.
        r.push_back({"NotJson.json", "{\n  \"objects\": [\n    { \"name\": nope }\n  ]\n}\n",
                     {{"scenes/NotJson.json:3:16: not valid JSON", "invalid literal"}}});
        r.push_back({"UnknownTop.json", R"({"objects": [], "things": 1})",
                     {{"scenes/UnknownTop.json: ", "unknown key \"things\" at the top"}}});
        // An object without a name is described by its parent and its place among the children,
        // counted from 1. The second child is therefore "child 2".
        r.push_back({"NoName.json", R"({"objects": [{"name": "A", "children": [{"name": "B"}, {"layer": 1}]}]})",
                     {{"scenes/NoName.json: object 'A', child 2", "needs a \"name\""}}});
        r.push_back({"UnknownObjectKey.json", R"({"objects": [{"name": "A", "children": [{"name": "B", "colour": 1}]}]})",
                     {{"scenes/UnknownObjectKey.json: object 'A/B'", "unknown key \"colour\""}}});
        r.push_back({"TwinChildren.json", R"({"objects": [{"name": "A", "children": [{"name": "B"}, {"name": "B"}]}]})",
                     {{"scenes/TwinChildren.json: object 'A'", "two children are named 'B'"}}});
        r.push_back({"TwinRoots.json", R"({"objects": [{"name": "A"}, {"name": "A"}]})",
                     {{"scenes/TwinRoots.json: ", "two root objects are named 'A'"}}});
        r.push_back({"UnknownType.json", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
                     {{"scenes/UnknownType.json: object 'A'", "unknown component type 'Nope'"}}});
        r.push_back({"UnknownField.json", R"({"objects": [{"name": "A", "components": [{"type": "Marker", "_tga": 1}]}]})",
                     {{"scenes/UnknownField.json: object 'A', component 'Marker', field '_tga'", "unknown field"}}});
        // A reference that is not optional must be written even when there is none, so that a
        // forgotten one is noticed. The message tells the reader to write null.
        r.push_back({"MissingReference.json", FieldScene({}, {"_pivot"}),
                     {FieldProblem("MissingReference.json", "_pivot", "missing (a Transform reference; write null for none)")}});
        r.push_back({"MissingValue.json", R"({"objects": [{"name": "A", "components": [{"type": "Tuned"}]}]})",
                     {{"scenes/MissingValue.json: object 'A', component 'Tuned', field '_must'", "missing (an int)"}}});
        r.push_back({"EmptyList.json", R"({"objects": [{"name": "A", "components": [{"type": "Tuned", "_must": 1, "_some": []}]}]})",
                     {{"scenes/EmptyList.json: object 'A', component 'Tuned', field '_some'",
                       "expected at least one element, found an empty list"}}});
        // A number with a fraction is refused rather than rounded. In the next row 3000000000 is
        // whole, but larger than 2147483647, the most a 32-bit integer holds.
        field("FloatForInt.json", {{"_count", 1.5}}, "_count", "expected a 32-bit integer, found the number 1.5");
        field("HugeInt.json", {{"_count", 3000000000u}}, "_count", "expected a 32-bit integer");
        field("StringForBool.json", {{"_flag", "yes"}}, "_flag", "expected true or false");
        field("NumberForString.json", {{"_label", 3}}, "_label", "expected a string");
        field("LongVector2.json", {{"_offset", {1, 2, 3}}}, "_offset", "expected [x, y]");
        // Has the seven characters of "#rrggbb" but contains a sign, so checking the length alone
        // would not catch it.
        field("SignedHexColor.json", {{"_tint", "#-10000"}}, "_tint", "expected [r, g, b]");
        field("BrightColor.json", {{"_tint", {2, 0, 0}}}, "_tint", "colour channels go from 0 to 1");
        field("UnknownMood.json", {{"_mood", "Furious"}}, "_mood", "expected one of Calm, Angry, Sleepy");
        field("NumberForObject.json", {{"_object", 5}}, "_object", "expected a reference");
        field("NumberForText.json", {{"_text", 5}}, "_text", "expected the path of a text");
        field("StringForList.json", {{"_markers", "B"}}, "_markers", "expected a list");
        // Paths start at a root object's name. Object A exists here but has no child Ghost, and
        // the message quotes the whole path.
        field("Dangling.json", {{"_object", "A/Ghost"}}, "_object", "no object 'A/Ghost' in this file");
        field("DanglingInList.json", {{"_objects", {"B", "Ghost"}}}, "_objects", "no object 'Ghost'");
        field("NoMarker.json", {{"_marker", "C"}}, "_marker", "object 'C' has no Marker");
        // B exists and has a component, but a Marker is not a Damageable. The target's type is
        // checked, not just its presence.
        field("NoDamageable.json", {{"_damageable", "B"}}, "_damageable", "object 'B' has no Damageable");
        field("ParentAsset.json", {{"_text", "../x.txt"}}, "_text", "asset path '../x.txt' leaves the assets folder");
        field("AbsoluteAsset.json", {{"_text", "/etc/hostname"}}, "_text", "must be relative to the assets folder");
        // The path itself looks harmless; it is a symbolic link inside the assets folder whose
        // target lies in another folder. The check has to follow the link to see that.
        field("LinkOutside.json", {{"_text", "texts/escape.txt"}}, "_text", "leaves the assets folder");
        field("MissingAsset.json", {{"_text", "texts/missing.txt"}}, "_text", "'texts/missing.txt' does not exist");
        field("WrongExtension.json", {{"_text", "texts/image.png"}}, "_text", "is not a text (expected .txt)");
        field("UnknownLayerField.json", {{"_layer", "Nope"}}, "_layer", "expected a layer name");
        field("UnknownLayerInMask.json", {{"_mask", {"Hair", "Nope"}}}, "_mask", "the string \"Nope\"");
        r.push_back({"UnknownLayer.json", R"({"objects": [{"name": "A", "layer": "Nope"}]})",
                     {{"scenes/UnknownLayer.json: object 'A'", "\"layer\"", "the string \"Nope\""}}});
        // The inner double braces make a JSON object with the key "prefab"; single ones would make
        // a list of two strings. A broken prefab is reported twice, once for its own fault and
        // once for the field that refers to it.
        r.push_back({"BrokenPrefab.json", FieldScene({{"_prefab", {{"prefab", "prefabs/Broken.json"}}}}),
                     {{"prefabs/Broken.json: object 'Root'", "unknown component type 'Nope'"},
                      FieldProblem("BrokenPrefab.json", "_prefab", "prefab 'prefabs/Broken.json' is broken")}});
        r.push_back({"MissingPrefab.json", FieldScene({{"_prefab", {{"prefab", "prefabs/Ghost.json"}}}}),
                     {FieldProblem("MissingPrefab.json", "_prefab", "'prefabs/Ghost.json' does not exist")}});
        // LoopA refers to LoopB, which refers back to LoopA. The message shows the whole chain, so
        // either file can be mended.
        r.push_back({"PrefabLoop.json", FieldScene({{"_prefab", {{"prefab", "prefabs/LoopA.json"}}}}),
                     {{"prefabs/LoopA.json: a prefab cannot contain itself",
                       "prefabs/LoopA.json -> prefabs/LoopB.json -> prefabs/LoopA.json"},
                      FieldProblem("PrefabLoop.json", "_prefab", "prefab 'prefabs/LoopA.json' is broken")}});

        // Numbers: beyond a double the file cannot be read; beyond a float (what settings are kept in)
        // the setting is refused by name.
        r.push_back({"HugeNumber.json", "{\"objects\": [\n  {\"name\": \"A\", \"position\": [1e400, 0]}\n]}",
                     {{"scenes/HugeNumber.json:2:30: the number 1e400 is out of range"}}});
        // 1e39 fits a double but exceeds the largest float, about 3.4e38. The JSON is therefore
        // readable and the refusal can name the field.
        field("FloatOverflow.json", {{"_speed", 1e39}}, "_speed", "the number 1e+39 is beyond what a float holds");
        field("Vector2Overflow.json", {{"_offset", {1, -1e39}}}, "_offset", "the number -1e+39 is beyond what a float");
        field("Vector3Overflow.json", {{"_point", {0, 0, 1e39}}}, "_point", "the number 1e+39 is beyond what a float");
        // Position, rotation and scale belong to the object and not to a component, so the message
        // names the object and the quoted key instead of a field.
        r.push_back({"PositionOverflow.json", R"({"objects": [{"name": "A", "position": [0, 1e39]}]})",
                     {{"scenes/PositionOverflow.json: object 'A'", "\"position\": the number 1e+39 is beyond"}}});
        r.push_back({"RotationOverflow.json", R"({"objects": [{"name": "A", "rotation": -1e39}]})",
                     {{"scenes/RotationOverflow.json: object 'A'", "\"rotation\": the number -1e+39 is beyond"}}});
        r.push_back({"ScaleOverflow.json", R"({"objects": [{"name": "A", "scale": [1e39, 1]}]})",
                     {{"scenes/ScaleOverflow.json: object 'A'", "\"scale\": the number 1e+39 is beyond"}}});

        // Nesting: refused at the bracket that goes one level too deep, before anything reads it.
        {
            const std::string head = "{\"objects\": [";
            const std::string child = "{\"name\": \"n\", \"children\": [";
            std::string text = head;
            // Far more levels than the limit, so a reader that recursed into the children before
            // checking the depth could exhaust the stack.
            for (int i = 0; i < 20000; ++i) {
                text += child;
            }
            for (int i = 0; i < 20000; ++i) {
                text += "]}";
            }
            text += "]}";
            // The file's object and list are levels 1 and 2; each child adds two, so child 32 opens 65.
            const size_t column = head.size() + 31 * child.size() + 1;
            // The head has 13 characters and every child adds 27. After 31 children the brace of
            // the next one stands at column 13 + 31 * 27 + 1 = 851.
            r.push_back({"DeepChildren.json", text,
                         {{"scenes/DeepChildren.json:1:" + std::to_string(column) + ": nested deeper than 64 levels"}}});
        }
        {
            // The text is first made with a short placeholder and the brackets are put in
            // afterwards, so no JSON value of that depth is ever built or written out by the test
            // itself.
            std::string text = FieldScene({{"_objects", "@deep@"}});
            const size_t at = text.find("\"@deep@\"");
            // The value is level 6 (file, objects, object, components, component, value).
            text.replace(at, 8, std::string(150000, '[') + std::string(150000, ']'));
            // The first bracket, at offset at, opens level 6, so level 65 opens 59 bytes further
            // on. The added 1 turns an offset from zero into a byte number counted from one.
            const TextPosition where = PositionOfByte(text, at + 59 + 1);
            r.push_back({"DeepValue.json", text,
                         {{"scenes/DeepValue.json:" + std::to_string(where.line) + ":" + std::to_string(where.column) +
                           ": nested deeper than 64 levels"}}});
        }

        // Long keys and names are quoted short.
        const std::string ellipsis = "\xE2\x80\xA6";
        // The first 60 characters are kept and followed by the ellipsis, given as its three UTF-8
        // bytes. The same cut applies to object and type names in the next row.
        r.push_back({"LongKey.json", R"({"objects": [{"name": "A", ")" + std::string(10000, 'k') + R"(": 1}]})",
                     {{"scenes/LongKey.json: object 'A'", "unknown key \"" + std::string(60, 'k') + ellipsis + "\""}}});
        r.push_back({"LongName.json",
                     R"({"objects": [{"name": ")" + std::string(10000, 'n') + R"(", "components": [{"type": ")" +
                         std::string(10000, 't') + R"("}]}]})",
                     {{"scenes/LongName.json: object '" + std::string(60, 'n') + ellipsis + "'",
                       "unknown component type '" + std::string(60, 't') + ellipsis + "'"}}});

        // What a component takes from its own object must be there.
        r.push_back({"NeedsBoth.json",
                     R"({"objects": [{"name": "UI", "children": [{"name": "Caption", "components": [{"type": "Needy"}]}]}]})",
                     {{"scenes/NeedsBoth.json: object 'UI/Caption', component 'Needy': needs a Marker on the same object"},
                      {"scenes/NeedsBoth.json: object 'UI/Caption', component 'Needy': needs a Damageable on the same "
                       "object (or \"_standIn\" set)"}}});
        // The Marker and the Rock are on the child, and components of a child do not count for the
        // parent.
        r.push_back({"NeedsItOnItsOwnObject.json",
                     R"({"objects": [{"name": "A", "components": [{"type": "Needy"}], "children": [
                         {"name": "B", "components": [{"type": "Marker"}, {"type": "Rock"}]}]}]})",
                     {{"scenes/NeedsItOnItsOwnObject.json: object 'A', component 'Needy': needs a Marker"},
                      {"scenes/NeedsItOnItsOwnObject.json: object 'A', component 'Needy': needs a Damageable"}}});
        r.push_back({"NullStandIn.json",
                     R"({"objects": [{"name": "A", "components": [{"type": "Marker"}, {"type": "Needy", "_standIn": null}]}]})",
                     {{"scenes/NullStandIn.json: object 'A', component 'Needy': needs a Damageable"}}});
        // The prefab has a Rock, which serves as the Damageable, so only the Marker is missing.
        // The rule is applied when the prefab is read, not when it is copied into a scene.
        r.push_back({"NeedyPrefab.json", FieldScene({{"_prefab", {{"prefab", "prefabs/Needy.json"}}}}),
                     {{"prefabs/Needy.json: object 'Needy', component 'Needy': needs a Marker on the same object"},
                      FieldProblem("NeedyPrefab.json", "_prefab", "prefab 'prefabs/Needy.json' is broken")}});
        return r;
    }();
    return rows;
}

// The pieces must all be in one problem; finding them spread over two does not count. An empty
// list of pieces matches any problem, but nothing matches when there are no problems.
bool SomeProblemHolds(const std::vector<std::string>& problems, const std::vector<std::string>& pieces) {
    for (const auto& p : problems) {
        bool all = true;
        for (const auto& piece : pieces) {
            all = all && p.find(piece) != std::string::npos;
        }
        if (all) {
            return true;
        }
    }
    return false;
}

// Assets of their own: scenes/Good.json is scene 0, then one scene per bad file.
class SceneFileTest : public ::testing::Test {
protected:
    // Writes every file and link before the world is created, because the world is started on this
    // folder. The loop adds the scenes in the order of BadFiles, which gives row 0 scene index 1.
    SceneFileTest() {
        Json scenes = Json::array({"scenes/Good.json"});
        for (const auto& row : BadFiles()) {
            _assets.Write("scenes/" + row.file, row.text);
            scenes.push_back("scenes/" + row.file);
        }
        _assets.Write("project.json", ProjectHead + scenes.dump() + "\n}\n");
        _assets.Write("scenes/Good.json", GoodScene);
        _assets.Write("texts/hello.txt", "hello");
        // The ending is in capitals, for the test that a text is recognized whatever the case of
        // its extension.
        _assets.Write("texts/LOUD.TXT", "loud");
        _assets.Write("texts/image.png", "not text");
        _assets.Write("prefabs/Comb.json", R"({"root": {"name": "Comb",
            "components": [{"type": "Rock", "_strength": 4}, {"type": "Marker", "_tag": 8}],
            "children": [{"name": "Teeth"}]}})");
        _assets.Write("prefabs/Broken.json", R"({"root": {"name": "Root", "components": [{"type": "Nope"}]}})");
        _assets.Write("prefabs/Needy.json",
                      R"({"root": {"name": "Needy", "components": [{"type": "Rock"}, {"type": "Needy"}]}})");
        _assets.Write("prefabs/LoopA.json",
                      R"({"root": {"name": "A", "components": [{"type": "Link", "_next": {"prefab": "prefabs/LoopB.json"}}]}})");
        _assets.Write("prefabs/LoopB.json",
                      R"({"root": {"name": "B", "components": [{"type": "Link", "_next": {"prefab": "prefabs/LoopA.json"}}]}})");
        const fs::path secret = _outside.Write("secret.txt", "secret");
        // One link leads to a file in the other temporary folder and must be refused. The other is
        // relative, so it is resolved from texts/ and stays inside.
        fs::create_symlink(secret, _assets.Path() / "texts/escape.txt");
        fs::create_symlink("hello.txt", _assets.Path() / "texts/inner.txt");

        Testing::TestWorld::Options options;
        options.assets = _assets.Path();
        options.registerMore = RegisterTestComponents;
        _world = std::make_unique<Testing::TestWorld>(options);
    }

    Testing::TestWorld& World() { return *_world; }
    AssetDatabase& Assets() { return _world->Runtime().Assets(); }
    // Asks the engine on every call, since a successful load replaces the active scene. A
    // reference kept from before such a load must not be used after it.
    Scene& Active() { return *_world->Engine().ActiveScene(); }

    // Both folders are declared before the world, so they are destroyed after it.
    Testing::TempDir _assets{"quillmere-assets"};
    Testing::TempDir _outside{"quillmere-outside"};
    std::unique_ptr<Testing::TestWorld> _world;
};

// Follows each setting of GoodScene into the built objects, then runs frames to see that the
// prefab template stays asleep.
TEST_F(SceneFileTest, GoodFileDeliversEverySetting) {
    World().LoadScene(0);
    Scene& scene = Active();
    GameObject* holder = scene.Find("Holder");
    GameObject* child = scene.Find("Holder/Child");
    GameObject* other = scene.Find("Other");
    GameObject* stone = scene.Find("Other/Stone");
    ASSERT_TRUE(holder && child && other && stone);

    EXPECT_EQ(holder->Layer(), 8);
    EXPECT_EQ(other->Layer(), 4);
    // Two numbers are enough for a position or a scale. The missing third is 0 for the position
    // but 1 for the scale, because a scale of 0 would flatten the object.
    EXPECT_EQ(holder->GetTransform().LocalPosition(), Vector3(1, 2, 0));
    EXPECT_FLOAT_EQ(holder->GetTransform().LocalRotation(), 30);
    EXPECT_EQ(holder->GetTransform().LocalScale(), Vector3(2, 3, 1));
    EXPECT_EQ(child->GetTransform().LocalPosition(), Vector3(0, 0, 4));
    EXPECT_FALSE(child->ActiveSelf());
    EXPECT_TRUE(holder->ActiveSelf());

    const auto* e = holder->GetComponent<Everything>();
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->_flag);
    EXPECT_EQ(e->_count, -12);
    EXPECT_FLOAT_EQ(e->_speed, 2.25f);
    EXPECT_EQ(e->_label, "hi");
    EXPECT_EQ(e->_offset, Vector2(5, 6));
    EXPECT_EQ(e->_point, Vector3(7, 8, 0));
    EXPECT_FLOAT_EQ(e->_tint.r, 1);
    EXPECT_FLOAT_EQ(e->_tint.g, 0);
    EXPECT_FLOAT_EQ(e->_tint.b, 0);
    // The hex form may carry two more digits for alpha: 80 is 128, so alpha is 128 / 255, about
    // 0.502.
    EXPECT_FLOAT_EQ(e->_tint.a, 128.0f / 255.0f);
    EXPECT_EQ(e->_layer.value, 9);
    // In a list, each entry is a layer, by name or number: Hair is 8 and the other is 3, so the
    // mask is 256 + 8 = 264.
    EXPECT_EQ(e->_mask.value, (1 << 8) | (1 << 3));
    EXPECT_EQ(e->_mood, Mood::Angry);

    EXPECT_EQ(e->_object, child);
    // The file names an object in every case, and the type of the field decides what is taken from
    // it: the object, its Transform or a component.
    EXPECT_EQ(e->_pivot, &other->GetTransform());
    EXPECT_EQ(e->_marker, other->GetComponent<Marker>());
    ASSERT_NE(e->_damageable, nullptr);
    // The field asks for the base type Damageable, and the Rock on Stone is accepted as one.
    EXPECT_EQ(e->_damageable, stone->GetComponent<Rock>());
    EXPECT_EQ(e->_damageable->Strength(), 9);
    ASSERT_NE(e->_text, nullptr);
    EXPECT_EQ(e->_text->text, "hello");
    // The null in the middle keeps its position, so the list has the same length as in the file.
    EXPECT_EQ(Testing::Targets(e->_objects), (std::vector<GameObject*>{other, nullptr, holder}));
    EXPECT_EQ(Testing::Targets(e->_markers), (std::vector<Marker*>{other->GetComponent<Marker>(), child->GetComponent<Marker>()}));
    EXPECT_EQ(child->GetComponent<Marker>()->_tag, 2);

    // The prefab reference is the template's root, which lives apart and never runs.
    GameObject& comb = Assets().PrefabRoot("prefabs/Comb.json");
    EXPECT_EQ(e->_prefab, &comb);
    EXPECT_NE(&comb.GetScene(), &scene);
    EXPECT_FALSE(comb.GetScene().IsLive());

    // Created once, with every setting already assigned.
    EXPECT_EQ(e->awakes, 1);
    EXPECT_EQ(e->labelAtAwake, "hi");
    EXPECT_EQ(e->markerAtAwake, other->GetComponent<Marker>());

    const auto* second = scene.Find("Second")->GetComponent<Everything>();
    EXPECT_FLOAT_EQ(second->_tint.r, 0.5f);
    EXPECT_FLOAT_EQ(second->_tint.g, 0.25f);
    EXPECT_FLOAT_EQ(second->_tint.b, 0);
    // A colour given as three numbers gets alpha 1.
    EXPECT_FLOAT_EQ(second->_tint.a, 1);
    EXPECT_EQ(second->_layer.value, 31);
    // A single number is the mask itself, so 6 means layers 1 and 2. This differs from a number
    // inside a list, which names one layer.
    EXPECT_EQ(second->_mask.value, 6);
    EXPECT_EQ(second->_point, Vector3(1, 2, 3));
    EXPECT_EQ(second->_object, nullptr);
    // A prefab reference in a component field leads to the fitting component on the template's
    // root, here the Rock of strength 4.
    EXPECT_EQ(second->_damageable, comb.GetComponent<Rock>());
    EXPECT_EQ(second->_damageable->Strength(), 4);

    World().Step(3);
    for (const auto& c : comb.Components()) {
        EXPECT_FALSE(c->IsAwake());
    }
}

TEST_F(SceneFileTest, SettingsLeftOutKeepTheirDefaults) {
    World().LoadScene(0);
    GameObject* bare = Active().Find("Bare");
    ASSERT_NE(bare, nullptr);
    // Compared with a newly made component rather than with literal values, so the test keeps
    // holding when a default in Everything is changed.
    const Everything fresh;
    EXPECT_EQ(ValueSettings(*bare->GetComponent<Everything>()), ValueSettings(fresh));
    EXPECT_TRUE(bare->GetComponent<Everything>()->_objects.empty());
    // An optional reference may be left out; a required value given.
    EXPECT_EQ(bare->GetComponent<Tuned>()->_maybe, nullptr);
    EXPECT_EQ(bare->GetComponent<Tuned>()->_must, 5);
    // Left out in Second too, though Holder sets it.
    EXPECT_EQ(Active().Find("Second")->GetComponent<Everything>()->_label, fresh._label);
}

// Loads each bad scene over the good one. A load that fails must leave the same scene object
// active, with the same index and the same number of objects.
TEST_F(SceneFileTest, BadFilesAreRejectedWholeAndTheActiveSceneStays) {
    World().LoadScene(0);
    Scene* before = &Active();
    const size_t count = before->Objects().size();
    ASSERT_GT(count, 0u);
    const auto& rows = BadFiles();
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].file);
        try {
            World().LoadScene(static_cast<int>(i) + 1);
            ADD_FAILURE() << "the file was accepted";
            // An accepted file has replaced the scene, and before no longer points at the active
            // one. Loading scene 0 again and taking the new pointer lets the remaining rows be
            // tested.
            World().LoadScene(0);
            before = &Active();
            continue;
        } catch (const SceneLoadError& e) {
            for (const auto& pieces : rows[i].problems) {
                EXPECT_TRUE(SomeProblemHolds(e.Problems(), pieces)) << "message:\n" << e.what();
            }
            // However long the keys, names and values of the file, a message quotes them short.
            for (const auto& p : e.Problems()) {
                // Some of the files hold keys and names of 10000 characters, so a message that
                // quoted one in full would far exceed this bound.
                EXPECT_LT(p.size(), 400u) << p.substr(0, 400);
            }
        } catch (const std::exception& e) {
            ADD_FAILURE() << "wrong exception: " << e.what();
        }
        EXPECT_EQ(World().Engine().ActiveScene(), before);
        EXPECT_EQ(World().Engine().Scenes().ActiveIndex(), 0);
        EXPECT_EQ(before->Objects().size(), count);
    }
    // Still running: a frame goes through without a rebuilt object.
    World().Step();
    EXPECT_EQ(before->Objects().size(), count);
}

// The prefabs a scene names are read side by side before its check: what it reports must be what
// reading them one at a time reports, in the file's order, and a broken one stays unread for the next.
TEST_F(SceneFileTest, ManyPrefabsReportWhatEachReportsAloneInTheFilesOrder) {
    // Mixes a good prefab with four that fail in different ways: a broken type, a loop, an unmet
    // requirement and a file that does not exist. Comb is named twice to see that a repeat adds
    // nothing.
    const std::vector<std::string> prefabs = {"prefabs/Comb.json", "prefabs/Broken.json", "prefabs/LoopA.json",
                                              "prefabs/Needy.json", "prefabs/Ghost.json", "prefabs/Comb.json"};
    // Writes a scene whose _objects list names the given prefabs, reads it without building
    // anything, and returns its problems. An accepted file gives an empty list.
    const auto problemsOf = [this](const std::string& file, const std::vector<std::string>& named) {
        Json list = Json::array();
        for (const auto& p : named) {
            list.push_back({{"prefab", p}});
        }
        _assets.Write(file, FieldScene({{"_objects", list}}));
        try {
            ReadSceneFile(Assets(), file, SceneFileKind::Scene);
        } catch (const SceneLoadError& e) {
            return e.Problems();
        }
        return std::vector<std::string>{};
    };
    // First, while nothing is read yet: every one of them is read ahead.
    const std::vector<std::string> together = problemsOf("scenes/Many.json", prefabs);
    std::vector<std::string> alone;
    for (const auto& p : prefabs) {
        for (std::string problem : problemsOf("scenes/One.json", {p})) {
            // The problem of the field names the scene file, which differs between the two ways of
            // reading, so it is renamed before comparing. 15 is the length of "scenes/One.json".
            // The loop ends because the replacement does not contain the searched name.
            for (size_t at = problem.find("scenes/One.json"); at != std::string::npos; at = problem.find("scenes/One.json")) {
                problem.replace(at, 15, "scenes/Many.json");
            }
            alone.push_back(problem);
        }
    }
    // Two empty lists would be equal and prove nothing, so there must be problems to compare.
    ASSERT_FALSE(together.empty());
    EXPECT_EQ(together, alone);
    EXPECT_EQ(problemsOf("scenes/Many.json", prefabs), together) << "read again, the same";
}

TEST_F(SceneFileTest, WhatAComponentNeedsMayBeADerivedTypeOrAStandIn) {
    const std::vector<std::pair<const char*, std::string>> rows{
        {"a Rock for the Damageable", R"({"objects": [{"name": "A", "components": [
            {"type": "Needy"}, {"type": "Rock"}, {"type": "Marker"}]}]})"},
        {"a stand-in elsewhere", R"({"objects": [
            {"name": "A", "components": [{"type": "Marker"}, {"type": "Needy", "_standIn": "B"}]},
            {"name": "B", "components": [{"type": "Rock"}]}]})"},
    };
    // The text is parsed directly, so the path given is just the name used in messages and no such
    // file has to exist.
    for (const auto& [name, text] : rows) {
        SCOPED_TRACE(name);
        EXPECT_NO_THROW(ParseSceneDocument(Assets(), "scenes/Needs.json", text, SceneFileKind::Scene));
    }
}

TEST_F(SceneFileTest, AComponentsOwnCheckSeesItsSettingsAndWhatTheyReferTo) {
    struct Row {
        const char* name;
        std::string bounded; // the Bounded component's settings after its type
        std::vector<std::string> problems;
    };
    const std::string place = "scenes/Checks.json: object 'A', component 'Bounded'";
    // B's Rock has strength 2, which is within limit 3 but above limit 1. The prefab's 4 is above
    // 3. In the row where A points at itself, its own Rock has the default 3 under limit 9, so
    // only the place is reported.
    const std::vector<Row> rows{
        {"a weak rock in the file", R"("_rock": "B", "_limit": 3)", {}},
        {"a strong rock in the file", R"("_rock": "B", "_limit": 1)", {place + ": its rock is stronger than 1"}},
        {"the prefab's rock of strength 4", R"("_rock": {"prefab": "prefabs/Comb.json"}, "_limit": 3)",
         {place + ": its rock is stronger than 3"}},
        {"its own object", R"("_rock": "A", "_limit": 9)", {place + ": its rock must lie elsewhere"}},
        {"no rock", R"("_rock": null)", {}},
        // The check reads the fields: it runs only once they are good.
        {"a bad limit", R"("_rock": "B", "_limit": "one")",
         {place + ", field '_limit': expected a 32-bit integer, found the string \"one\""}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string text = R"({"objects": [
            {"name": "A", "components": [{"type": "Rock"}, {"type": "Bounded", )" + row.bounded + R"(}]},
            {"name": "B", "components": [{"type": "Rock", "_strength": 2}]}]})";
        std::vector<std::string> problems;
        try {
            ParseSceneDocument(Assets(), "scenes/Checks.json", text, SceneFileKind::Scene);
        } catch (const SceneLoadError& e) {
            problems = e.Problems();
        }
        // Compares the whole list, so an unexpected extra problem fails the row as well as a
        // missing one.
        EXPECT_EQ(problems, row.problems);
    }
}

TEST(SceneComponentRegistry, AStandInForARequirementMustBeADeclaredSetting) {
    ComponentRegistry r;
    r.Register<Marker>("Marker");
    // "_nxet" matches no declared setting. The mistake is found at registration, before any file
    // is read, and the type must not stay registered after it.
    EXPECT_THROW(r.Register<Link>("Link",
                                  [](ComponentDeclaration<Link>& d) {
                                      d.Field("_next", &Link::_next);
                                      d.Requires<Marker>("_nxet");
                                  }),
                 std::logic_error);
    EXPECT_EQ(r.Find("Link"), nullptr);
}

// Reading goes on after the first problem, across objects and across the components of one object,
// so an author can mend a file in one go.
TEST_F(SceneFileTest, EveryProblemOfAFileIsReported) {
    const std::string text = R"({"objects": [
        {"name": "A", "colour": 3, "components": [{"type": "Nope"}]},
        {"name": "B", "components": [{"type": "Marker", "_tag": "x"}, {"type": "Tuned", "_maybe": "Ghost"}]}
    ]})";
    try {
        ParseSceneDocument(Assets(), "scenes/Many.json", text, SceneFileKind::Scene);
        FAIL() << "the file was accepted";
    } catch (const SceneLoadError& e) {
        const std::vector<std::vector<std::string>> expected = {
            {"scenes/Many.json: object 'A'", "unknown key \"colour\""},
            {"scenes/Many.json: object 'A'", "unknown component type 'Nope'"},
            {"scenes/Many.json: object 'B', component 'Marker', field '_tag'", "32-bit integer"},
            {"scenes/Many.json: object 'B', component 'Tuned', field '_maybe'", "no object 'Ghost'"},
            {"scenes/Many.json: object 'B', component 'Tuned', field '_must'", "missing"},
        };
        // Together with the search below, the equal count means that no further problem was added,
        // for instance one caused by an earlier fault.
        EXPECT_EQ(e.Problems().size(), expected.size()) << e.what();
        for (const auto& pieces : expected) {
            EXPECT_TRUE(SomeProblemHolds(e.Problems(), pieces)) << pieces[1] << "\nmessage:\n" << e.what();
            EXPECT_NE(std::string(e.what()).find(pieces[1]), std::string::npos);
        }
    }
}

// A prefab has a single object under "root" instead of a list under "objects". Its paths begin
// with the root's own name, as in a scene.
TEST_F(SceneFileTest, PrefabFilesHoldOneRootAndItsPathsStartThere) {
    const std::string text = R"({"root": {"name": "Monster",
        "components": [{"type": "Link", "_next": "Monster/Face"}],
        "children": [{"name": "Face"}]}})";
    auto description = ParseSceneDocument(Assets(), "prefabs/Monster.json", text, SceneFileKind::Prefab);
    ASSERT_EQ(description->roots.size(), 1u);
    EXPECT_TRUE(description->isPrefab);
    EXPECT_NE(description->Find("Monster/Face"), nullptr);

    // A scene file's key is not a prefab's, and the other way round.
    EXPECT_THROW(ParseSceneDocument(Assets(), "prefabs/Monster.json", R"({"objects": []})", SceneFileKind::Prefab),
                 SceneLoadError);
    EXPECT_THROW(ParseSceneDocument(Assets(), "scenes/S.json", text, SceneFileKind::Scene), SceneLoadError);

    Scene& scene = World().Scene();
    // The parsed description can be built into a scene directly. The path is resolved to the
    // object built in that scene.
    auto roots = BuildScene(*description, scene, Assets());
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_EQ(roots[0]->GetComponent<Link>()->_next, scene.Find("Monster/Face"));
}

TEST(SceneComponentRegistry, TwiceRegisteredNamesTypesAndSettingsAreRefused) {
    ComponentRegistry r;
    r.Register<Marker>("Marker");
    // A name and a type may each be used once: first the name is taken, then the type. The third
    // case declares one setting twice within a single type.
    EXPECT_THROW(r.Register<Rock>("Marker"), std::logic_error);
    EXPECT_THROW(r.Register<Marker>("Marker Again"), std::logic_error);
    EXPECT_THROW(r.Register<Tuned>("Tuned",
                                   [](ComponentDeclaration<Tuned>& d) {
                                       d.Field("_must", &Tuned::_must);
                                       d.Field("_must", &Tuned::_must);
                                   }),
                 std::logic_error);
    // The refused ones left nothing behind.
    EXPECT_EQ(r.Find("Marker Again"), nullptr);
    EXPECT_EQ(r.Find(std::type_index(typeid(Rock))), nullptr);
    EXPECT_EQ(r.Find("Tuned"), nullptr);
    EXPECT_EQ(r.Names(), std::vector<std::string>{"Marker"});
    // Rock was refused above because of the name, so registering it under its own name must still
    // work. Looking it up by type and by name then gives the same entry.
    r.Register<Rock>("Rock");
    EXPECT_EQ(r.Find(std::type_index(typeid(Rock))), r.Find("Rock"));
}

TEST(SceneComponentRegistry, NamesAndBaseTypesOfComponents) {
    ComponentRegistry r;
    RegisterTestComponents(r);
    const Rock rock;
    const Unregistered stray;
    EXPECT_EQ(r.NameOf(rock), "Rock");
    // An unregistered component is still given its bare class name, which lets error messages name
    // it.
    EXPECT_EQ(r.NameOf(stray), "Unregistered");
    EXPECT_TRUE(r.IsA("Rock", &FieldCodec<Ref<Damageable>>::Is));
    EXPECT_FALSE(r.IsA("Marker", &FieldCodec<Ref<Damageable>>::Is));
    // A name that is not registered gives false instead of an error.
    EXPECT_FALSE(r.IsA("Nope", &FieldCodec<Ref<Marker>>::Is));
    const ComponentTypeInfo* everything = r.Find("Everything");
    ASSERT_NE(everything, nullptr);
    EXPECT_EQ(everything->Field("_damageable")->typeName, "Damageable reference");
    // The name of a list type is put together from that of its elements. Field gives null for a
    // setting that does not exist.
    EXPECT_EQ(everything->Field("_markers")->typeName, "list of Marker reference");
    EXPECT_EQ(everything->Field("_nope"), nullptr);
}

// Uses the same files and world, under a test suite name of its own.
class AssetDatabaseTest : public SceneFileTest {};

// The same pointer must come back for each spelling, so the path is reduced to one form before the
// loaded asset is looked up. A ".." is allowed as long as the path stays inside the folder.
TEST_F(AssetDatabaseTest, AnAssetLoadsOnceUnderEverySpellingOfItsPath) {
    const TextAsset* a = Assets().Get<TextAsset>("texts/hello.txt");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->text, "hello");
    EXPECT_EQ(Assets().Get<TextAsset>("texts/./hello.txt"), a);
    EXPECT_EQ(Assets().Get<TextAsset>("prefabs/../texts/hello.txt"), a);
    EXPECT_EQ(Assets().Get<TextAsset>("texts/LOUD.TXT")->text, "loud");
}

TEST_F(AssetDatabaseTest, LinksAreFollowedOnlyWhileTheyStayInside) {
    // Check returns the problem as text, so an empty string means that the asset can be used. Get
    // reports the same kind of problem by throwing.
    EXPECT_EQ(Assets().Check<TextAsset>("texts/inner.txt"), "");
    EXPECT_EQ(Assets().Get<TextAsset>("texts/inner.txt")->text, "hello");
    EXPECT_NE(Assets().CheckPath("texts/escape.txt").find("leaves the assets folder"), std::string::npos);
    EXPECT_NE(Assets().CheckPath("texts").find("is not a file"), std::string::npos);
    EXPECT_NE(Assets().CheckPath("").find("empty"), std::string::npos);
    try {
        Assets().Get<TextAsset>("texts/escape.txt");
        FAIL() << "loaded a file outside the assets folder";
    } catch (const AssetError& e) {
        EXPECT_NE(std::string(e.what()).find("texts/escape.txt"), std::string::npos);
    }
}

TEST_F(AssetDatabaseTest, PrefabTemplatesAreBuiltOnceAndNeverRun) {
    GameObject& comb = Assets().PrefabRoot("prefabs/Comb.json");
    // Another spelling of the path gives the same object, so the template is not built a second
    // time.
    EXPECT_EQ(&Assets().PrefabRoot("prefabs/./Comb.json"), &comb);
    EXPECT_EQ(comb.Name(), "Comb");
    EXPECT_EQ(comb.GetComponent<Rock>()->_strength, 4);
    EXPECT_NE(comb.GetTransform().Find("Teeth"), nullptr);
    EXPECT_FALSE(comb.GetScene().IsLive());
    EXPECT_FALSE(comb.GetComponent<Rock>()->IsAwake());
    EXPECT_THROW(Assets().PrefabRoot("prefabs/Broken.json"), SceneLoadError);
    EXPECT_THROW(Assets().ReadPrefab("prefabs/LoopA.json"), SceneLoadError);
}

struct ProjectRow {
    std::string name;
    std::string text;
    std::vector<std::string> pieces;
};

TEST(ProjectFile, BadProjectFilesNameTheFileAndTheKey) {
    // Kept separately because the expected column is counted from its length: the brackets start
    // right after it.
    const std::string deepHead = R"({"scenes": ["a.json"], "$comment": )";
    const std::vector<ProjectRow> rows = {
        {"bad json", "{\"scenes\": [\"a.json\"],}", {"project.json", "not valid JSON"}},
        {"unknown key", R"({"scenes": ["a.json"], "colours": 1})", {"project.json", "'colours'", "unknown key"}},
        {"layer too high", R"({"scenes": ["a.json"], "layers": {"Hair": 32}})", {"project.json", "'layers.Hair'", "0..31"}},
        {"layer negative", R"({"scenes": ["a.json"], "layers": {"Hair": -1}})", {"'layers.Hair'", "0..31"}},
        {"unknown layer in a pair", R"({"scenes": ["a.json"], "layers": {"Hair": 8}, "ignoreCollisions": [["Hair", "Nope"]]})",
         {"project.json", "'ignoreCollisions'", "unknown layer", "Nope"}},
        {"no scenes", R"({"layers": {"Hair": 8}})", {"project.json", "'scenes'"}},
        {"number beyond a double", "{\"scenes\": [\"a.json\"],\n \"fixedTimestep\": 1e400}",
         {"project.json:2:19: the number 1e400 is out of range"}},
        // The file's object is level 1, so the 64th bracket of the comment opens level 65.
        {"nested too deep", deepHead + std::string(100, '[') + std::string(100, ']') + "}",
         {"project.json:1:" + std::to_string(deepHead.size() + 64) + ": nested deeper than 64 levels"}},
        // Checked as the float it is kept in: 1e-46 is a positive double but a float 0 (a physics loop
        // that never ends), 1e39 a float infinity.
        {"step that is a float 0", R"({"scenes": ["a.json"], "fixedTimestep": 1e-46})",
         {"project.json", "'fixedTimestep'", "from 0.001 to 1"}},
        {"step too short to run", R"({"scenes": ["a.json"], "fixedTimestep": 0.000001})", {"'fixedTimestep'", "0.001"}},
        {"resolution beyond a float", R"({"scenes": ["a.json"], "designResolution": [1e39, 1920]})",
         {"project.json", "'designResolution'", "a float holds"}},
        {"long key", R"({"scenes": ["a.json"], ")" + std::string(10000, 'k') + R"(": 1})",
         {"project.json", "'" + std::string(60, 'k') + "\xE2\x80\xA6'", "unknown key"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Every row gets a new folder, so no project file is left over from the row before.
        Testing::TempDir dir("quillmere-project");
        dir.Write("project.json", row.text);
        try {
            Project::Load(dir.Path());
            ADD_FAILURE() << "the file was accepted";
        } catch (const std::runtime_error& e) {
            for (const auto& piece : row.pieces) {
                EXPECT_NE(std::string(e.what()).find(piece), std::string::npos) << piece << " in: " << e.what();
            }
            // The message may contain the folder's path, whose length depends on the machine, so
            // that length is added to the bound.
            EXPECT_LT(std::string(e.what()).size(), 300u + dir.Path().string().size()) << e.what();
        }
    }
}

TEST(ProjectFile, IgnoredPairsClearTheCollisionMatrixBothWays) {
    Testing::TempDir dir("quillmere-project");
    dir.Write("project.json", R"({
      "$comment": "pairs come before the layers they name, alphabetically",
      "ignoreCollisions": [["Hair", "Cutter"], ["Cutter", "Cutter"], ["Default", "UI"]],
      "layers": { "Hair": 8, "Cutter": 9, "UI": 5 },
      "scenes": ["scenes/A.json"]
    })");
    const Project p = Project::Load(dir.Path());
    // The file does not list Default, yet it is known as layer 0 and can be named in a pair.
    EXPECT_EQ(p.LayerByName("Default"), 0);
    EXPECT_EQ(p.LayerByName("Cutter"), 9);
    EXPECT_FALSE(p.Collides(8, 9));
    EXPECT_FALSE(p.Collides(9, 8));
    EXPECT_FALSE(p.Collides(9, 9));
    EXPECT_FALSE(p.Collides(0, 5));
    EXPECT_FALSE(p.Collides(5, 0));
    // Naming Hair with Cutter does not affect Hair with itself. Layer 31 has no name here and
    // collides as well, so a pair collides unless the file says otherwise.
    EXPECT_TRUE(p.Collides(8, 8));
    EXPECT_TRUE(p.Collides(0, 8));
    EXPECT_TRUE(p.Collides(31, 9));
    int cleared = 0;
    for (int a = 0; a < 32; ++a) {
        for (int b = 0; b < 32; ++b) {
            // Goes through all 32 * 32 combinations, so a pair cleared one way only is found
            // wherever it is. The count also shows that no unrelated pair was cleared.
            EXPECT_EQ(p.Collides(a, b), p.Collides(b, a)) << a << ", " << b;
            cleared += p.Collides(a, b) ? 0 : 1;
        }
    }
    // (8,9), (9,8), (9,9), (0,5), (5,0).
    EXPECT_EQ(cleared, 5);
}

} // namespace
