#pragma once

#include "platform/core/Component.h"
#include "platform/scene/ComponentDeclarationFwd.h"

#include <cstdint>

namespace Quillmere::EditorHelper {

// While `_do` is set, every validation gives every sprite renderer below it the sorting order `_layer`.
class ChangeSpritesLayer final : public Platform::Component {
public:
    static void Declare(Platform::ComponentDeclaration<ChangeSpritesLayer>& d);

protected:
    void OnValidate() override;

private:
    bool _do = false;
    int32_t _layer = 0; // a sorting order
};

} // namespace Quillmere::EditorHelper
