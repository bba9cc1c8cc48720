#include "goal/HairsCollection.h"

#include "goal/Shavable.h"
#include "platform/scene/ComponentRegistry.h"

namespace Quillmere::EditorHelper {

const std::vector<Platform::Ref<Shavable>>& HairsCollection::Hairs() const {
    static const std::vector<Platform::Ref<Shavable>> none;
    return _hairs ? *_hairs : none;
}

void HairsCollection::Declare(Platform::ComponentDeclaration<HairsCollection>& d) {
    d.Field("_hairs", &HairsCollection::_hairs).Optional();
    d.Field("_fillIn", &HairsCollection::_fillIn);
    d.Field("_layer", &HairsCollection::_layer);
}

} // namespace Quillmere::EditorHelper
