#pragma once

#include <string>
#include <string_view>

namespace Quillmere {

// `format` with every "{0}" replaced by `value`: the one slot a caption's format has.
std::string FillSlot(std::string_view format, std::string_view value);

} // namespace Quillmere
