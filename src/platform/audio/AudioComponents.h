#pragma once

namespace Platform {

class AssetDatabase;
class ComponentRegistry;

// The sound components scene files may name: "AudioSource".
void RegisterAudioComponents(ComponentRegistry& registry);
// .wav files under assets/ as "audio clip" assets; a file that is not 8- or 16-bit PCM WAVE is
// rejected with the reason.
void RegisterAudioAssets(AssetDatabase& assets);

} // namespace Platform
