#include "utilities/PriorityMiddleware.h"

#include "platform/core/Log.h"
#include "platform/core/Text.h"
#include "platform/scene/ComponentEventCodec.h"
#include "platform/scene/ComponentRegistry.h"

#include <algorithm>
#include <cmath>

// An entry of _overrides: {"priority": 2, "modifier": 0.5}.
template <>
struct Platform::FieldCodec<PriorityOverride> {
    static std::string TypeName() { return "priority override"; }
    static void Validate(const Json& v, ValidationContext& c);
    static void Read(PriorityOverride& out, const Json& v, const BuildContext& b);
    static void Copy(PriorityOverride& out, const PriorityOverride& in, const CopyContext&) { out = in; }
    static Json Write(const PriorityOverride& in, const WriteContext& w) {
        return Json{{"priority", FieldCodec<int32_t>::Write(in.priority, w)},
                    {"modifier", FieldCodec<float>::Write(in.modifier, w)}};
    }
};

void Platform::FieldCodec<PriorityOverride>::Validate(const Json& v, ValidationContext& c) {
    if (!v.is_object() || !v.contains("priority") || !v.contains("modifier") || v.size() != 2) {
        c.Error("expected {\"priority\": int, \"modifier\": number}, found " + DescribeJson(v));
        return;
    }
    FieldCodec<int32_t>::Validate(v["priority"], c);
    FieldCodec<float>::Validate(v["modifier"], c);
}

void Platform::FieldCodec<PriorityOverride>::Read(PriorityOverride& out, const Json& v, const BuildContext& b) {
    FieldCodec<int32_t>::Read(out.priority, v["priority"], b);
    FieldCodec<float>::Read(out.modifier, v["modifier"], b);
}

void PriorityMiddleware::Declare(Platform::ComponentDeclaration<PriorityMiddleware>& d) {
    d.Field("_overrides", &PriorityMiddleware::_overrides);
    d.Field("_valueChanged", &PriorityMiddleware::_valueChanged);
    d.Field("_logForDebug", &PriorityMiddleware::_logForDebug);
    d.Method("RequestValueChange", &PriorityMiddleware::RequestValueChange);
}

void PriorityMiddleware::RequestValueChange(int32_t priority, float value) {
    const float modified = ApplyModifier(priority, value);
    if (_logForDebug) {
        GetLog().Message("[PriorityMiddleware] Received value change with priority: " + std::to_string(priority) +
                         ", and value: " + Platform::FormatFloat(modified));
    }
    if (_lastValuePriority <= priority) {
        UpdateValues(priority, modified);
    } else if (std::abs(modified) >= _lastValueUnsigned) {
        UpdateValues(_lastValuePriority, modified);
    } else {
        UpdateValues(_lastValuePriority, _lastValue);
    }
}

float PriorityMiddleware::ApplyModifier(int32_t priority, float value) const {
    for (const auto& o : _overrides) {
        if (o.priority == priority) {
            return value * o.modifier;
        }
    }
    return value;
}

void PriorityMiddleware::UpdateValues(int32_t priority, float value) {
    const float clamped = std::clamp(value, -1.0f, 1.0f);
    _valueChanged.Invoke(clamped);
    _lastValue = clamped;
    _lastValueUnsigned = std::abs(clamped);
    _lastValuePriority = priority;
}
