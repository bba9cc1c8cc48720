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

std::string ReadClip(const fs::path& file, AudioClip& clip) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return "cannot be read";
    }
    // Read whole at its size: byte by byte through the stream's iterators cost more than the parse.
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    if (!in || size < 0) {
        return "cannot be read";
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
        return "cannot be read";
    }
    return ParseWav(bytes, clip);
}

} // namespace

void RegisterAudioComponents(ComponentRegistry& registry) { registry.Register<AudioSource>("AudioSource"); }

void RegisterAudioAssets(AssetDatabase& assets) {
    // The loader is handed the resolved file; clips are named by their path under assets/.
    std::error_code ec;
    const fs::path root = fs::weakly_canonical(assets.Root(), ec);
    assets.RegisterType<AudioClip>(
        {".wav"},
        [](const fs::path& file) {
            AudioClip clip;
            return ReadClip(file, clip);
        },
        [root](const fs::path& file) {
            auto clip = std::make_shared<AudioClip>();
            const std::string problem = ReadClip(file, *clip);
            if (!problem.empty()) {
                throw AssetError("asset '" + file.string() + "': " + problem);
            }
            clip->path = file.lexically_relative(root).generic_string();
            return clip;
        });
}

} // namespace Platform
