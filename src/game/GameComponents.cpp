#include "game/GameComponents.h"

#include "flow/CompositeRoot.h"
#include "platform/scene/ComponentRegistry.h"
#include "publisher/PublisherServices.h"
#include "utilities/BallisticTrajectoryDrawer.h"
#include "utilities/PriorityEventWrapper.h"
#include "utilities/PriorityMiddleware.h"

namespace Quillmere {

void RegisterGameComponents(Platform::ComponentRegistry& registry) {
    registry.Register<MainMenu::CompositeRoot>("CompositeRoot");
    registry.Register<Publisher::PublisherServices>("PublisherServices");
    registry.Register<PriorityMiddleware>("PriorityMiddleware");
    registry.Register<PriorityEventWrapper>("PriorityEventWrapper");
    registry.Register<BallisticTrajectoryDrawer>("BallisticTrajectoryDrawer");
}

} // namespace Quillmere
