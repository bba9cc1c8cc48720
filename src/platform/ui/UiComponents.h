#pragma once

namespace Platform {

class ComponentRegistry;

// The UI component types, under the names scene files use: RectTransform, Canvas, Image, Button, Text.
void RegisterUiComponents(ComponentRegistry& registry);

} // namespace Platform
