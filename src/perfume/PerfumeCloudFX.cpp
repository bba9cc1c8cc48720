#include "perfume/PerfumeCloudFX.h"

#include "platform/animation/Animation.h"
#include "platform/animation/AnimationComponents.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneFile.h"

namespace Quillmere::MainMenu {

namespace {

void CheckCloud(const Platform::Json& settings, const Platform::ObjectDesc& object, Platform::ValidationContext& ctx) {
    const Platform::Json& animation = settings.at("_animation");
    if (!Platform::ValidationContext::RefersTo(animation, object)) {
        ctx.Error("\"_animation\" must be the Animation on this object: only its clip's events reach the cloud, "
                  "and one of them says when the cloud hides");
        return;
    }
    const Platform::Json* played =
        ctx.ReferencedSettings(animation, &Platform::FieldCodec<Platform::Ref<Platform::Animation>>::Is);
    if (played == nullptr) {
        return; // the reference's own check names what is missing
    }
    const auto clip = played->find("_clip");
    if (clip == played->end() || clip->is_null()) {
        ctx.Error("its Animation has no \"_clip\" to play the cloud with");
        return;
    }
    const auto read = Platform::DescribedDefaultClip(ctx.Assets(), *played);
    if (read && read->events.empty()) {
        ctx.Error("clip '" + read->path + "' has no event: nothing would say when the cloud hides (add one, " +
                  "{\"time\": ..., \"function\": \"" + PerfumeCloudFX::HiddenFunction + "\"})");
    }
    // A clip that does not read is reported by the Animation's own check.
}

} // namespace

void PerfumeCloudFX::Declare(Platform::ComponentDeclaration<PerfumeCloudFX>& d) {
    d.Field("_animation", &PerfumeCloudFX::_animation);
    d.Field("_cloudsSprite", &PerfumeCloudFX::_cloudsSprite);
    d.Method(HiddenFunction, &PerfumeCloudFX::AnimationEventCallback);
    d.Check(&CheckCloud);
}

void PerfumeCloudFX::Start() {
    _cloudsSprite->SetEnabled(false);
    // A cloud that played by itself would tell the finale it hid before any perfume was chosen.
    _animation->SetPlayAutomatically(false);
    Platform::AnimationClip* clip = _animation->Clip();
    if (clip == nullptr) {
        return;
    }
    // The animation's own copy of the clip: renaming or adding here leaves the asset alone.
    if (clip->events.empty()) {
        clip->events.push_back({clip->length, HiddenFunction});
    }
    clip->events.front().functionName = HiddenFunction;
    _hidden = clip->events.front();
}

void PerfumeCloudFX::Show(Platform::Color color) {
    _cloudsSprite->SetEnabled(true);
    _cloudsSprite->SetColor(color);
    const uint64_t before = _hides;
    // Nothing played (no clip, or the animation is off): no moment will come, so it is now.
    if (!_animation->Play() && _hides == before) {
        ++_hides;
        _cloudHides.Raise();
    }
}

void PerfumeCloudFX::AnimationEventCallback() {
    ++_hides;
    _cloudHides.Raise();
}

} // namespace Quillmere::MainMenu
