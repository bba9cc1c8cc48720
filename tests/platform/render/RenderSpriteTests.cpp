#include "platform/render/RenderComponents.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/AssetDatabase.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Project.h"
#include "platform/scene/SceneFile.h"

#include "support/TempDir.h"
#include "support/TestWorld.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace Platform;

namespace {

std::string BigEndian(uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>((v >> 16) & 0xff),
            static_cast<char>((v >> 8) & 0xff), static_cast<char>(v & 0xff)};
}

// The signature and the IHDR chunk of a PNG: all that the size needs.
std::string PngHeader(uint32_t width, uint32_t height) {
    return std::string("\x89PNG\r\n\x1a\n", 8) + BigEndian(13) + "IHDR" + BigEndian(width) +
           BigEndian(height) + std::string("\x08\x06\x00\x00\x00", 5) + BigEndian(0);
}

class SpriteAssetTest : public ::testing::Test {
protected:
    SpriteAssetTest() { RegisterRenderAssets(assets); }

    Testing::TempDir dir{"quillmere-sprites"};
    Project project;
    ComponentRegistry registry;
    AssetDatabase assets{dir.Path(), project, registry};
};

struct GoodFile {
    std::string name;
    std::string content;
    float width;
    float height;
};

TEST_F(SpriteAssetTest, ReadsThePixelSizeOfSvgAndPngFiles) {
    const std::vector<GoodFile> rows = {
        {"plain.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100"></svg>)", 200, 100},
        {"px.svg", R"(<svg width='64px' height='32.5px'/>)", 64, 32.5f},
        {"inches.svg", R"(<svg width="1in" height="0.5in"/>)", 96, 48},
        {"viewbox.svg", R"(<svg viewBox="0 0 300 150"><rect width="10" height="10"/></svg>)", 300, 150},
        {"commas.svg", R"(<svg viewBox="-5,-5, 40,20"/>)", 40, 20},
        {"onlywidth.svg", R"(<svg width="100" viewBox="0 0 50 25"/>)", 100, 50},
        {"percent.svg", R"(<svg width="100%" height="100%" viewBox="0 0 70 30"/>)", 70, 30},
        {"prolog.svg",
         "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- a comment with <svg width=\"1\"> in it -->\n"
         "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" \"svg11.dtd\" [ <!ENTITY e \"x\"> ]>\n"
         "<svg:svg\n  height = \"40\"\n  width=\"80\"></svg:svg>\n",
         80, 40},
        {"image.png", PngHeader(512, 256) + "rest of the file", 512, 256},
        {"UPPER.SVG", R"(<svg width="10" height="20"/>)", 10, 20},
    };
    for (const auto& row : rows) {
        dir.Write(row.name, row.content);
        EXPECT_EQ(assets.Check<Sprite>(row.name), "") << row.name;
        const Sprite* sprite = assets.Get<Sprite>(row.name);
        ASSERT_NE(sprite, nullptr) << row.name;
        EXPECT_FLOAT_EQ(sprite->pixelWidth, row.width) << row.name;
        EXPECT_FLOAT_EQ(sprite->pixelHeight, row.height) << row.name;
        EXPECT_EQ(sprite->path.filename(), row.name);
        EXPECT_FLOAT_EQ(sprite->WorldSize().x, row.width / 100) << row.name;
        EXPECT_FLOAT_EQ(sprite->WorldSize().y, row.height / 100) << row.name;
    }
}

struct BadFile {
    std::string name;
    std::string content;
    std::string why;
};

TEST_F(SpriteAssetTest, RejectsAFileWhoseSizeCannotBeReadAndSaysWhy) {
    const std::vector<BadFile> rows = {
        {"empty.svg", "", "the file is empty"},
        {"html.svg", "<html><body/></html>", "the root element is <html>, not <svg>"},
        {"text.svg", "just words", "line 1: not well-formed XML"},
        {"nosize.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"><g/></svg>",
         "no usable width and height"},
        {"relative.svg", R"(<svg width="50%" height="2em"/>)", "no usable width and height"},
        {"badbox.svg", R"(<svg viewBox="0 0 ten 10"/>)", "viewBox does not read as four numbers"},
        {"flatbox.svg", R"(<svg width="10" height="10" viewBox="0 0 $100 100"/>)", "viewBox does not read as four numbers"},
        {"zero.svg", R"(<svg width="0" height="10"/>)", "size is not positive"},
        {"open.svg", R"(<svg width="10" height="10)", "line 1: the file ends before its elements close"},
        {"comment.svg", "<!-- never closed <svg width=\"1\" height=\"1\"/>", "the file ends before its elements close"},
        {"short.png", PngHeader(4, 4).substr(0, 20), "no IHDR header"},
        {"fake.png", "<svg width=\"1\" height=\"1\"/>", "the signature is missing"},
        {"zero.png", PngHeader(0, 8), "size is zero"},
    };
    for (const auto& row : rows) {
        dir.Write(row.name, row.content);
        const std::string problem = assets.Check<Sprite>(row.name);
        EXPECT_NE(problem.find("asset '" + row.name + "'"), std::string::npos) << problem;
        EXPECT_NE(problem.find(row.why), std::string::npos) << row.name << ": " << problem;
        EXPECT_THROW(assets.Get<Sprite>(row.name), AssetError) << row.name;
    }
}

