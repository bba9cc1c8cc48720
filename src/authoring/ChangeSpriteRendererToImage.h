#pragma once

#include "platform/core/Component.h"
#include "platform/scene/ComponentDeclarationFwd.h"

namespace Quillmere::EditorHelper {

// Pushed (`_change`): its own object's sprite renderer becomes a user-interface image with the same sprite.
class ChangeSpriteRendererToImage final : public Platform::Component {
public:
    static void Declare(Platform::ComponentDeclaration<ChangeSpriteRendererToImage>& d);

protected:
    void OnValidate() override;

private:
    bool _change = false;
};

} // namespace Quillmere::EditorHelper
