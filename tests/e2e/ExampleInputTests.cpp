// The shipped example of a whole level, assets/input/level-road.txt, is what the steering bot plays
// through the pointer at the runner's pace (120 frames a second, the file's seed, a 540x960 window;
// level-road-phone.txt the same in a phone's 390x844, for the browser test):
// the start, a loss and its retry, a win, the perfume, the photo and the way on to the second monster.
// The runner plays it back to the same end. When the game changes under it, write it again with
// QUILLMERE_WRITE_EXAMPLES=1 and look at the screenshots it gives.

#include "app/InputScript.h"
#include "platform/prefs/PlayerPrefs.h"
#include "support/TempDir.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/input/TimedInputSource.h"
#include "player/Rotation.h"
#include "support/LevelRoad.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

constexpr uint64_t Seed = 5;
constexpr float Width = 540;
constexpr float Height = 960;
const std::filesystem::path Example = std::filesystem::path(QUILLMERE_SOURCE_ASSETS) / "input/level-road.txt";

// The header of a whole-level file played in a window of that size.
std::string Header(int width, int height) {
    return fmt::format("# A whole level as a player plays it, for quillmere --input FILE --seed 5 (a {}x{} window):\n"
                       "# the start button, the prompt, a loss and the retry, every hair shaved, a perfume dragged\n"
                       "# onto the face, the photo and the coins, the tap on to the second monster. Written by the\n"
                       "# test ExampleInput.TheLevelRoadFileIsWhatTheBotPlays (QUILLMERE_WRITE_EXAMPLES=1).\n"
                       "# seconds  verb  x  y   (window pixels from the top-left corner)\n",
                       width, height);
}

// Every change of the pointer a frame saw, as a line of the input format.
class Recorder {
public:
    explicit Recorder(std::string header, float height = Height) : _text(std::move(header)), _height(height) {}
    void AfterFrame(Testing::LevelRoad& road) {
        const Platform::Input& input = road.World().Engine().Extension<Platform::Input>();
        const Platform::Vector2 p = input.MousePosition();
        const Platform::Vector2 window{p.x, _height - p.y};
        const double now = road.Now();
        using Action = Platform::TimedPointerEvent::Action;
        // A tap may press and release within one frame.
        const bool down = input.GetMouseButtonDown(0);
        const bool up = input.GetMouseButtonUp(0);
        if (down) {
            Add({now, Action::Press, window});
        }
        if (up) {
            Add({now, Action::Release, window});
        }
        if (!down && !up && input.GetMouseButton(0) && (p.x != _last.x || p.y != _last.y)) {
            Add({now, Action::Move, window});
        }
        _last = p;
    }
    const std::string& Text() const { return _text; }

private:
    void Add(const Platform::TimedPointerEvent& e) { _text += Quillmere::App::FormatInputEvent(e) + "\n"; }
    std::string _text;
    float _height;
    Platform::Vector2 _last;
};

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

// The desktop window's shape, and a phone's (390x844, as the browser test plays it): the layout
// follows the screen's shape, so each shape has its own recording.
TEST(ExampleInput, TheLevelRoadFileIsWhatTheBotPlays) {
    struct Window {
        const char* file;
        int width;
        int height;
    };
    for (const Window w : {Window{"level-road.txt", 540, 960}, Window{"level-road-phone.txt", 390, 844}}) {
        SCOPED_TRACE(w.file);
        const std::filesystem::path example = Example.parent_path() / w.file;
        const auto width = static_cast<float>(w.width);
        const auto height = static_cast<float>(w.height);
        Recorder recorder(Header(w.width, w.height), height);
        Testing::LevelRoad::Settings settings;
        settings.seed = Seed;
        settings.delta = 1.0f / 120.0f;
        settings.screen = Platform::Vector2{width, height};
        settings.afterFrame = [&](Testing::LevelRoad& road) { recorder.AfterFrame(road); };
        Testing::LevelRoad r(settings);

        r.StepSeconds(1.0);
        r.Click("Canvas/Start");
        r.StepSeconds(2.3);
        r.TapViewport(0.5f, 0.85f);
        ASSERT_TRUE(r.StepUntil([&] { return r.Orbit().IsOrbiting(); }, 5));
        ASSERT_TRUE(r.LoseOnce());
        ASSERT_TRUE(r.StepUntil([&] { return r.Active("Canvas/Retry"); }, 3));
        r.StepSeconds(0.5);
        r.Click("Canvas/Retry");
        ASSERT_TRUE(r.StepUntil([&] { return r.Orbit().IsOrbiting(); }, 5));
        ASSERT_EQ(r.ShaveEverything(), "");
        ASSERT_TRUE(r.ChoosePerfumeAndWaitForTheWayOn());
        r.StepSeconds(1.0);
        ASSERT_TRUE(r.GoOnToTheNextLevel());
        EXPECT_EQ(r.World().Prefs().GetInt("Level"), 2);

        if (std::getenv("QUILLMERE_WRITE_EXAMPLES") != nullptr) {
            std::ofstream(example) << recorder.Text();
        }
        EXPECT_EQ(ReadFile(example), recorder.Text())
            << example << " is not what the game plays now: write it again with QUILLMERE_WRITE_EXAMPLES=1";
        const auto read = Quillmere::App::ReadInputScript(recorder.Text(), "recorded", w.width, w.height);
        EXPECT_TRUE(read.Ok()) << "the recorded lines read back: " << (read ? "" : read.Error());
    }
}

