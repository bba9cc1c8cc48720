#include "platform/ui/Translations.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace Platform {

namespace {
const std::array<Language, 14> Shipped = {{
    {"en", "English", "", "Latn", false},
    {"es", "Español", "", "Latn", false},
    {"pt_BR", "Português (Brasil)", "", "Latn", false},
    {"fr", "Français", "", "Latn", false},
    {"de", "Deutsch", "", "Latn", false},
    {"it", "Italiano", "", "Latn", false},
    {"ru", "Русский", "", "Cyrl", false},
    {"tr", "Türkçe", "", "Latn", false},
    {"ja", "日本語", "NotoSansCJKjp-Bold-subset.otf", "Jpan", false},
    {"ko", "한국어", "NotoSansCJKkr-Bold-subset.otf", "Kore", false},
    {"zh_CN", "简体中文", "NotoSansCJKsc-Bold-subset.otf", "Hans", false},
    {"id", "Bahasa Indonesia", "", "Latn", false},
    {"ar", "العربية", "NotoSansArabic-Bold-subset.ttf", "Arab", true},
    {"hi", "हिन्दी", "NotoSansDevanagari-Bold-subset.ttf", "Deva", false},
}};

// Lower case with '-' read as '_': "pt-BR" and "pt_br" are one code.
std::string Normal(std::string_view code) {
    std::string out;
    for (char c : code) {
        out += c == '-' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}
} // namespace

std::span<const Language> ShippedLanguages() { return Shipped; }

const Language* FindLanguage(std::string_view code) {
    const std::string wanted = Normal(code);
    if (wanted.empty()) {
        return nullptr;
    }
    for (const Language& l : Shipped) {
        if (Normal(l.code) == wanted) {
            return &l;
        }
    }
    const std::string base = wanted.substr(0, wanted.find('_'));
    // Chinese in traditional characters is not shipped: the simplified catalogue would be the wrong
    // script for its readers, so they get English. Any other Chinese is the simplified one.
    if (base == "zh" && (wanted.find("hant") != std::string::npos || wanted.find("_tw") != std::string::npos ||
                         wanted.find("_hk") != std::string::npos || wanted.find("_mo") != std::string::npos)) {
        return nullptr;
    }
    // Portuguese of any country is the Brazilian catalogue: the nearest the game has.
    for (const Language& l : Shipped) {
        if (Normal(l.code).substr(0, Normal(l.code).find('_')) == base) {
            return &l;
        }
    }
    return nullptr;
}

const Language& ChooseLanguage(const std::vector<std::string>& preferred) {
    for (const std::string& code : preferred) {
        if (const Language* l = FindLanguage(code)) {
            return *l;
        }
    }
    return Shipped.front();
}

bool Translations::Use(const std::filesystem::path& assetsRoot, const Language& language, std::string& error) {
    MessageCatalogue catalogue;
    if (language.code != "en") {
        auto loaded = MessageCatalogue::Load((assetsRoot / "locale" / (std::string(language.code) + ".mo")).string(), error);
        if (!loaded) {
            return false;
        }
        catalogue = std::move(*loaded);
    }
    std::filesystem::path font;
    if (!language.font.empty()) {
        font = assetsRoot / "fonts" / std::string(language.font);
        std::error_code ec;
        if (!std::filesystem::is_regular_file(font, ec)) {
            error = font.string() + ": the language's font is missing";
            return false;
        }
    }
    _language = &language;
    _catalogue = std::move(catalogue);
    _font = std::move(font);
    ++_generation;
    return true;
}

} // namespace Platform
