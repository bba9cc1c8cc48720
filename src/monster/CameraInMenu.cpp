/*
 * Switches the menu between three camera shots by giving one of them priority 1 and the others 0.
 * Construct comes first: it supplies the level start shot and remembers whom the player shot
 * follows. The player shot's target can then be cleared or redirected, and returning to the player
 * restores the remembered one.
 */
#include "monster/CameraInMenu.h"

#include "platform/cameras/VirtualCamera.h"
#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/scene/ComponentRegistry.h"

namespace Quillmere::MainMenu {

void CameraInMenu::Declare(Platform::ComponentDeclaration<CameraInMenu>& d) {
    d.Field("_playerSpectating", &CameraInMenu::_playerSpectating);
    d.Field("_closeUp", &CameraInMenu::_closeUp);
}

void CameraInMenu::Construct(Platform::VirtualCamera* levelStart) {
    if (_playerSpectating == nullptr || levelStart == nullptr) {
        throw Platform::AssertionError("CameraInMenu needs its player shot and a level start shot");
    }
    _constructed = true;
    // Taken now, because later calls overwrite the shot's own follow target.
    _player = _playerSpectating->Follow();
    _levelStart = levelStart;
    _levelStart->SetPriority(0);
}

void CameraInMenu::RequireShots() const {
    // A missing shot is a wiring fault of the scene or of the composition, not a player's action.
    if (_playerSpectating == nullptr || _closeUp == nullptr || _levelStart == nullptr) {
        throw Platform::AssertionError("CameraInMenu is not constructed or misses a shot");
    }
}

// Sets all three together, so no earlier shot keeps its raised priority.
void CameraInMenu::SetPriorities(int32_t player, int32_t closeUp, int32_t levelStart) {
    _playerSpectating->SetPriority(player);
    _closeUp->SetPriority(closeUp);
    _levelStart->SetPriority(levelStart);
}

// The shots are checked before any priority changes, so a failure leaves the camera as it was. The
// spectating flag is not touched here.
void CameraInMenu::ToLevelStart() {
    GetLog().Message("[CameraInMenu] Camera start following levels start");
    RequireShots();
    SetPriorities(0, 0, 1);
}

void CameraInMenu::ToPlayer() {
    GetLog().Message("[CameraInMenu] Camera moving to player");
    RequireShots();
    _playerSpectatingNow = true;
    // Undoes a cleared or redirected target from before.
    _playerSpectating->SetFollow(_player.Get());
    SetPriorities(1, 0, 0);
}

void CameraInMenu::ToCloseUp() {
    GetLog().Message("[CameraInMenu] Camera start look close up");
    RequireShots();
    SetPriorities(0, 1, 0);
}

// Leaves the priorities alone: the shot stays selected but follows nothing.
void CameraInMenu::StopSpectatingPlayer() {
    GetLog().Message("[CameraInMenu] Camera stopping spectating player");
    RequireShots();
    _playerSpectating->SetFollow(nullptr);
    _playerSpectatingNow = false;
}

void CameraInMenu::SetPlayerSpectatingPoint(Platform::Transform* point) {
    // Allowed only between ToPlayer and StopSpectatingPlayer; moving to another shot in between
    // does not end that span.
    if (!_playerSpectatingNow) {
        throw Platform::InvalidOperationError("No spectating now");
    }
    _playerSpectating->SetFollow(point);
}

} // namespace Quillmere::MainMenu
