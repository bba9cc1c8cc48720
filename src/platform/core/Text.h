#pragma once

#include <string>

namespace Platform {

// The shortest decimal text that reads back as the same float ("0.4", "1", "-2.5", "1e+10").
std::string FormatFloat(float value);

} // namespace Platform
