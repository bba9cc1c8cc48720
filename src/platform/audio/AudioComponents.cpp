/*
 * Registers the AudioSource component and the .wav asset type. Both asset callbacks go through
 * ReadClip, which loads the whole file and parses it: the first reports a problem as text, the
 * second throws it as an AssetError or returns the finished clip.
 */
#include "platform/audio/AudioComponents.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/scene/AssetDatabase.h"
#include "platform/scene/ComponentRegistry.h"

#include <fstream>
#include <iterator>

namespace Platform {

namespace fs = std::filesystem;

namespace {

Result<AudioClip> ReadClip(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return Failure{"cannot be read"};
    }
    // Read whole at its size: byte by byte through the stream's iterators cost more than the parse.
    in.seekg(0, std::ios::end);
    // A failed seek or tell leaves the stream bad or gives -1; both are caught before the size is
    // used for the allocation.
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    if (!in || size < 0) {
        return Failure{"cannot be read"};
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    // A read that comes up short fails as well. An empty file passes with no bytes, and ParseWav
    // then refuses it.
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
        return Failure{"cannot be read"};
    }
    return ParseWav(bytes);
}

} // namespace

void RegisterAudioComponents(ComponentRegistry& registry) { registry.Register<AudioSource>("AudioSource"); }

void RegisterAudioAssets(AssetDatabase& assets) {
    // The loader is handed the resolved file; clips are named by their path under assets/.
    std::error_code ec;
    // Resolved once and captured by value, because the loader runs after this function has
    // returned. The error_code overload reports failure without throwing.
    const fs::path root = fs::weakly_canonical(assets.Root(), ec);
    assets.RegisterType<AudioClip>(
        {".wav"},
        [](const fs::path& file) {
            // An empty string means the file is good; the decoded clip is thrown away.
            const Result<AudioClip> clip = ReadClip(file);
            return clip ? std::string() : clip.Error();
        },
        [root](const fs::path& file) {
            Result<AudioClip> read = ReadClip(file);
            if (!read) {
                throw AssetError("asset '" + file.string() + "': " + read.Error());
            }
            auto clip = std::make_shared<AudioClip>(std::move(read).Value());
            // Purely textual, so `file` and `root` must be resolved alike: root "/g/assets" and
            // file "/g/assets/sounds/a.wav" give "sounds/a.wav", with forward slashes on each
            // platform.
            clip->path = file.lexically_relative(root).generic_string();
            return clip;
        });
}

} // namespace Platform
