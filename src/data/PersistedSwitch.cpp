#include "data/PersistedSwitch.h"

#include "platform/core/Engine.h"

namespace Quillmere::MainMenu::SoundsAndVibrations {

PersistedSwitch::PersistedSwitch(std::shared_ptr<Quillmere::Data::KeyValueDataSource> dataSource, const char* key,
                                 const char* disabledLine, const char* enabledLine)
    : _dataSource(dataSource ? std::move(dataSource) : Quillmere::Data::KeyValueDataSource::DataSourcePlayerPrefs()),
      _key(key), _disabledLine(disabledLine), _enabledLine(enabledLine) {}

bool PersistedSwitch::Enabled() const { return _dataSource->GetBool(_key); }

void PersistedSwitch::Initialize() {
    if (!_dataSource->HasKey(_key)) {
        _dataSource->SetBool(_key, true);
    }
}

void PersistedSwitch::Disable() {
    _dataSource->SetBool(_key, false);
    Platform::Engine::Current().GetLog().Message(_disabledLine);
}

void PersistedSwitch::Enable() {
    _dataSource->SetBool(_key, true);
    Platform::Engine::Current().GetLog().Message(_enabledLine);
}

} // namespace Quillmere::MainMenu::SoundsAndVibrations
