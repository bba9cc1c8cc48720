#pragma once

#include "platform/core/Component.h"
#include "platform/scene/ComponentDeclarationFwd.h"
#include "platform/core/Ref.h"

namespace Platform {
class GameObject;
}

namespace Quillmere::EditorHelper {

// Every validation makes each hair under `_dependents` depend on the hair under `_carry` nearest to it in y
// (in x with `_byX`); of equally near ones, the first in hierarchy order. A dependent hair falls with its
// carrier.
class DependencyAssigner final : public Platform::Component {
public:
    static void Declare(Platform::ComponentDeclaration<DependencyAssigner>& d);

protected:
    void OnValidate() override;

private:
    bool _byX = false;
    Platform::Ref<Platform::GameObject> _carry;
    Platform::Ref<Platform::GameObject> _dependents;
};

} // namespace Quillmere::EditorHelper
