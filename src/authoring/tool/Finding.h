#pragma once

#include <string>

namespace Quillmere::Authoring {

// One thing to tell about a file, printed "FILE: object PATH: message" (without the object part when
// it concerns the whole file).
struct Finding {
    std::string file;
    std::string objectPath;
    std::string message;
    std::string Text() const { return file + ": " + (objectPath.empty() ? "" : "object " + objectPath + ": ") + message; }
};

} // namespace Quillmere::Authoring
