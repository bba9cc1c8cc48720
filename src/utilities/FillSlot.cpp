/*
 * Copies the format from left to right with the value in place of each slot; inserted text is not
 * searched again, so a value containing "{0}" stays as it is.
 */
#include "utilities/FillSlot.h"

namespace Quillmere {

std::string FillSlot(std::string_view format, std::string_view value) {
    static constexpr std::string_view Slot = "{0}";
    std::string out;
    size_t from = 0;
    for (size_t at = format.find(Slot); at != std::string_view::npos; at = format.find(Slot, from)) {
        out.append(format, from, at - from).append(value);
        from = at + Slot.size();
    }
    return out.append(format, from);
}

} // namespace Quillmere
