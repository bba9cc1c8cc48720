#pragma once

#include <type_traits>

namespace Platform {

// Names of an enumeration's values as scene files write them. Specialise for each enum setting, beside
// the enum, so every file that reads the setting sees the names:
//   template <> struct EnumNames<Direction> {
//       static constexpr std::array<std::pair<std::string_view, Direction>, 2> Values{{{"Right", Direction::Right}, {"Left", Direction::Left}}};
//   };
template <class E>
struct EnumNames;

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires { EnumNames<E>::Values; };

} // namespace Platform
