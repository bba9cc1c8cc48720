#pragma once

#include "platform/core/Math.h"
#include "platform/scene/EnumNames.h"

#include <array>
#include <string_view>
#include <utility>

namespace Platform {

enum class BodyType { Dynamic, Kinematic, Static };

enum class SleepMode {
    NeverSleep,  // never rests: keeps reporting touches while moved only by its transform
    StartAwake,  // rests after a while without motion
    StartAsleep, // rests from the start until something wakes it
};

enum class ForceMode2D {
    Force,   // spread over the next physics step
    Impulse, // a change of momentum at once
};

// Bounds2D lives in platform/core/Math.h, shared with the renderers.

template <>
struct EnumNames<BodyType> {
    static constexpr std::array<std::pair<std::string_view, BodyType>, 3> Values{
        {{"Dynamic", BodyType::Dynamic}, {"Kinematic", BodyType::Kinematic}, {"Static", BodyType::Static}}};
};

template <>
struct EnumNames<SleepMode> {
    static constexpr std::array<std::pair<std::string_view, SleepMode>, 3> Values{
        {{"NeverSleep", SleepMode::NeverSleep}, {"StartAwake", SleepMode::StartAwake}, {"StartAsleep", SleepMode::StartAsleep}}};
};

template <>
struct EnumNames<ForceMode2D> {
    static constexpr std::array<std::pair<std::string_view, ForceMode2D>, 2> Values{
        {{"Force", ForceMode2D::Force}, {"Impulse", ForceMode2D::Impulse}}};
};

} // namespace Platform
