#pragma once

#include "data/KeyValueDataSource.h"

#include <memory>
#include <string>

namespace Platform {
class Log;
}

namespace Quillmere::MainMenu::SoundsAndVibrations {

// An on/off switch kept in a store under one key (1 on, 0 off). Sounds and Vibrations are two of them;
// they differ only in the key and the log lines.
class PersistedSwitch {
public:
    // True exactly when the stored value is 1; a missing key reads as off.
    bool Enabled() const;
    // Stores on when the key was never stored; an existing value stays, whatever it is.
    void Initialize();
    void Disable();
    void Enable();

protected:
    // The lines of Disable and Enable go to `log`, which must outlive the switch. A null store is
    // refused (InvalidOperationError).
    PersistedSwitch(std::shared_ptr<Quillmere::Data::KeyValueDataSource> dataSource, Platform::Log& log,
                    const char* key, const char* disabledLine, const char* enabledLine);

private:
    const std::shared_ptr<Quillmere::Data::KeyValueDataSource> _dataSource;
    Platform::Log& _log;
    const char* _key;
    const char* _disabledLine;
    const char* _enabledLine;
};

} // namespace Quillmere::MainMenu::SoundsAndVibrations
