#pragma once

#include "platform/core/Extension.h"

#include <string>
#include <vector>

namespace Platform {
class Component;
class Scene;
} // namespace Platform

namespace Quillmere::EditorHelper {

// What the tools tell the designer while validating a scene that does not run (and so has no engine
// log): the content tool prints these after its pass. In a running scene notes go to the log.
class ToolNotes final : public Platform::Extension {
public:
    struct Note {
        std::string objectPath;
        std::string message;
    };

    explicit ToolNotes(Platform::Scene&) {}
    const std::vector<Note>& Notes() const { return _notes; }

    static void Warn(const Platform::Component& tool, const std::string& message);

private:
    std::vector<Note> _notes;
};

} // namespace Quillmere::EditorHelper
