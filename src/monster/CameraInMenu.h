#pragma once

#include "platform/core/Component.h"
#include "platform/scene/ComponentDeclarationFwd.h"

namespace Platform {
class Transform;
class VirtualCamera;
} // namespace Platform

namespace Quillmere::MainMenu {

// Picks the menu's shot by priorities: the level start, the player (following the barbers, or a
// point while spectating) or the close-up. The camera brain blends between them.
class CameraInMenu final : public Platform::Component {
public:
    static void Declare(Platform::ComponentDeclaration<CameraInMenu>& d);

    // Keeps the player shot's follow target of this moment as the player to come back to. Both the
    // player shot and `levelStart` must exist (AssertionError).
    void Construct(Platform::VirtualCamera* levelStart);
    bool IsConstructed() const { return _constructed; }
    bool PlayerSpectatingNow() const { return _playerSpectatingNow; }

    void ToLevelStart();
    void ToPlayer();
    void ToCloseUp();
    void StopSpectatingPlayer();
    // Only while spectating the player (after ToPlayer, before StopSpectatingPlayer); otherwise
    // InvalidOperationError "No spectating now".
    void SetPlayerSpectatingPoint(Platform::Transform* point);

private:
    // AssertionError when a shot is missing (not constructed, or a setting left null).
    void RequireShots() const;
    void SetPriorities(int32_t player, int32_t closeUp, int32_t levelStart);

    bool _constructed = false;
    Platform::Ref<Platform::Transform> _player;
    Platform::Ref<Platform::VirtualCamera> _levelStart;
    bool _playerSpectatingNow = false;
    Platform::Ref<Platform::VirtualCamera> _playerSpectating;
    Platform::Ref<Platform::VirtualCamera> _closeUp;
};

} // namespace Quillmere::MainMenu
