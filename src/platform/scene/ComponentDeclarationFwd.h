#pragma once

// What a component's header needs to declare its settings: `static void Declare(ComponentDeclaration<T>&);`.
// The body goes in the component's .cpp, which includes platform/scene/ComponentRegistry.h, so the
// JSON and formatting headers stay out of everything that only uses the component.
namespace Platform {
template <class T>
class ComponentDeclaration;
} // namespace Platform
