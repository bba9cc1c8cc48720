/*
 * Keeps the component types that scene files may name, findable by name and by C++ type.
 * Registration hands over a fully declared type, which is checked as a whole before either index
 * changes, so a refused type can be found by neither. The name index owns each entry and the type
 * index only points to it. Lookups give null for what is not registered.
 */
#include "platform/scene/ComponentRegistry.h"

#include <algorithm>
#include <stdexcept>

namespace Platform {

const FieldInfo* ComponentTypeInfo::Field(const std::string& fieldName) const {
    for (const auto& f : fields) {
        if (f.name == fieldName) {
            return &f;
        }
    }
    return nullptr;
}

void ComponentRegistry::Add(std::unique_ptr<ComponentTypeInfo> info) {
    if (_byName.count(info->name) != 0 || _byType.count(info->type) != 0) {
        throw std::logic_error("component type registered twice: " + info->name);
    }
    // Compares each pair once: three settings are compared as 0-1, 0-2 and 1-2.
    for (size_t i = 0; i < info->fields.size(); ++i) {
        for (size_t k = i + 1; k < info->fields.size(); ++k) {
            if (info->fields[i].name == info->fields[k].name) {
                throw std::logic_error("setting declared twice: " + info->name + "." + info->fields[i].name);
            }
        }
    }
    for (const auto& need : info->requirements) {
        // Runs after the whole declaration, so a requirement may name a setting that is declared
        // after it.
        if (!need.unlessSet.empty() && info->Field(need.unlessSet) == nullptr) {
            throw std::logic_error("requirement of " + info->name + " names no setting: " + need.unlessSet);
        }
    }
    for (const auto& f : info->fields) {
        if (!f.pickedBy.empty() && std::find(_pickKeys.begin(), _pickKeys.end(), f.pickedBy) == _pickKeys.end()) {
            _pickKeys.push_back(f.pickedBy);
        }
    }
    // Must come before the move below, which leaves `info` null.
    _byType[info->type] = info.get();
    _byName[info->name] = std::move(info);
}

const MethodInfo* ComponentTypeInfo::Method(const std::string& methodName) const {
    for (const auto& m : methods) {
        if (m.name == methodName) {
            return &m;
        }
    }
    return nullptr;
}

const ComponentTypeInfo* ComponentRegistry::Find(const std::string& name) const {
    auto it = _byName.find(name);
    return it == _byName.end() ? nullptr : it->second.get();
}

const ComponentTypeInfo* ComponentRegistry::Find(std::type_index type) const {
    auto it = _byType.find(type);
    return it == _byType.end() ? nullptr : it->second;
}

std::string ComponentRegistry::NameOf(const Component& component) const {
    // Looks up the exact dynamic type, so an unregistered type derived from a registered one gets
    // its own C++ name, not its base's.
    const ComponentTypeInfo* info = Find(std::type_index(typeid(component)));
    return info != nullptr ? info->name : ShortTypeName(typeid(component));
}

bool ComponentRegistry::IsA(const std::string& name, ComponentTest test) const {
    const ComponentTypeInfo* info = Find(name);
    // The test needs an instance, so the prototype stands in for the type.
    return info != nullptr && test(*info->prototype);
}

std::vector<std::string> ComponentRegistry::Names() const {
    std::vector<std::string> out;
    // The map is ordered by key, so the names come out sorted, whatever the order of registration.
    for (const auto& [name, info] : _byName) {
        out.push_back(name);
    }
    return out;
}

} // namespace Platform