TEST_F(SpriteAssetTest, OnlySvgAndPngFilesAreSprites) {
    dir.Write("notes.txt", R"(<svg width="10" height="10"/>)");
    EXPECT_NE(assets.Check<Sprite>("notes.txt").find("is not a sprite (expected .svg, .png)"),
              std::string::npos);
}

TEST_F(SpriteAssetTest, FilesThatPassedAreListedOnceInTheOrderTheyPassed) {
    dir.Write("a.svg", R"(<svg width="10" height="10"/>)");
    dir.Write("b.png", PngHeader(4, 4));
    dir.Write("bad.svg", "<svg/>");
    dir.Write("c.svg", R"(<svg width="1" height="2"/>)");
    ASSERT_EQ(assets.Check<Sprite>("a.svg"), "");
    ASSERT_NE(assets.Check<Sprite>("bad.svg"), "");
    const Sprite* b = assets.Get<Sprite>("b.png");
    ASSERT_EQ(assets.Check<Sprite>("./a.svg"), "") << "another spelling of a file listed already";
    std::vector<std::filesystem::path> files;
    EXPECT_EQ(assets.PassedFiles<Sprite>(0, files), 2u);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0], assets.Get<Sprite>("a.svg")->path) << "named as the loaded sprite names its file";
    EXPECT_EQ(files[1], b->path);

    // Only what passed since a count.
    ASSERT_EQ(assets.Check<Sprite>("c.svg"), "");
    files.clear();
    EXPECT_EQ(assets.PassedFiles<Sprite>(2, files), 3u);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].filename(), "c.svg");
    files.clear();
    EXPECT_EQ(assets.PassedFiles<Sprite>(3, files), 3u);
    EXPECT_TRUE(files.empty());
}

// A scene file names a sprite by its path; a bad one rejects the file with the object and the field.
struct SpriteScenes {
    SpriteScenes() {
        dir.Write("project.json", R"({"scenes": ["scenes/Good.json", "scenes/Bad.json"]})");
        dir.Write("art/barber.svg", R"(<svg width="150" height="300"/>)");
        dir.Write("art/broken.svg", R"(<svg/>)");
        dir.Write("scenes/Good.json", R"({"objects": [{"name": "Barber", "scale": [2, 1], "components": [
            {"type": "SpriteRenderer", "_sprite": "art/barber.svg", "_color": "#ff000080",
             "_sortingOrder": 3, "_flipX": true}]}]})");
        dir.Write("scenes/Bad.json", R"({"objects": [{"name": "Barber", "components": [
            {"type": "SpriteRenderer", "_sprite": "art/broken.svg"}]}]})");
    }
    Testing::TestWorld::Options Options() const {
        Testing::TestWorld::Options o;
        o.assets = dir.Path();
        return o;
    }

    Testing::TempDir dir{"quillmere-sprite-scene"};
};

class SpriteSceneTest : public ::testing::Test {
protected:
    SpriteScenes files;
    Testing::TestWorld world{files.Options()};
};

TEST_F(SpriteSceneTest, ASceneFileGivesTheRendererItsSpriteAndSettings) {
    world.LoadScene(0);
    GameObject* barber = world.Scene().Find("Barber");
    ASSERT_NE(barber, nullptr);
    auto* renderer = barber->GetComponent<SpriteRenderer>();
    ASSERT_NE(renderer, nullptr);
    ASSERT_NE(renderer->Sprite(), nullptr);
    EXPECT_FLOAT_EQ(renderer->Sprite()->pixelWidth, 150);
    EXPECT_EQ(renderer->SortingOrder(), 3);
    EXPECT_TRUE(renderer->FlipX());
    EXPECT_FALSE(renderer->FlipY());
    EXPECT_FLOAT_EQ(renderer->GetColor().r, 1);
    EXPECT_NEAR(renderer->GetColor().a, 128.0f / 255.0f, 1e-6f);
    const Bounds2D b = renderer->WorldBounds();
    EXPECT_FLOAT_EQ(b.Size().x, 3);
    EXPECT_FLOAT_EQ(b.Size().y, 3);
}

TEST_F(SpriteSceneTest, ASpriteWithoutASizeRejectsTheScene) {
    try {
        world.LoadScene(1);
        FAIL() << "the scene loaded";
    } catch (const SceneLoadError& e) {
        const std::string what = e.what();
        for (const char* piece :
             {"scenes/Bad.json", "Barber", "_sprite", "art/broken.svg", "no usable width"}) {
            EXPECT_NE(what.find(piece), std::string::npos) << piece << " in " << what;
        }
    }
}

} // namespace
