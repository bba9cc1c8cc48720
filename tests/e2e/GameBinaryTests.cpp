// Runs the game executable as a player or a script would, headless.

#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Result {
    int exitCode = -1;
    std::string out;
    std::string err;
};

std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return q + "'";
}

Result RunGame(const std::vector<std::string>& args) {
    Testing::TempDir io("quillmere-io");
    std::string command = Quote(QUILLMERE_GAME_BINARY);
    for (const auto& a : args) {
        command += " " + Quote(a);
    }
    command += " >" + Quote((io.Path() / "out").string()) + " 2>" + Quote((io.Path() / "err").string()) + " </dev/null";
    const int status = std::system(command.c_str());
    Result r;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = io.Read("out");
    r.err = io.Read("err");
    return r;
}

// A copy of the shipped assets that a test may break.
void CopyAssets(const fs::path& to) { fs::copy(QUILLMERE_SOURCE_ASSETS, to, fs::copy_options::recursive); }

} // namespace

TEST(GameBinary, HeadlessRunSendsBothNoticesAndSavesTheFirstRunState) {
    Testing::TempDir data;
    const Result r = RunGame({"--headless", "--seconds", "2", "--data-dir", data.Path().string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("[Publisher] Analytics started\n[Publisher] Game started, level 1\n"), std::string::npos) << r.out;
    const auto prefs = nlohmann::json::parse(data.Read("prefs.json"));
    EXPECT_EQ(prefs["Sounds"], 1);
    EXPECT_EQ(prefs["Vibrations"], 1);
    EXPECT_EQ(prefs["Level"], 1);

    // A restart finds the saved state and sends the stored level.
    const Result again = RunGame({"--headless", "--seconds", "0.5", "--data-dir", data.Path().string()});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_NE(again.out.find("[Publisher] Game started, level 1"), std::string::npos);
}

TEST(GameBinary, AnUnreadableSaveIsKeptAsideAndPlayGoesOn) {
    Testing::TempDir data;
    data.Write("prefs.json", "{\"Level\": 3,");
    const Result r = RunGame({"--headless", "--seconds", "0.2", "--data-dir", data.Path().string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("prefs.json.bad-1"), std::string::npos) << r.out;
    EXPECT_EQ(data.Read("prefs.json.bad-1"), "{\"Level\": 3,");
    EXPECT_EQ(nlohmann::json::parse(data.Read("prefs.json"))["Level"], 1);
}

TEST(GameBinary, ABrokenSceneIsRejectedNamingFileObjectAndField) {
    Testing::TempDir assets;
    CopyAssets(assets.Path() / "assets");
    assets.Write("assets/scenes/Main.json", R"({"objects": [
        {"name": "Publisher", "components": [{"type": "PublisherServices"}]},
        {"name": "CompositeRoot", "components": [{"type": "CompositeRoot", "_publisher": "Nobody"}]}
    ]})");
    Testing::TempDir data;
    const Result r = RunGame({"--headless", "--seconds", "1", "--assets", (assets.Path() / "assets").string(),
                              "--data-dir", data.Path().string()});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.err.find("scenes/Main.json"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("object 'CompositeRoot'"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("field '_publisher'"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Nobody"), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("[Publisher]"), std::string::npos) << "nothing of the scene ran";
    EXPECT_FALSE(fs::exists(data.Path() / "prefs.json")) << "nothing of the scene was built";
}

TEST(GameBinary, OptionsAreCheckedBeforeAnythingRuns) {
    struct Row {
        std::vector<std::string> args;
        int exitCode;
        const char* expect; // in stderr for errors, in stdout for help
    };
    const std::vector<Row> rows{
        {{"--help"}, 0, "--data-dir DIR"},
        {{"--frobnicate"}, 2, "unknown option '--frobnicate'"},
        {{"--seconds"}, 2, "--seconds needs a value"},
        {{"--seconds", "soon"}, 2, "--seconds wants a number"},
        {{"--seconds", "-1"}, 2, "--seconds wants a number"},
        {{"--seed", "x1"}, 2, "--seed wants a whole number"},
        {{"--data-dir="}, 2, "--data-dir wants a folder"},
    };
    for (const auto& row : rows) {
        const Result r = RunGame(row.args);
        EXPECT_EQ(r.exitCode, row.exitCode) << row.args.front();
        const std::string& text = row.exitCode == 0 ? r.out : r.err;
        EXPECT_NE(text.find(row.expect), std::string::npos) << row.args.front() << ": " << text;
        if (row.exitCode == 2) {
            EXPECT_NE(r.err.find("Usage:"), std::string::npos);
        }
    }
}
