#include "platform/ui/MessageCatalogue.h"

#include <cstdint>
#include <fstream>
#include <sstream>

namespace Platform {

namespace {
constexpr uint32_t Magic = 0x950412de;
constexpr uint32_t Swapped = 0xde120495;
// Far above the game's few dozen texts; a count beyond it is a corrupt header, not a catalogue.
constexpr uint32_t MaxMessages = 1u << 16;
} // namespace

std::optional<MessageCatalogue> MessageCatalogue::Parse(std::string_view bytes, std::string& error) {
    const auto word = [&](size_t at, bool swap) -> std::optional<uint32_t> {
        if (at > bytes.size() || bytes.size() - at < 4) {
            return std::nullopt;
        }
        uint32_t v = 0;
        for (int k = 0; k < 4; ++k) {
            const auto b = static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + static_cast<size_t>(k)]));
            v |= swap ? b << (8 * (3 - k)) : b << (8 * k);
        }
        return v;
    };
    const auto magic = word(0, false);
    if (!magic || (*magic != Magic && *magic != Swapped)) {
        error = "not a compiled gettext catalogue (no .mo magic number at byte 0)";
        return std::nullopt;
    }
    const bool swap = *magic == Swapped;
    const auto revision = word(4, swap);
    const auto count = word(8, swap);
    const auto ids = word(12, swap);
    const auto texts = word(16, swap);
    if (!revision || !count || !ids || !texts) {
        error = "the header is cut short";
        return std::nullopt;
    }
    if ((*revision >> 16) != 0) {
        error = "revision " + std::to_string(*revision >> 16) + " of the format (0 expected)";
        return std::nullopt;
    }
    if (*count > MaxMessages) {
        error = "claims " + std::to_string(*count) + " messages";
        return std::nullopt;
    }
    // One string of the table at `table` + 8 * i: its length, then its offset.
    const auto string = [&](uint32_t table, uint32_t i, const char* what) -> std::optional<std::string_view> {
        const size_t at = size_t{table} + size_t{8} * i;
        const auto length = word(at, swap);
        const auto offset = word(at + 4, swap);
        if (!length || !offset || *offset > bytes.size() || bytes.size() - *offset <= *length) {
            error = std::string(what) + " " + std::to_string(i) + " (table entry at byte " + std::to_string(at) +
                    ") lies outside the file";
            return std::nullopt;
        }
        return bytes.substr(*offset, *length);
    };
    MessageCatalogue out;
    for (uint32_t i = 0; i < *count; ++i) {
        const auto id = string(*ids, i, "message id");
        const auto text = id ? string(*texts, i, "translation") : std::nullopt;
        if (!text) {
            return std::nullopt;
        }
        // The header (empty id) and untranslated messages are left out; plurals keep their first form.
        if (id->empty() || text->empty()) {
            continue;
        }
        const std::string_view singularId = id->substr(0, id->find('\0'));
        const std::string_view singular = text->substr(0, text->find('\0'));
        out._messages.emplace(std::string(singularId), std::string(singular));
    }
    return out;
}

std::optional<MessageCatalogue> MessageCatalogue::Load(const std::string& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file + ": cannot be opened";
        return std::nullopt;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    auto catalogue = Parse(bytes.str(), error);
    if (!catalogue) {
        error = file + ": " + error;
    }
    return catalogue;
}

const std::string& MessageCatalogue::Translate(const std::string& id) const {
    const auto it = _messages.find(id);
    return it == _messages.end() ? id : it->second;
}

} // namespace Platform
