#pragma once

#include "platform/core/Extension.h"
#include "platform/ui/MessageCatalogue.h"

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

class Engine;

// A language the game ships: its catalogue is assets/locale/<code>.mo (English is the message ids
// themselves), its captions are drawn with `font` under assets/fonts first (empty: the default faces),
// shaped as `script` (ISO 15924) in the given direction.
struct Language {
    std::string_view code;
    std::string_view name; // in the language itself
    std::string_view font;
    std::string_view script;
    bool rightToLeft = false;
};

std::span<const Language> ShippedLanguages();
// "pt-BR", "pt_br" and "pt" all find Brazilian Portuguese, "zh-Hans-CN" Simplified Chinese; none for
// a language the game does not ship.
const Language* FindLanguage(std::string_view code);
// The first of the player's preferred languages (best first) that the game ships, else English.
const Language& ChooseLanguage(const std::vector<std::string>& preferred);

// The engine's language: what every caption is looked up in. Before Use (or with English) a text
// is its own translation.
class Translations final : public Extension {
public:
    explicit Translations(Engine&) {}

    // Reads the language's catalogue from `assetsRoot`; on failure keeps what it had and says why in
    // `error`, naming the file.
    bool Use(const std::filesystem::path& assetsRoot, const Language& language, std::string& error);

    const std::string& Translate(const std::string& id) const { return _catalogue.Translate(id); }
    const Language& Current() const { return *_language; }
    // The language's own face (empty: the default faces only).
    const std::filesystem::path& FontFile() const { return _font; }
    // Counts up with every Use, so a renderer knows when to take the faces again.
    int Generation() const { return _generation; }

private:
    const Language* _language = &ShippedLanguages().front();
    MessageCatalogue _catalogue;
    std::filesystem::path _font;
    int _generation = 0;
};

} // namespace Platform
