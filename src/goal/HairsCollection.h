#pragma once

#include "platform/core/Component.h"
#include "platform/core/Layers.h"
#include "platform/scene/ComponentDeclarationFwd.h"

#include <optional>
#include <vector>

class Shavable;

namespace Quillmere::EditorHelper {

// The monster's collected hairs, filled by the content tool; the goal copies them in the editor.
class HairsCollection final : public Platform::Component {
public:
    // Unset until the collection was first filled; a filled collection with no hairs is operational.
    bool NotOperational() const { return !_hairs.has_value(); }
    const std::vector<Platform::Ref<Shavable>>& Hairs() const;
    std::vector<Platform::Ref<Shavable>>::const_iterator begin() const { return Hairs().begin(); }
    std::vector<Platform::Ref<Shavable>>::const_iterator end() const { return Hairs().end(); }
    Platform::LayerMask Layer() const { return _layer; }

    void SetHairs(std::vector<Platform::Ref<Shavable>> hairs) { _hairs = std::move(hairs); }

    static void Declare(Platform::ComponentDeclaration<HairsCollection>& d);

protected:
    // With `_fillIn`: collects the first hair of each object below, in hierarchy order. Always: stamps
    // `_layer` into every listed hair, so all hairs of a monster are cut by the same layers.
    void OnValidate() override;

private:
    std::optional<std::vector<Platform::Ref<Shavable>>> _hairs;
    bool _fillIn = false;
    Platform::LayerMask _layer;
};

} // namespace Quillmere::EditorHelper
