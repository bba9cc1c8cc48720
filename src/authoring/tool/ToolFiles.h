#pragma once

#include "platform/core/GameObject.h"
#include "platform/scene/AssetDatabase.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Project.h"
#include "platform/scene/SceneFile.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Quillmere::Authoring {

// What the content tool reads files with: the assets folder, its project, and the components and
// assets registered as the game registers them.
struct ToolFiles {
    explicit ToolFiles(std::filesystem::path assetsRoot);

    std::filesystem::path root;
    Platform::Project project;
    Platform::ComponentRegistry registry;
    std::unique_ptr<Platform::AssetDatabase> assets;

    // The path under assets/ that a command-line file names; empty, with `problem` set, when none.
    std::string Relative(const std::string& file, std::string& problem) const;
    static std::string ReadText(const std::filesystem::path& path);
    // A file is a prefab when its top object holds "root".
    static Platform::SceneFileKind KindOf(const std::string& text);
};

// The file's objects in hierarchy order: each object, then its children depth first.
std::vector<Platform::GameObject*> Hierarchy(const std::vector<Platform::GameObject*>& roots);

} // namespace Quillmere::Authoring
