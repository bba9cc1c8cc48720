#pragma once

#include <string>
#include <typeinfo>

namespace Platform {

// A C++ type's own name without its namespaces ("Shavable"), for messages.
std::string ShortTypeName(const std::type_info& type);

} // namespace Platform
