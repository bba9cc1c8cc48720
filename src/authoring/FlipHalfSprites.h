#pragma once

#include "platform/core/Component.h"
#include "platform/scene/ComponentDeclarationFwd.h"

#include <cstdint>

namespace Quillmere::EditorHelper {

// While `_do` is set, every validation mirrors the second half of the sprite renderers below it (those past
// n / 2, integer division, counted from 1); earlier flips are never undone.
class FlipHalfSprites final : public Platform::Component {
public:
    static void Declare(Platform::ComponentDeclaration<FlipHalfSprites>& d);

protected:
    void OnValidate() override;

private:
    int32_t _counter = 0; // kept for the files; not consulted
    bool _do = false;
};

} // namespace Quillmere::EditorHelper
