#include "utilities/PriorityEventWrapper.h"

#include "platform/scene/ComponentEventCodec.h"
#include "platform/scene/ComponentRegistry.h"

void PriorityEventWrapper::Declare(Platform::ComponentDeclaration<PriorityEventWrapper>& d) {
    d.Field("_priority", &PriorityEventWrapper::_priority);
    d.Field("_event", &PriorityEventWrapper::_event);
    d.Method("OnValueChanged", &PriorityEventWrapper::OnValueChanged);
}
