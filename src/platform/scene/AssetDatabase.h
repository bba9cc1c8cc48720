#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_set>
#include <vector>

namespace Platform {

class ComponentRegistry;
class GameObject;
class Scene;
struct Project;
struct SceneDescription;

// Describes an asset type for scene files. Specialise with a `Name` and register a loader.
template <class A>
struct AssetTraits;

template <class A>
concept Asset = requires { AssetTraits<A>::Name; };

// A plain text file under assets/.
struct TextAsset {
    std::string path;
    std::string text;
};
template <>
struct AssetTraits<TextAsset> {
    static constexpr const char* Name = "text";
};

// Thrown when an asset that was checked cannot be loaded after all (the file changed on disk).
class AssetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Everything under assets/: resolves paths (never outside the folder), checks and loads typed assets
// once, and keeps prefab templates. Checking is thread-safe (background scene loads check files);
// loading and building run on the main thread. Files are taken not to change while the process runs:
// a typed asset that passed its check once passes again without a look at the disk (a scene names one
// picture hundreds of times), and a prefab is read and checked once, its description kept until its
// template is built. Loading looks at the file again (a type whose check read the asset is given that
// reading), so one that went since it was checked fails to load (AssetError) rather than loading as
// nothing.
class AssetDatabase {
public:
    AssetDatabase(std::filesystem::path root, const Project& project, const ComponentRegistry& registry);
    ~AssetDatabase();
    AssetDatabase(const AssetDatabase&) = delete;
    AssetDatabase& operator=(const AssetDatabase&) = delete;

    const std::filesystem::path& Root() const { return _root; }
    const Project& GetProject() const { return _project; }
    const ComponentRegistry& Registry() const { return _registry; }

    // Empty when `relative` names an existing file inside the assets folder; otherwise the problem.
    std::string CheckPath(std::string_view relative, std::filesystem::path* resolved = nullptr) const;

    struct TypeEntry {
        std::string name;
        std::vector<std::string> extensions; // lower case, with the dot; empty accepts any
        // Returns the problem with the file's content, empty when it loads.
        std::function<std::string(const std::filesystem::path&)> check;
        std::function<std::shared_ptr<void>(const std::filesystem::path&)> load;
        // For a type whose check reads all that loading needs: the asset, or null with the problem.
        std::function<std::shared_ptr<void>(const std::filesystem::path&, std::string& problem)> read;
    };
    template <Asset A>
    void RegisterType(std::vector<std::string> extensions,
                      std::function<std::string(const std::filesystem::path&)> check,
                      std::function<std::shared_ptr<A>(const std::filesystem::path&)> load) {
        RegisterTypeEntry(typeid(A), TypeEntry{AssetTraits<A>::Name, std::move(extensions), std::move(check),
                                               [load](const std::filesystem::path& p) { return std::shared_ptr<void>(load(p)); },
                                               nullptr});
    }

    // The same for a type whose check reads all that loading needs (a picture's size): `read` gives the
    // asset, or null and the problem, and what passed the check is what Get gives, not read again.
    template <Asset A>
    void RegisterType(std::vector<std::string> extensions,
                      std::function<std::shared_ptr<A>(const std::filesystem::path&, std::string& problem)> read) {
        TypeEntry entry{AssetTraits<A>::Name, std::move(extensions), nullptr, nullptr, nullptr};
        entry.read = [read](const std::filesystem::path& p, std::string& problem) {
            return std::shared_ptr<void>(read(p, problem));
        };
        RegisterTypeEntry(typeid(A), std::move(entry));
    }

    // Empty when `relative` is a loadable asset of type A.
    template <Asset A>
    std::string Check(std::string_view relative) {
        return CheckTyped(typeid(A), relative);
    }
    // Loads once; throws AssetError.
    template <Asset A>
    const A* Get(std::string_view relative) {
        return static_cast<const A*>(GetTyped(typeid(A), relative));
    }

    // Files of type A whose content passed a check, in the order they first passed, from the `from`-th
    // on, appended to `out` as resolved paths; returns how many have passed in all. A scene's check
    // passes every asset it names, its prefabs' included, before any of it runs: a drawing backend
    // reads the pictures it will be asked for here, ahead of their first draw.
    template <Asset A>
    size_t PassedFiles(size_t from, std::vector<std::filesystem::path>& out) const {
        return PassedFilesTyped(typeid(A), from, out);
    }

    // Reads and checks a prefab file once (thread-safe); throws SceneLoadError. `chain` lists the
    // prefabs being checked above this one, to catch a prefab that contains itself.
    std::shared_ptr<const SceneDescription> ReadPrefab(std::string_view relative, std::vector<std::string> chain = {});
    // Reads and checks these prefabs at once, on as many threads as the machine has cores for (up to
    // 8), ahead of a check that will ask for each: a scene's factory names two dozen. Only what passed
    // is kept; a prefab with a problem is read again when the check asks for it, so its problems are
    // reported there, in the check's order and words. Returns once every read has ended.
    void ReadPrefabsAhead(const std::vector<std::string>& relatives, const std::vector<std::string>& chain);
    // The root of the prefab's template, built on first use. The template never runs; copy it.
    GameObject& PrefabRoot(std::string_view relative);
    // For a process that ends soon after: the prefab descriptions read so far are left for the
    // operating system to take back with the process instead of being freed value by value (the
    // shipped levels are some 300,000 values, several milliseconds of a run). They stay reachable, so
    // a leak checker does not count them; a prefab asked for again is read again.
    void LeaveDescriptionsToTheProcessEnd();
    // Whether PrefabRoot has built the prefab's template yet.
    bool HasTemplate(std::string_view relative) const;
    // The reverse of Get and PrefabRoot, for writing files back: the path an asset was loaded from, the
    // prefab whose template root `root` is; empty for anything else.
    std::optional<std::string> PathOf(const void* asset) const;
    std::optional<std::string> PrefabPathOf(const GameObject& root) const;

private:
    void RegisterTypeEntry(std::type_index type, TypeEntry entry);
    std::string CheckTyped(std::type_index type, std::string_view relative);
    const void* GetTyped(std::type_index type, std::string_view relative);
    size_t PassedFilesTyped(std::type_index type, size_t from, std::vector<std::filesystem::path>& out) const;

    std::filesystem::path _root;
    const Project& _project;
    const ComponentRegistry& _registry;
    mutable std::mutex _mutex;
    std::map<std::type_index, TypeEntry> _types;
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>> _loaded;
    std::set<std::pair<std::type_index, std::string>> _contentChecked;
    // What a reading check passed, until Get asks for it.
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>> _checkedReads;
    // The same files, resolved, in the order they passed.
    std::map<std::type_index, std::vector<std::filesystem::path>> _passedFiles;
    // Typed checks passed, by the path as it was spelt.
    struct PathHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::map<std::type_index, std::unordered_set<std::string, PathHash, std::equal_to<>>> _passed;
    std::map<std::string, std::shared_ptr<const SceneDescription>> _prefabDescriptions;
    std::map<std::string, std::unique_ptr<Scene>> _templates;
};

} // namespace Platform
