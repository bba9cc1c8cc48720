#pragma once

#include <stdexcept>
#include <string>

namespace Platform {
class GameObject;
}

namespace Quillmere::EditorHelper {

// A tool cannot do its job with the settings it has (a reference left empty): the content tool
// reports it with the object's path and leaves the file as it was.
class ToolError : public std::runtime_error {
public:
    ToolError(const Platform::GameObject& object, const std::string& message);
    const std::string& ObjectPath() const { return _path; }

private:
    std::string _path;
};

} // namespace Quillmere::EditorHelper
