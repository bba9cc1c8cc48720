#pragma once

#include "platform/core/Event.h"

namespace Quillmere {

// A source of the taps that the gameplay control handles: Clicked is raised once for each.
class IClickingController {
public:
    virtual ~IClickingController() = default;
    virtual Platform::EventView<> Clicked() = 0;
};

} // namespace Quillmere
