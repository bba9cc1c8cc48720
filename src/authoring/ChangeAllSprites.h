#pragma once

#include "platform/core/Component.h"
#include "platform/scene/ComponentDeclarationFwd.h"

namespace Platform {
struct Sprite;
}

namespace Quillmere::EditorHelper {

// While `_do` is set, every validation gives every sprite renderer below it `_sprite`.
class ChangeAllSprites final : public Platform::Component {
public:
    static void Declare(Platform::ComponentDeclaration<ChangeAllSprites>& d);

protected:
    void OnValidate() override;

private:
    const Platform::Sprite* _sprite = nullptr;
    bool _do = false;
};

} // namespace Quillmere::EditorHelper
