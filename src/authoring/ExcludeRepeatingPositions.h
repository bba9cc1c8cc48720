#pragma once

#include "platform/core/Component.h"
#include "platform/scene/ComponentDeclarationFwd.h"

namespace Quillmere::EditorHelper {

// Pushed (`_execute`): of hairs below it stacked on exactly the same world position, only the first
// in hierarchy order stays; the others' objects are destroyed at once.
class ExcludeRepeatingPositions final : public Platform::Component {
public:
    static void Declare(Platform::ComponentDeclaration<ExcludeRepeatingPositions>& d);

protected:
    void OnValidate() override;

private:
    bool _execute = false;
};

} // namespace Quillmere::EditorHelper
