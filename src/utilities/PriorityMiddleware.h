#pragma once

#include "platform/core/Component.h"
#include "platform/scene/ComponentDeclarationFwd.h"
#include "platform/scene/ComponentEvent.h"

#include <cstdint>
#include <vector>

// A factor applied to requests of one priority.
struct PriorityOverride {
    int32_t priority = 0;
    float modifier = 1;
};

using ValueChanged = Platform::ComponentEvent<float>;

// Decides one control value in -1..1 that several sources request with priorities. A request of equal
// or higher priority than the last one wins and takes over the priority; a lower one still wins when
// it is at least as strong as the last value, but the higher priority stays recorded; a weaker lower
// one sends the last value again. Every request raises the event once. Nothing decays over time.
class PriorityMiddleware final : public Platform::Component {
public:
    void RequestValueChange(int32_t priority, float value);

    float LastValue() const { return _lastValue; }
    float LastValueUnsigned() const { return _lastValueUnsigned; }
    int32_t LastValuePriority() const { return _lastValuePriority; }

    static void Declare(Platform::ComponentDeclaration<PriorityMiddleware>& d);

private:
    float ApplyModifier(int32_t priority, float value) const;
    void UpdateValues(int32_t priority, float value);

    float _lastValue = 0;
    float _lastValueUnsigned = 0;
    int32_t _lastValuePriority = -1;
    std::vector<PriorityOverride> _overrides;
    ValueChanged _valueChanged;
    bool _logForDebug = false;
};
