#pragma once

#include <string_view>

namespace Platform {

// The game's release, "MAJOR.MINOR.PATCH", as the build's project version gives it: one number for
// the binary, its log, the settings panel and the packages.
std::string_view GameVersion();

} // namespace Platform
