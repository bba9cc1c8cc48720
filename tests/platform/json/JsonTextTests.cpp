#include "platform/json/JsonText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace Platform {
namespace {

using Json = nlohmann::json;

// The same values of the same types all the way down: the library's == takes 1 and 1.0 as equal.
::testing::AssertionResult SameTree(const Json& ours, const Json& library, const std::string& at = "$") {
    if (ours.type() != library.type()) {
        return ::testing::AssertionFailure() << at << ": " << ours.type_name() << " against the library's "
                                             << library.type_name() << " (" << ours.dump() << " / " << library.dump() << ")";
    }
    if (ours.is_object()) {
        if (ours.size() != library.size()) {
            return ::testing::AssertionFailure() << at << ": " << ours.size() << " keys against " << library.size();
        }
        for (auto it = library.begin(); it != library.end(); ++it) {
            if (!ours.contains(it.key())) {
                return ::testing::AssertionFailure() << at << ": no key " << it.key();
            }
            if (auto inner = SameTree(ours.at(it.key()), it.value(), at + "." + it.key()); !inner) {
                return inner;
            }
        }
        return ::testing::AssertionSuccess();
    }
    if (ours.is_array()) {
        if (ours.size() != library.size()) {
            return ::testing::AssertionFailure() << at << ": " << ours.size() << " elements against " << library.size();
        }
        for (size_t i = 0; i < ours.size(); ++i) {
            if (auto inner = SameTree(ours[i], library[i], at + "[" + std::to_string(i) + "]"); !inner) {
                return inner;
            }
        }
        return ::testing::AssertionSuccess();
    }
    if (ours != library) {
        return ::testing::AssertionFailure() << at << ": " << ours.dump() << " against " << library.dump();
    }
    return ::testing::AssertionSuccess();
}

// Texts that the library takes: each must read as the library reads it, whether it is read the quick
// way or handed to the library (a byte order mark, a number that falls to 0, a key given twice).
TEST(JsonText, ReadsEveryGoodTextAsTheLibraryDoes) {
    const std::vector<std::string> texts = {
        "0", "-0", "1", "-1", "18446744073709551615", "18446744073709551616", "-9223372036854775808",
        "-9223372036854775809", "0.5", "-0.25e-3", "1E5", "1e+2", "123456789012345678901234567890",
        "0.1", "3.4028235e38", "1e-320", "1e-400", "2.2250738585072014e-308", "true", "false", "null",
        R"("")", R"("plain")", R"("esc \" \\ \/ \b \f \n \r \t")", R"("\u0041\u00e9\u20ac\ud83d\ude00")",
        R"("\u0000 inside")", "\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\"", "[]", "{}", " \t\r\n[ 1 , 2 ]\n",
        R"({"b": 1, "a": [1, 2.5, "x", null, true, {"c": []}]})", R"({"k": 1, "k": [2]})",
        R"({"k": {"a": 1}, "k": 3})", "\xEF\xBB\xBF{\"bom\": 1}", R"([[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]])",
        R"({"position": [0.0, 0.55], "scale": [0.62, 0.62, 1], "_color": "#ff8800"})",
    };
    for (const std::string& text : texts) {
        const auto ours = ParseJsonText(text);
        ASSERT_TRUE(ours.Ok()) << text << ": " << ours.Error().What();
        EXPECT_TRUE(SameTree(*ours, Json::parse(text))) << text;
    }
}

// Texts with something wrong: each is refused with the kind, place and words the library's reading
// gives, however far a quick reading got before it stopped.
TEST(JsonText, RefusesBadTextsWithTheirKindAndPlace) {
    struct Row {
        std::string text;
        JsonProblem::Kind kind;
        size_t line;
        size_t column;
        std::string words;
    };
    const std::string deep = std::string(65, '[') + std::string(65, ']');
    const std::vector<Row> rows = {
        {"{\"a\": 1,}", JsonProblem::Kind::Syntax, 1, 9, "not valid JSON"},
        {"{\n  \"a\": tru\n}", JsonProblem::Kind::Syntax, 2, 11, "invalid literal"},
        {"[1, 2", JsonProblem::Kind::Syntax, 1, 6, "not valid JSON"},
        {"[01]", JsonProblem::Kind::Syntax, 1, 3, "not valid JSON"},
        {"[1.]", JsonProblem::Kind::Syntax, 1, 4, "expected digit"},
        {"{\"a\": 1} x", JsonProblem::Kind::Syntax, 1, 10, "not valid JSON"},
        {"\"\\x\"", JsonProblem::Kind::Syntax, 1, 3, "not valid JSON"},
        {"\"\\ud800\"", JsonProblem::Kind::Syntax, 1, 8, "surrogate"},
        {"\"\xC0\xAF\"", JsonProblem::Kind::Syntax, 1, 2, "UTF-8"},
        {"\"tab\there\"", JsonProblem::Kind::Syntax, 1, 5, "control character"},
        {"", JsonProblem::Kind::Syntax, 1, 1, "not valid JSON"},
        {"{\"a\": [1e400]}", JsonProblem::Kind::Number, 1, 8, "the number 1e400 is out of range"},
        {deep, JsonProblem::Kind::TooDeep, 1, 65, "nested deeper than 64 levels"},
    };
    for (const Row& row : rows) {
        const auto parsed = ParseJsonText(row.text);
        ASSERT_FALSE(parsed.Ok()) << row.text;
        const JsonProblem& problem = parsed.Error();
        EXPECT_EQ(problem.kind, row.kind) << row.text << ": " << problem.What();
        EXPECT_EQ(problem.at.line, row.line) << row.text << ": " << problem.What();
        EXPECT_EQ(problem.at.column, row.column) << row.text << ": " << problem.What();
        EXPECT_NE(problem.What().find(row.words), std::string::npos) << row.text << ": " << problem.What();
    }
}

TEST(JsonText, ReadsEveryShippedFileAsTheLibraryDoes) {
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(QUILLMERE_SOURCE_ASSETS)) {
        if (entry.path().extension() != ".json") {
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const auto ours = ParseJsonText(text.str());
        ASSERT_TRUE(ours.Ok()) << entry.path() << ": " << ours.Error().What();
        EXPECT_TRUE(SameTree(*ours, Json::parse(text.str()))) << entry.path();
        ++files;
    }
    EXPECT_GT(files, 50);
}

} // namespace
} // namespace Platform
