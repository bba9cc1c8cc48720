// A level description and the kit beside it as `quillmere-author layout` takes them: the level laid
// out and finished by the authoring tools into the template the command would write, and that
// template read, built and copied as the game does a monster's prefab.
//
// The input is the kit, a line "---", then the description; an input without that line is the
// description alone, beside the shipped kit.

#include "fuzz/Sandbox.h"
#include "fuzz/World.h"

#include "authoring/tool/AuthorTool.h"
#include "platform/core/Scene.h"
#include "platform/scene/AssetDatabase.h"
#include "platform/scene/SceneLoadError.h"
#include "platform/scene/SceneManager.h"

#include <fstream>
#include <sstream>

namespace {

constexpr std::string_view KitFile = "prefabs/monsters/layouts/characters.json";
constexpr std::string_view DescriptionFile = "prefabs/monsters/layouts/fuzz.json";
constexpr std::string_view TemplateFile = "prefabs/monsters/fuzz.json";
constexpr std::string_view Separator = "\n---\n";

std::string ShippedKit(const Fuzzing::Sandbox& sandbox) {
    std::ifstream in(sandbox.Assets() / KitFile, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A refusal names the setting ('gap', 'characters.6.eyes[0]'), the place in a file that is not JSON,
// or the picture it could not take the face from.
bool NamesThePlace(const std::string& message) {
    const auto inFile = [](std::string_view m) { return m.starts_with("'") || m.starts_with("line "); };
    const std::string kit = std::string(KitFile) + ": ";
    if (message.starts_with(kit)) {
        return inFile(std::string_view(message).substr(kit.size()));
    }
    return inFile(message) || message.find(": ") != std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Fuzzing::Sandbox& sandbox = Fuzzing::Sandbox::Get();
    static const std::string shippedKit = ShippedKit(sandbox);
    const std::string input = Fuzzing::Text(data, size);
    const size_t cut = input.find(Separator);
    const std::string kit = cut == std::string::npos ? shippedKit : input.substr(0, cut);
    const std::string description = cut == std::string::npos ? input : input.substr(cut + Separator.size());
    sandbox.WriteAsset(KitFile, reinterpret_cast<const uint8_t*>(kit.data()), kit.size());
    sandbox.WriteAsset(DescriptionFile, reinterpret_cast<const uint8_t*>(description.data()), description.size());
    std::error_code ec;
    std::filesystem::remove(sandbox.Assets() / TemplateFile, ec);

    const Quillmere::Authoring::Outcome outcome =
        Quillmere::Authoring::AuthorTool(sandbox.Assets()).Layout(std::string(DescriptionFile));
    if (outcome.error) {
        const auto& e = *outcome.error;
        Fuzzing::Require(e.file == DescriptionFile || e.file == TemplateFile, "a refused layout names its description or template");
        if (e.file == DescriptionFile && !NamesThePlace(e.message)) {
            Fuzzing::Fail("a refused description does not say where: " + e.Text());
        }
        Fuzzing::Require(outcome.rewritten == outcome.original, "a refused layout writes nothing");
        return 0;
    }
    Fuzzing::Require(!outcome.rewritten.empty() && outcome.rewritten.back() == '\n', "a template is written whole");

    sandbox.WriteAsset(TemplateFile, reinterpret_cast<const uint8_t*>(outcome.rewritten.data()), outcome.rewritten.size());
    Fuzzing::World world;
    Platform::AssetDatabase& assets = world.Assets();
    try {
        assets.ReadPrefab(TemplateFile);
    } catch (const Platform::SceneLoadError& e) {
        Fuzzing::Fail(std::string("the game refuses a template the layout made:\n") + e.what());
    }
    Platform::Scene& scene = world.GetEngine().Scenes().CreateEmpty("fuzz");
    scene.Instantiate(assets.PrefabRoot(TemplateFile));
    world.GetEngine().Scenes().SetActive(nullptr);
    return 0;
}
