#include "platform/core/Version.h"

namespace Platform {

// Set on this file alone, so a new version rebuilds one object.
std::string_view GameVersion() { return QUILLMERE_VERSION; }

} // namespace Platform
