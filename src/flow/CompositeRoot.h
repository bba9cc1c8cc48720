#pragma once

#include "platform/core/Component.h"
#include "platform/scene/ComponentDeclarationFwd.h"

#include <memory>

namespace Quillmere::Publisher {
class PublisherServices;
}
namespace Quillmere::MainMenu::SoundsAndVibrations {
class Sounds;
class Vibrations;
} // namespace Quillmere::MainMenu::SoundsAndVibrations

namespace Quillmere::MainMenu {

// The one place where the scene's object graph is put together. When the scene is created it asks
// for 120 frames per second and makes sure the sound and vibration switches exist; when it starts it
// sends the analytics notice and wires every collaborator, in a fixed order, because multicast
// handlers run in the order they were subscribed.
class CompositeRoot final : public Platform::Component {
public:
    CompositeRoot();
    ~CompositeRoot() override;

    static void Declare(Platform::ComponentDeclaration<CompositeRoot>& d);

protected:
    void Awake() override;
    void Start() override;

private:
    void Initialize();

    // The publisher's scene-wide services component; set in the scene.
    Platform::Ref<Publisher::PublisherServices> _publisher;

    std::unique_ptr<SoundsAndVibrations::Sounds> _sounds;
    std::unique_ptr<SoundsAndVibrations::Vibrations> _vibrations;
};

} // namespace Quillmere::MainMenu
