#pragma once

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace Testing {

// A positive whole number from the environment (how long a soak or kill test runs), or `fallback`
// when unset; anything else is refused, naming the variable.
inline long EnvNumber(const char* name, long fallback) {
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0') {
        return fallback;
    }
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (*end != '\0' || value <= 0) {
        throw std::invalid_argument(std::string(name) + " wants a positive whole number, not \"" + text + "\"");
    }
    return value;
}

} // namespace Testing
