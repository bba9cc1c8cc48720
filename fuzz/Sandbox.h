#pragma once

#include "platform/Runtime.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace Platform {
class SceneLoadError;
}

namespace Fuzzing {

// A private copy of the shipped assets folder and a data folder, made once per process under the
// temporary folder ($TMPDIR) and removed at a normal exit. A target writes its input where the game
// keeps that file and runs the game's own loading on it, path checks and reads from disk included.
class Sandbox {
public:
    // The process's sandbox, made on first use. Aborts when the shipped assets cannot be copied.
    static Sandbox& Get();

    const std::filesystem::path& Assets() const { return _assets; }

    // Replaces (or adds) `relative` under the assets copy with the input.
    void WriteAsset(std::string_view relative, const uint8_t* data, size_t size) const;
    // An empty data folder: whatever an earlier input saved there is gone.
    const std::filesystem::path& FreshData() const;

    // What the game makes at start-up, on the assets copy and a fresh data folder: platform and game
    // components, a log with no sink, errors escaping component hooks logged as the game logs them.
    // Throws what Runtime throws (a rejected project.json).
    std::unique_ptr<Platform::Runtime> MakeRuntime() const;

    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

private:
    Sandbox();
    ~Sandbox();

    std::filesystem::path _root;
    std::filesystem::path _assets;
    std::filesystem::path _data;
};

// The input as text, as the readers take it.
inline std::string Text(const uint8_t* data, size_t size) { return {reinterpret_cast<const char*>(data), size}; }

// A promise of the code under test that does not hold: printed with the input's story, then the run
// stops as a crash so the fuzzer keeps the input.
[[noreturn]] void Fail(const std::string& what);
inline void Require(bool holds, const char* what) {
    if (!holds) {
        Fail(what);
    }
}
// A rejected file says so in at least one problem that starts with its name under assets/.
void RequireNamesFile(const Platform::SceneLoadError& error, std::string_view file);

} // namespace Fuzzing
