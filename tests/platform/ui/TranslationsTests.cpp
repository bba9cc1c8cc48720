/*
 * Checks the reading of compiled message catalogues and the switching between shipped languages.
 * MoFile builds small catalogues in memory, which the parser tests hand to MessageCatalogue::Parse
 * whole or deliberately damaged. The language tests match locale codes to shipped entries, then
 * run Translations::Use on the real assets and on a temporary folder that lacks a piece, where a
 * failed switch must leave the current language in place.
 */
#include "platform/ui/MessageCatalogue.h"
#include "platform/ui/Translations.h"

#include "support/TempDir.h"
#include "support/TestWorld.h"

#include <cstdint>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

using namespace Platform;

namespace {

// A compiled catalogue as msgfmt lays one out (little endian, no hash table): the header, the two
// tables of lengths and offsets, then the strings, each with its NUL.
std::string MoFile(std::vector<std::pair<std::string, std::string>> messages) {
    const auto n = static_cast<uint32_t>(messages.size());
    std::string out;
    const auto put = [&](uint32_t v) {
        for (int k = 0; k < 4; ++k) {
            out += static_cast<char>((v >> (8 * k)) & 0xFF);
        }
    };
    // The header is seven 32-bit words, and each table entry takes 8 bytes, a length and an
    // offset. For the one message "Game over" / "Spiel vorbei" the tables start at 28 and 36 and
    // the strings at 44.
    const uint32_t ids = 28;
    const uint32_t texts = ids + 8 * n;
    uint32_t at = texts + 8 * n;
    put(0x950412de);
    put(0);
    put(n);
    put(ids);
    put(texts);
    put(0);
    put(0);
    std::string strings;
    // Both tables must precede the strings, so these gather apart while the entries are written,
    // ids first. The stored length leaves out the NUL but the next offset skips it: "Game over" is
    // 9 long at 44, and its text starts at 54.
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& [id, text] : messages) {
            const std::string& s = pass == 0 ? id : text;
            put(static_cast<uint32_t>(s.size()));
            put(at);
            at += static_cast<uint32_t>(s.size()) + 1;
            strings += s;
            strings += '\0';
        }
    }
    return out + strings;
}

} // namespace

TEST(MessageCatalogue, ReadsWhatMsgfmtWritesAndLeavesTheRestAsTheyAre) {
    std::string error;
    const auto catalogue = MessageCatalogue::Parse(
        MoFile({{"", "Content-Type: text/plain; charset=UTF-8\n"}, {"Game over", "Fin del juego"},
                {"Level {0}", "Nivel {0}"}, {"Sound", ""}}),
        error);
    ASSERT_TRUE(catalogue) << error;
    EXPECT_EQ(catalogue->Translate("Game over"), "Fin del juego");
    EXPECT_EQ(catalogue->Translate("Level {0}"), "Nivel {0}");
    // Untranslated, unknown and the header: the English text shows.
    EXPECT_EQ(catalogue->Translate("Sound"), "Sound");
    EXPECT_EQ(catalogue->Translate("Settings"), "Settings");
    // Of the four messages, the header and the one with an empty text do not count.
    EXPECT_EQ(catalogue->Size(), 2u);
}

