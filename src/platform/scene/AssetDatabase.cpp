#include "platform/scene/AssetDatabase.h"

#include "platform/core/Scene.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneFile.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <fstream>
#include <sstream>
#include <system_error>
#include <thread>

namespace Platform {

namespace fs = std::filesystem;

namespace {
std::string Key(std::string_view relative) { return fs::path(relative).lexically_normal().generic_string(); }

std::string LowerExtension(const fs::path& p) {
    std::string ext = p.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

// Calls `work(i)` for every i below `count`, on this thread and up to 7 more where the machine has the
// cores (none in a browser without threads); returns once every call has.
template <class F>
void SideBySide(size_t count, const F& work) {
    std::atomic<size_t> next{0};
    const auto worker = [&] {
        for (size_t i = next++; i < count; i = next++) {
            work(i);
        }
    };
    std::vector<std::thread> helpers;
#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const size_t threads = std::min({count, cores, size_t{8}});
    try {
        for (size_t i = 1; i < threads; ++i) {
            helpers.emplace_back(worker);
        }
    } catch (const std::system_error&) {
        // No more threads: the ones there are do the rest.
    }
#endif
    worker();
    for (auto& helper : helpers) {
        helper.join();
    }
}
} // namespace

AssetDatabase::AssetDatabase(fs::path root, const Project& project, const ComponentRegistry& registry)
    : _root(std::move(root)), _project(project), _registry(registry) {
    RegisterType<TextAsset>(
        {".txt"},
        [](const fs::path& p) {
            std::ifstream in(p, std::ios::binary);
            return in ? std::string{} : std::string("cannot be read");
        },
        [](const fs::path& p) {
            std::ifstream in(p, std::ios::binary);
            std::stringstream s;
            s << in.rdbuf();
            return std::make_shared<TextAsset>(TextAsset{p.string(), s.str()});
        });
}

AssetDatabase::~AssetDatabase() = default;

std::string AssetDatabase::CheckPath(std::string_view relative, fs::path* resolved) const {
    const std::string name(relative);
    if (name.empty()) {
        return "empty asset path";
    }
    const fs::path p(name);
    if (p.is_absolute() || p.has_root_name()) {
        return "asset path '" + name + "' must be relative to the assets folder";
    }
    const fs::path normal = p.lexically_normal();
    if (!normal.empty() && *normal.begin() == "..") {
        return "asset path '" + name + "' leaves the assets folder";
    }
    std::error_code ec;
    const fs::path full = _root / normal;
    // A link inside assets/ must not lead outside it either.
    const fs::path canonical = fs::weakly_canonical(full, ec);
    const fs::path canonicalRoot = fs::weakly_canonical(_root, ec);
    const auto rel = canonical.lexically_relative(canonicalRoot);
    if (rel.empty() || *rel.begin() == "..") {
        return "asset path '" + name + "' leaves the assets folder";
    }
    if (!fs::exists(canonical, ec)) {
        return "asset '" + name + "' does not exist under assets/";
    }
    if (!fs::is_regular_file(canonical, ec)) {
        return "asset '" + name + "' is not a file";
    }
    if (resolved != nullptr) {
        *resolved = canonical;
    }
    return {};
}

void AssetDatabase::RegisterTypeEntry(std::type_index type, TypeEntry entry) {
    std::lock_guard lock(_mutex);
    _types[type] = std::move(entry);
}

std::string AssetDatabase::CheckTyped(std::type_index type, std::string_view relative) {
    {
        std::lock_guard lock(_mutex);
        auto passed = _passed.find(type);
        if (passed != _passed.end() && passed->second.find(relative) != passed->second.end()) {
            return {};
        }
    }
    fs::path resolved;
    std::string problem = CheckPath(relative, &resolved);
    if (!problem.empty()) {
        return problem;
    }
    // Types are registered at start-up, before anything is checked: the entry stays where it is.
    const TypeEntry* entry = nullptr;
    {
        std::lock_guard lock(_mutex);
        auto it = _types.find(type);
        if (it == _types.end()) {
            return "no loader for this kind of asset";
        }
        entry = &it->second;
    }
    if (!entry->extensions.empty() &&
        std::find(entry->extensions.begin(), entry->extensions.end(), LowerExtension(resolved)) == entry->extensions.end()) {
        std::string list;
        for (const auto& e : entry->extensions) {
            list += (list.empty() ? "" : ", ") + e;
        }
        return "asset '" + std::string(relative) + "' is not a " + entry->name + " (expected " + list + ")";
    }
    // The same file under another spelling is read once too.
    const std::pair<std::type_index, std::string> checkedKey{type, Key(relative)};
    bool contentChecked = false;
    {
        std::lock_guard lock(_mutex);
        contentChecked = _contentChecked.count(checkedKey) != 0;
    }
    std::shared_ptr<void> read;
    if (!contentChecked && entry->read) {
        read = entry->read(resolved, problem);
        if (!read && problem.empty()) {
            problem = "could not be read";
        }
    } else if (!contentChecked && entry->check) {
        problem = entry->check(resolved);
    }
    if (!problem.empty()) {
        return "asset '" + std::string(relative) + "': " + problem;
    }
    std::lock_guard lock(_mutex);
    if (read && _loaded.count(checkedKey) == 0) {
        _checkedReads.emplace(checkedKey, std::move(read));
    }
    if (_contentChecked.insert(checkedKey).second) {
        _passedFiles[type].push_back(resolved);
    }
    _passed[type].emplace(relative);
    return {};
}

size_t AssetDatabase::PassedFilesTyped(std::type_index type, size_t from, std::vector<fs::path>& out) const {
    std::lock_guard lock(_mutex);
    const auto it = _passedFiles.find(type);
    if (it == _passedFiles.end()) {
        return 0;
    }
    const std::vector<fs::path>& files = it->second;
    for (size_t i = from; i < files.size(); ++i) {
        out.push_back(files[i]);
    }
    return files.size();
}

const void* AssetDatabase::GetTyped(std::type_index type, std::string_view relative) {
    const std::string key = Key(relative);
    {
        std::lock_guard lock(_mutex);
        auto it = _loaded.find({type, key});
        if (it != _loaded.end()) {
            return it->second.get();
        }
    }
    const std::string problem = CheckTyped(type, relative);
    if (!problem.empty()) {
        throw AssetError(problem);
    }
    // The check may be remembered from before: the file is looked for again as it is loaded.
    fs::path resolved;
    if (const std::string gone = CheckPath(relative, &resolved); !gone.empty()) {
        throw AssetError(gone);
    }
    std::shared_ptr<void> asset;
    const TypeEntry* entry = nullptr;
    {
        std::lock_guard lock(_mutex);
        entry = &_types.at(type);
        if (auto read = _checkedReads.find({type, key}); read != _checkedReads.end()) {
            asset = std::move(read->second);
            _checkedReads.erase(read);
        }
    }
    if (!asset && entry->read) {
        std::string unread;
        asset = entry->read(resolved, unread);
        if (!asset) {
            throw AssetError("asset '" + std::string(relative) + "': " + (unread.empty() ? "could not be read" : unread));
        }
    } else if (!asset) {
        asset = entry->load(resolved);
    }
    if (!asset) {
        throw AssetError("asset '" + std::string(relative) + "' could not be loaded");
    }
    std::lock_guard lock(_mutex);
    auto& slot = _loaded[{type, key}];
    if (!slot) {
        slot = std::move(asset);
    }
    return slot.get();
}

std::shared_ptr<const SceneDescription> AssetDatabase::ReadPrefab(std::string_view relative, std::vector<std::string> chain) {
    const std::string key = Key(relative);
    {
        std::lock_guard lock(_mutex);
        auto it = _prefabDescriptions.find(key);
        if (it != _prefabDescriptions.end()) {
            return it->second;
        }
    }
    for (const auto& above : chain) {
        if (Key(above) == key) {
            std::string trail;
            for (const auto& c : chain) {
                trail += c + " -> ";
            }
            throw SceneLoadError({key + ": a prefab cannot contain itself (" + trail + key + ")"});
        }
    }
    // Read without the lock: nested prefabs come back here on the same thread.
    std::shared_ptr<const SceneDescription> description = ReadSceneFile(*this, key, SceneFileKind::Prefab, chain);
    std::lock_guard lock(_mutex);
    auto& slot = _prefabDescriptions[key];
    if (!slot) {
        slot = description;
    }
    return slot;
}


void AssetDatabase::ReadPrefabsAhead(const std::vector<std::string>& relatives, const std::vector<std::string>& chain) {
    std::vector<std::string> unread;
    {
        std::lock_guard lock(_mutex);
        for (const auto& r : relatives) {
            if (_prefabDescriptions.count(Key(r)) == 0 &&
                std::find(unread.begin(), unread.end(), r) == unread.end()) {
                unread.push_back(r);
            }
        }
    }
    SideBySide(unread.size(), [&](size_t i) {
        try {
            ReadPrefab(unread[i], chain);
        } catch (...) {
            // Reported by the check that asks for it, which reads it again.
        }
    });
}

GameObject& AssetDatabase::PrefabRoot(std::string_view relative) {
    const std::string key = Key(relative);
    auto it = _templates.find(key);
    if (it == _templates.end()) {
        auto description = ReadPrefab(key);
        auto scene = std::make_unique<Scene>("prefab " + key, nullptr, &_registry);
        BuildScene(*description, *scene, *this);
        it = _templates.emplace(key, std::move(scene)).first;
        // The template is what is copied from now on: its description goes (a level's is some
        // megabytes of values), and a check that names the prefab again reads it again.
        std::lock_guard lock(_mutex);
        _prefabDescriptions.erase(key);
    }
    return *it->second->RootObjects().front();
}

void AssetDatabase::LeaveDescriptionsToTheProcessEnd() {
    static auto* const kept = new std::vector<std::shared_ptr<const SceneDescription>>();
    std::lock_guard lock(_mutex);
    for (auto& [key, description] : _prefabDescriptions) {
        kept->push_back(std::move(description));
    }
    _prefabDescriptions.clear();
}

bool AssetDatabase::HasTemplate(std::string_view relative) const { return _templates.count(Key(relative)) != 0; }

std::optional<std::string> AssetDatabase::PathOf(const void* asset) const {
    std::lock_guard lock(_mutex);
    for (const auto& [key, loaded] : _loaded) {
        if (loaded.get() == asset) {
            return key.second;
        }
    }
    return std::nullopt;
}

std::optional<std::string> AssetDatabase::PrefabPathOf(const GameObject& root) const {
    for (const auto& [path, scene] : _templates) {
        const auto roots = scene->RootObjects();
        if (!roots.empty() && roots.front() == &root) {
            return path;
        }
    }
    return std::nullopt;
}

} // namespace Platform
