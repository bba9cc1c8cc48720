#pragma once

#include "platform/core/Component.h"
#include "platform/scene/ComponentDeclarationFwd.h"
#include "platform/scene/ComponentEvent.h"

#include <cstdint>

using PriorityEventWrapperReceivingEvent = Platform::ComponentEvent<int32_t, float>;

// Stamps a fixed priority on a plain float signal so it can feed a PriorityMiddleware.
class PriorityEventWrapper final : public Platform::Component {
public:
    void OnValueChanged(float value) { _event.Invoke(_priority, value); }

    static void Declare(Platform::ComponentDeclaration<PriorityEventWrapper>& d);

private:
    int32_t _priority = 0;
    PriorityEventWrapperReceivingEvent _event;
};
