#include "flow/CompositeRoot.h"

#include "data/Levels.h"
#include "data/Sounds.h"
#include "data/Vibrations.h"
#include "platform/core/Engine.h"
#include "platform/scene/ComponentRegistry.h"
#include "publisher/PublisherServices.h"

namespace Quillmere::MainMenu {

CompositeRoot::CompositeRoot() = default;
CompositeRoot::~CompositeRoot() = default;

void CompositeRoot::Declare(Platform::ComponentDeclaration<CompositeRoot>& d) {
    d.Field("_publisher", &CompositeRoot::_publisher);
}

void CompositeRoot::Awake() {
    GetEngine().SetTargetFrameRate(120);
    const auto store = Quillmere::Data::KeyValueDataSource::DataSourcePlayerPrefs(GetEngine().Prefs());
    _sounds = std::make_unique<SoundsAndVibrations::Sounds>(store, GetLog());
    _vibrations = std::make_unique<SoundsAndVibrations::Vibrations>(store, GetLog());
    // Before any component of the scene starts, both switches exist in the store.
    _sounds->Initialize();
    _vibrations->Initialize();
}

void CompositeRoot::Start() {
    _publisher->AnalyticsStarted();
    Initialize();
}

void CompositeRoot::Initialize() {
    // Shared by the monster factory and the win presenter once they are wired here.
    auto levels = std::make_shared<Monsters::Levels>(GetEngine().Prefs());
    // The level stored now, before the factory may wrap it around.
    _publisher->GameStarted(levels->GetLevel());
}

} // namespace Quillmere::MainMenu
