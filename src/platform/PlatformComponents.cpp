#include "platform/PlatformComponents.h"

#include "platform/animation/AnimationComponents.h"
#include "platform/audio/AudioComponents.h"
#include "platform/cameras/CameraComponents.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/render/RenderComponents.h"
#include "platform/ui/UiComponents.h"

namespace Platform {

void RegisterPlatformComponents(ComponentRegistry& registry) {
    RegisterPhysicsComponents(registry);
    RegisterRenderComponents(registry);
    RegisterCameraComponents(registry);
    RegisterAudioComponents(registry);
    RegisterUiComponents(registry);
    RegisterAnimationComponents(registry);
}

void RegisterPlatformAssets(AssetDatabase& assets) {
    RegisterRenderAssets(assets);
    RegisterAudioAssets(assets);
    RegisterAnimationAssets(assets);
}

} // namespace Platform
