#include "authoring/ToolError.h"

#include "platform/core/GameObject.h"

namespace Quillmere::EditorHelper {

ToolError::ToolError(const Platform::GameObject& object, const std::string& message)
    : std::runtime_error(message), _path(object.Path()) {}

} // namespace Quillmere::EditorHelper
