#pragma once

#include "platform/scene/EnumNames.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

namespace Quillmere {

// Which barber is the pivot: Right orbits counter-clockwise, Left clockwise. The orbit starts Left.
enum class Direction : int32_t { Right = 0, Left = 1 };

} // namespace Quillmere

template <>
struct Platform::EnumNames<Quillmere::Direction> {
    static constexpr std::array<std::pair<std::string_view, Quillmere::Direction>, 2> Values{
        {{"Right", Quillmere::Direction::Right}, {"Left", Quillmere::Direction::Left}}};
};
