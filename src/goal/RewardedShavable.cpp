/*
 * Declares for the rewarded type the same settings and required components as a plain hair.
 */
#include "goal/RewardedShavable.h"

#include "goal/ShavableDeclaration.h"
#include "platform/scene/ComponentRegistry.h"

namespace Quillmere::MainMenu::Economy {

void RewardedShavable::Declare(Platform::ComponentDeclaration<RewardedShavable>& d) { DeclareShavable(d); }

} // namespace Quillmere::MainMenu::Economy
