#include "data/PersistedSwitch.h"

#include "platform/core/Errors.h"
#include "platform/core/Log.h"

#include <string>

namespace Quillmere::MainMenu::SoundsAndVibrations {

PersistedSwitch::PersistedSwitch(std::shared_ptr<Quillmere::Data::KeyValueDataSource> dataSource, Platform::Log& log,
                                 const char* key, const char* disabledLine, const char* enabledLine)
    : _dataSource(std::move(dataSource)), _log(log), _key(key), _disabledLine(disabledLine),
      _enabledLine(enabledLine) {
    if (!_dataSource) {
        throw Platform::InvalidOperationError(std::string("The '") + key + "' switch needs a store");
    }
}

bool PersistedSwitch::Enabled() const { return _dataSource->GetBool(_key); }

void PersistedSwitch::Initialize() {
    if (!_dataSource->HasKey(_key)) {
        _dataSource->SetDefaultBool(_key, true);
    }
}

void PersistedSwitch::Disable() {
    _dataSource->SetBool(_key, false);
    _log.Message(_disabledLine);
}

void PersistedSwitch::Enable() {
    _dataSource->SetBool(_key, true);
    _log.Message(_enabledLine);
}

} // namespace Quillmere::MainMenu::SoundsAndVibrations
