#include "platform/core/Text.h"

#include <cstdlib>
#include <sstream>

namespace Platform {

std::string FormatFloat(float value) {
    std::string text;
    for (int digits = 1; digits <= 9; ++digits) {
        std::ostringstream trial;
        trial.precision(digits);
        trial << value;
        text = trial.str();
        if (std::strtof(text.c_str(), nullptr) == value) {
            break;
        }
    }
    return text;
}

} // namespace Platform
