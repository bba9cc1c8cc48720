#pragma once

#include "platform/core/Component.h"
#include "platform/scene/ComponentDeclarationFwd.h"
#include "platform/core/Math.h"

namespace Quillmere::EditorHelper {

// Every validation gives every sprite renderer below it `_color`, except on rewarded pieces, which keep theirs.
class ChangeColors final : public Platform::Component {
public:
    static void Declare(Platform::ComponentDeclaration<ChangeColors>& d);

protected:
    void OnValidate() override;

private:
    Platform::Color _color = Platform::Color::White();
};

} // namespace Quillmere::EditorHelper