TEST(MessageCatalogue, ABrokenFileIsRefusedSayingWhere) {
    const std::string good = MoFile({{"Game over", "Spiel vorbei"}});
    std::string farOffset = good;
    // Byte 32 is the low byte of that offset, so 44 becomes 127 in a file of 67 bytes.
    farOffset[28 + 4] = '\x7f'; // the first id's offset, far beyond the end
    std::string manyMessages = good;
    // The high byte of the count turns 1 into 0x7f000001, whose tables could not fit in the file.
    manyMessages[8 + 3] = '\x7f';
    const struct Case {
        const char* name;
        std::string bytes;
        const char* says;
    } cases[] = {
        {"empty", "", "no .mo magic number"},
        {"a text file", "msgid \"Game over\"\nmsgstr \"Fin\"\n", "no .mo magic number"},
        {"header cut short", good.substr(0, 12), "cut short"},
        {"string outside the file", farOffset, "message id 0 (table entry at byte 28) lies outside the file"},
        {"table cut off", good.substr(0, 40), "lies outside the file"},
        {"absurd count", manyMessages, "messages"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(MessageCatalogue::Parse(c.bytes, error)) << c.name;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
    }
}

// Case and separator make no difference, and an unshipped region falls back to its language, as
// pt_PT does to pt_BR. zh_TW and zh-Hant find nothing instead, because zh_CN is written in the
// other Chinese script.
TEST(Languages, ACodeFromTheSystemOrTheCommandLineFindsTheShippedLanguage) {
    const struct Case {
        const char* asked;
        const char* found; // null: none
    } cases[] = {
        {"en", "en"},        {"EN_gb", "en"},       {"pt-BR", "pt_BR"}, {"pt_PT", "pt_BR"}, {"pt", "pt_BR"},
        {"zh-Hans-CN", "zh_CN"}, {"zh", "zh_CN"},   {"zh_TW", nullptr}, {"zh-Hant", nullptr}, {"ar_EG", "ar"},
        {"hi_IN", "hi"},     {"ja", "ja"},          {"xx", nullptr},    {"", nullptr},      {"_", nullptr},
    };
    for (const Case& c : cases) {
        const Language* l = FindLanguage(c.asked);
        if (c.found == nullptr) {
            EXPECT_EQ(l, nullptr) << c.asked;
        } else {
            ASSERT_NE(l, nullptr) << c.asked;
            EXPECT_EQ(l->code, c.found) << c.asked;
        }
    }
    EXPECT_EQ(ShippedLanguages().size(), 14u);
    // The order asked decides: the first two codes find nothing, so de_AT wins over fr. With no
    // match at all, English is the answer.
    EXPECT_EQ(ChooseLanguage({"xx", "sv_SE", "de_AT", "fr"}).code, "de");
    EXPECT_EQ(ChooseLanguage({}).code, "en");
    EXPECT_EQ(ChooseLanguage({"zh_TW"}).code, "en");
}

TEST(Languages, EveryShippedLanguageLoadsItsCatalogueAndFace) {
    Testing::TestWorld w;
    auto& translations = w.Engine().Extension<Translations>();
    EXPECT_EQ(translations.Translate("Game over"), "Game over");
    for (const Language& l : ShippedLanguages()) {
        std::string error;
        ASSERT_TRUE(translations.Use(QUILLMERE_SOURCE_ASSETS, l, error)) << l.code << ": " << error;
        EXPECT_EQ(translations.Current().code, l.code);
        EXPECT_EQ(translations.FontFile().empty(), l.font.empty()) << l.code;
        // A missing translation returns the id itself, so only a different text proves the
        // catalogue is in use. English is left out because its text is the id.
        if (l.code != "en") {
            EXPECT_NE(translations.Translate("Game over"), "Game over") << l.code;
            EXPECT_NE(translations.Translate("Level {0}").find("{0}"), std::string::npos) << l.code;
        }
    }
}

TEST(Languages, AMissingCatalogueIsReportedByFileAndTheLanguageStays) {
    Testing::TempDir dir{"quillmere-locale"};
    Testing::TestWorld w;
    auto& translations = w.Engine().Extension<Translations>();
    std::string error;
    // Spanish goes first so that keeping the language can be told from falling back to the English
    // default.
    ASSERT_TRUE(translations.Use(QUILLMERE_SOURCE_ASSETS, *FindLanguage("es"), error)) << error;
    EXPECT_FALSE(translations.Use(dir.Path(), *FindLanguage("fr"), error));
    EXPECT_NE(error.find((dir.Path() / "locale" / "fr.mo").string()), std::string::npos) << error;
    EXPECT_EQ(translations.Current().code, "es");
    EXPECT_EQ(translations.Translate("Game over"), "Fin del juego");

    std::filesystem::create_directories(dir.Path() / "locale");
    // The temporary stream closes at the end of this statement, so the file is complete before Use
    // reads it.
    std::ofstream(dir.Path() / "locale" / "ja.mo", std::ios::binary) << MoFile({{"Game over", "ゲームオーバー"}});
    EXPECT_FALSE(translations.Use(dir.Path(), *FindLanguage("ja"), error)) << "the face is missing";
    EXPECT_NE(error.find("NotoSansCJKjp"), std::string::npos) << error;
    EXPECT_EQ(translations.Current().code, "es");
}
