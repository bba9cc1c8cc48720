#pragma once

namespace Platform {

class ComponentRegistry;

// The physics component types that scene and prefab files may name: Rigidbody2D, BoxCollider2D,
// CircleCollider2D, PolygonCollider2D and EdgeCollider2D.
void RegisterPhysicsComponents(ComponentRegistry& registry);

} // namespace Platform
