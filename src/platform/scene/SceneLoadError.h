#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace Platform {

// A file that was rejected, with every problem found, each naming the file and the place in it.
class SceneLoadError : public std::runtime_error {
public:
    explicit SceneLoadError(std::vector<std::string> problems);
    const std::vector<std::string>& Problems() const { return _problems; }

private:
    std::vector<std::string> _problems;
};

} // namespace Platform
