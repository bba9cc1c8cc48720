#include "authoring/ToolNotes.h"

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"

namespace Quillmere::EditorHelper {

void ToolNotes::Warn(const Platform::Component& tool, const std::string& message) {
    Platform::Scene& scene = tool.GetScene();
    if (scene.IsLive()) {
        tool.GetLog().Warning(message);
        return;
    }
    scene.Extension<ToolNotes>()._notes.push_back({tool.GetGameObject().Path(), message});
}

} // namespace Quillmere::EditorHelper
