#include "game/GameComponents.h"

#include "flow/CompositeRoot.h"
#include "platform/scene/ComponentRegistry.h"
#include "publisher/PublisherServices.h"

namespace Quillmere {

void RegisterGameComponents(Platform::ComponentRegistry& registry) {
    registry.Register<MainMenu::CompositeRoot>("CompositeRoot");
    registry.Register<Publisher::PublisherServices>("PublisherServices");
}

} // namespace Quillmere
