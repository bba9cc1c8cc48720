/*
 * Gives the tools their access to the assets folder: it loads the project, registers component and
 * asset types, resolves paths, reads text and lists objects in hierarchy order. The constructor
 * must finish before a scene can be built, since registry and asset database are filled there.
 */
#include "authoring/tool/ToolFiles.h"

#include "game/GameComponents.h"
#include "platform/PlatformComponents.h"
#include "platform/core/Transform.h"

#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace Quillmere::Authoring {

namespace {

// Puts a parent ahead of its children and finishes one child's subtree before the next.
void PreOrder(Platform::GameObject& o, std::vector<Platform::GameObject*>& out) {
    out.push_back(&o);
    for (Platform::Transform* child : o.GetTransform().Children()) {
        PreOrder(child->GetGameObject(), out);
    }
}

} // namespace

// The project is loaded from the member `root`, because the parameter has been moved from by then;
// `root` must therefore be declared before `project`.
ToolFiles::ToolFiles(fs::path assetsRoot) : root(std::move(assetsRoot)), project(Platform::Project::Load(root)) {
    Platform::RegisterPlatformComponents(registry);
    RegisterGameComponents(registry);
    assets = std::make_unique<Platform::AssetDatabase>(root, project, registry);
    Platform::RegisterPlatformAssets(*assets);
    RegisterGameAssets(*assets);
}

// Tries the path as given first, then under the assets folder. On failure it returns an empty
// string and sets `problem`, which is otherwise left alone.
std::string ToolFiles::Relative(const std::string& file, std::string& problem) const {
    std::error_code ec;
    const fs::path given(file);
    if (fs::exists(given, ec)) {
        const fs::path full = fs::weakly_canonical(given, ec);
        const fs::path base = fs::weakly_canonical(root, ec);
        const fs::path rel = full.lexically_relative(base);
        // With assets in /a, the file /a/x/y.json gives "x/y.json", while /b/y.json gives
        // "../b/y.json" and is refused.
        if (rel.empty() || *rel.begin() == "..") {
            problem = "not inside the assets folder " + root.string();
            return {};
        }
        return rel.generic_string();
    }
    if (fs::exists(root / given, ec)) {
        return given.lexically_normal().generic_string();
    }
    problem = "no such file (here or under " + root.string() + ")";
    return {};
}

// Reads bytes unchanged, so line endings survive a comparison or rewrite. A file that cannot be
// opened gives an empty string, not an error.
std::string ToolFiles::ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// Whichever key appears first in the text decides: "root" before "objects", or without it, means a
// prefab. A text with neither key counts as a scene.
Platform::SceneFileKind ToolFiles::KindOf(const std::string& text) {
    const size_t rootKey = text.find("\"root\"");
    const size_t objects = text.find("\"objects\"");
    return rootKey != std::string::npos && (objects == std::string::npos || rootKey < objects) ? Platform::SceneFileKind::Prefab
                                                                                                : Platform::SceneFileKind::Scene;
}

// Roots keep their given order, each followed by its whole subtree: A with child C, then B, gives
// A, C, B. The roots must not be null.
std::vector<Platform::GameObject*> Hierarchy(const std::vector<Platform::GameObject*>& roots) {
    std::vector<Platform::GameObject*> out;
    for (Platform::GameObject* r : roots) {
        PreOrder(*r, out);
    }
    return out;
}

} // namespace Quillmere::Authoring