// One winning play of each shipped level, assets/input/levels/levelNN.txt, for
// quillmere --input FILE --seed 5 on a data folder whose prefs.json stores {"Level": NN}: the start,
// the prompt, every hair without a loss, the perfume, the photo and the tap on to the next level.
class LevelInput : public testing::TestWithParam<int> {};

TEST_P(LevelInput, TheFileIsWhatTheBotPlaysToAWin) {
    const int level = GetParam();
    const std::string name = fmt::format("level{:02}.txt", level);
    const std::filesystem::path file = std::filesystem::path(QUILLMERE_SOURCE_ASSETS) / "input/levels" / name;
    Testing::TempDir data;
    {
        Platform::PlayerPrefs prefs(data.Path());
        prefs.SetInt("Level", level);
        ASSERT_TRUE(prefs.Save());
    }
    Recorder recorder(fmt::format("# Level {} won, for quillmere --input FILE --seed 5 (a 540x960 window) on a data folder whose\n"
                                  "# prefs.json is {{\"Level\": {}}}: the start, the prompt, every hair without a loss, a perfume,\n"
                                  "# the photo and the tap on to the next level. Written by the test\n"
                                  "# ExampleInput/LevelInput.TheFileIsWhatTheBotPlaysToAWin/{} (QUILLMERE_WRITE_EXAMPLES=1).\n"
                                  "# seconds  verb  x  y   (window pixels from the top-left corner)\n",
                                  level, level, level));
    Testing::LevelRoad::Settings settings;
    settings.data = data.Path();
    settings.seed = Seed;
    settings.delta = 1.0f / 120.0f;
    settings.screen = Platform::Vector2{Width, Height};
    settings.afterFrame = [&](Testing::LevelRoad& road) { recorder.AfterFrame(road); };
    Testing::LevelRoad r(settings);

    r.StepSeconds(0.5);
    r.Click("Canvas/Start");
    r.StepSeconds(2.3);
    r.TapViewport(0.5f, 0.85f);
    ASSERT_TRUE(r.StepUntil([&] { return r.Orbit().IsOrbiting(); }, 5));
    ASSERT_EQ(r.ShaveEverything(), "");
    ASSERT_TRUE(r.ChoosePerfumeAndWaitForTheWayOn());
    r.StepSeconds(0.5);
    ASSERT_TRUE(r.GoOnToTheNextLevel());
    EXPECT_EQ(r.World().Prefs().GetInt("Level"), level == 24 ? 1 : level + 1);

    if (std::getenv("QUILLMERE_WRITE_EXAMPLES") != nullptr) {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << recorder.Text();
    }
    EXPECT_EQ(ReadFile(file), recorder.Text())
        << file << " is not what the game plays now: write it again with QUILLMERE_WRITE_EXAMPLES=1";
    const auto read = Quillmere::App::ReadInputScript(recorder.Text(), name, 540, 960);
    EXPECT_TRUE(read.Ok()) << "the recorded lines read back: " << (read ? "" : read.Error());
}

// Under the address sanitizer a level plays some fifteen times slower; there the first, a middle and
// the last level's files are checked (the release suite checks them all, and plays every level's
// win in LevelRoad/EveryShippedLevel).
#if defined(__SANITIZE_ADDRESS__)
const auto LevelsWithInput = testing::Values(1, 12, 24);
#else
const auto LevelsWithInput = testing::Range(1, 25);
#endif
INSTANTIATE_TEST_SUITE_P(ExampleInput, LevelInput, LevelsWithInput,
                         [](const testing::TestParamInfo<int>& level) { return std::to_string(level.param); });
