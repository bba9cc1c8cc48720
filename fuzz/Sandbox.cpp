#include "fuzz/Sandbox.h"

#include "platform/scene/SceneFile.h"

#include "game/GameComponents.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>

namespace Fuzzing {

namespace fs = std::filesystem;

namespace {
fs::path ShippedAssets() {
    // Another assets folder to read the seeds against, like the game's --assets.
    if (const char* given = std::getenv("QUILLMERE_FUZZ_ASSETS")) {
        return given;
    }
    return QUILLMERE_SOURCE_ASSETS;
}
} // namespace

Sandbox& Sandbox::Get() {
    // Never destroyed by a crash: libFuzzer leaves through _Exit, so scripts/fuzz points TMPDIR at a
    // folder of its own and empties it after each run.
    static Sandbox sandbox;
    return sandbox;
}

Sandbox::Sandbox() {
    std::string pattern = (fs::temp_directory_path() / "quillmere-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        Fail("cannot make a temporary folder from " + pattern);
    }
    _root = pattern;
    _assets = _root / "assets";
    _data = _root / "data";
    std::error_code ec;
    fs::copy(ShippedAssets(), _assets, fs::copy_options::recursive, ec);
    if (ec || !fs::is_regular_file(_assets / "project.json")) {
        Fail("cannot copy the shipped assets from " + ShippedAssets().string() + " to " + _assets.string() + ": " +
             (ec ? ec.message() : "no project.json there"));
    }
}

Sandbox::~Sandbox() {
    std::error_code ec;
    fs::remove_all(_root, ec);
}

void Sandbox::WriteAsset(std::string_view relative, const uint8_t* data, size_t size) const {
    const fs::path file = _assets / relative;
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    if (!out) {
        Fail("cannot write the input to " + file.string());
    }
}

const fs::path& Sandbox::FreshData() const {
    std::error_code ec;
    fs::remove_all(_data, ec);
    fs::create_directories(_data, ec);
    if (ec) {
        Fail("cannot make the data folder " + _data.string() + ": " + ec.message());
    }
    return _data;
}

std::unique_ptr<Platform::Runtime> Sandbox::MakeRuntime() const {
    Platform::Runtime::Options options;
    options.assetsRoot = _assets;
    options.dataDirectory = FreshData();
    options.registerComponents = Quillmere::RegisterGameComponents;
    options.registerAssets = Quillmere::RegisterGameAssets;
    options.engine.errorPolicy = Platform::ErrorPolicy::Log;
    return std::make_unique<Platform::Runtime>(std::move(options));
}

void Fail(const std::string& what) {
    std::cerr << "==fuzz== broken promise: " << what << std::endl;
    std::abort();
}

void RequireNamesFile(const Platform::SceneLoadError& error, std::string_view file) {
    const std::string prefix = std::string(file) + ":";
    for (const auto& problem : error.Problems()) {
        if (problem.starts_with(prefix)) {
            return;
        }
    }
    Fail("the rejection of " + std::string(file) + " does not name it:\n" + error.what());
}

} // namespace Fuzzing
