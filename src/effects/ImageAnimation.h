#pragma once

#include "platform/core/Component.h"
#include "platform/scene/ComponentDeclarationFwd.h"

#include <cstdint>
#include <vector>

namespace Platform {
class Image;
struct Sprite;
} // namespace Platform

namespace Quillmere::MainMenu {

// Steps a UI image through its sprites, a fixed number of engine frames each, once or in a loop;
// may remove its object at the end of a pass.
class ImageAnimation final : public Platform::Component {
public:
    static void Declare(Platform::ComponentDeclaration<ImageAnimation>& d);

protected:
    void Awake() override;
    void Update() override;

private:
    // Named as the scene files name them.
    std::vector<const Platform::Sprite*> sprites;
    int32_t spritePerFrame = 6;
    bool loop = true;
    bool destroyOnEnd = false;
    int32_t index = 0;
    Platform::Image* image = nullptr;
    int32_t frame = 0;
};

} // namespace Quillmere::MainMenu
