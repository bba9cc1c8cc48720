#pragma once

#include <cstdlib>
#include <optional>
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

// Sets an environment variable for as long as it lives, then puts back what was there (or nothing),
// also when an assertion ends the test early.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : _name(name) {
        if (const char* old = std::getenv(name)) {
            _old = old;
        }
        setenv(name, value, 1);
    }
    ~ScopedEnv() {
        if (_old) {
            setenv(_name.c_str(), _old->c_str(), 1);
        } else {
            unsetenv(_name.c_str());
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string _name;
    std::optional<std::string> _old;
};

} // namespace Testing
