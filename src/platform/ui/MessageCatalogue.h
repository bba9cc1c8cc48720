#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace Platform {

// A compiled gettext catalogue (.mo) read by our own code, so the browser build reads the same files
// as the desktop without a C library's gettext. Plain messages only: the game's texts have no plural
// forms or contexts.
class MessageCatalogue {
public:
    // The catalogue in `bytes`, or none with `error` saying what is wrong and at which byte.
    static std::optional<MessageCatalogue> Parse(std::string_view bytes, std::string& error);
    // The file's catalogue, or none with `error` naming the file.
    static std::optional<MessageCatalogue> Load(const std::string& file, std::string& error);

    // The translation of `id`, or `id` itself when the catalogue has none (or an empty one).
    const std::string& Translate(const std::string& id) const;
    bool Has(const std::string& id) const { return _messages.count(id) != 0; }
    size_t Size() const { return _messages.size(); }

private:
    std::map<std::string, std::string, std::less<>> _messages;
};

} // namespace Platform
