// What the sprite check reads of a picture beyond its size: the whole XML, every shape's geometry,
// what its paint refers to, and what the rasteriser mishandles.

#include "platform/render/RenderComponents.h"
#include "platform/render/Sprite.h"
#include "platform/scene/AssetDatabase.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Project.h"

#include "support/TempDir.h"
#include "support/TestWorld.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

using namespace Platform;

namespace {

// Writes SVG text into a temporary folder, has the asset database check it as a Sprite and
// compares the message, where an empty one means accepted. The pictures are shipped art read from
// the source tree, snippets that a loop wraps in a root element, and one sound picture written out
// by hand. The fixture's Check gives each text a file of its own. A shipped file that cannot be
// opened comes back as an empty string, so callers test for that first.
std::string Shipped(const std::string& relative) {
    std::ifstream in(std::filesystem::path(QUILLMERE_SOURCE_ASSETS) / relative, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// Closes as many groups as it opens, so the text is well-formed at any depth and only the nesting
// is left to object to.
std::string Nested(int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i) {
        s += "<g>";
    }
    for (int i = 0; i < depth; ++i) {
        s += "</g>";
    }
    return s;
}

class SpritePictureTest : public ::testing::Test {
protected:
    SpritePictureTest() { RegisterRenderAssets(assets); }

    // A fresh name each time: a picture that passed once is not looked at again.
    std::string Check(const std::string& content) {
        const std::string name = "p" + std::to_string(++_written) + ".svg";
        dir.Write(name, content);
        return assets.Check<Sprite>(name);
    }

    // Declaration order matters: the database is built from the folder's path, the project and the
    // registry, so these three stay above it and are destroyed after it.
    Testing::TempDir dir{"quillmere-pictures"};
    Project project;
    ComponentRegistry registry;
    AssetDatabase assets{dir.Path(), project, registry};

private:
    int _written = 0;
};

// Every cut of a shipped picture short of its closing tag is refused, naming the file and a line.
TEST_F(SpritePictureTest, APictureCutShortIsRefusedWithItsLine) {
    for (const char* file : {"art/coin.svg", "art/monster_face.svg", "art/monster_face_talking.svg"}) {
        const std::string whole = Shipped(file);
        ASSERT_FALSE(whole.empty()) << file;
        // The whole file must pass first, or the refusals below could have another cause than the
        // cut.
        ASSERT_EQ(Check(whole), "") << file;
        // Cuts are shares of the position of the last '>', and substr stops before its end, so
        // even the longest lacks that bracket. With the bracket at 1000, percent 1 keeps 10
        // characters and percent 99 keeps 990.
        const size_t end = whole.rfind('>');
        int refused = 0;
        for (int percent = 1; percent < 100; ++percent) {
            const std::string problem = Check(whole.substr(0, end * static_cast<size_t>(percent) / 100));
            // Only a refusal that gives a line counts: a sum of 98 would mean that one cut passed
            // or came back without a line.
            refused += problem.find(".svg': line ") != std::string::npos ? 1 : 0;
        }
        EXPECT_EQ(refused, 99) << file;
    }
    // substr takes no more than the text holds, so this is a cut only while the file is longer
    // than 2000 characters.
    const std::string problem = Check(Shipped("art/monster_face_talking.svg").substr(0, 2000));
    EXPECT_NE(problem.find("cut short"), std::string::npos) << problem;
}

struct Refused {
    std::string what;
    std::string svg; // inside <svg width="100" height="100">, on its second line
    std::string why;
};

TEST_F(SpritePictureTest, RefusesWhatTheRasteriserWouldDrawWrongOrNotAtAll) {
    // The raw strings close with a tilde before the quote because a bracket followed by a quote
    // occurs inside them, as after url(#g.
    const std::string grad1 = R"~(<defs><linearGradient id="g"><stop offset="0" stop-color="#f00"/></linearGradient></defs>)~";
    // Each row's last text is searched for within the message, so it may leave out the line. In
    // the cut outline, q wants 4 numbers a curve and 20,5 30 gives 3. In the stray stop row, the
    // stop that follows the empty gradient b counts as b's own, so b has 1 stop and not the 2 of
    // the gradient it refers to.
    const std::vector<Refused> rows = {
        {"one stop", grad1 + R"~(<rect width="10" height="10" fill="url(#g)"/>)~", "line 2: <linearGradient> 'g' has 1 stop"},
        {"no stops", R"~(<radialGradient id="g"/><circle r="5" fill="url(#g)"/>)~", "'g' has 0 stops"},
        {"stops inherited from nothing",
         R"~(<radialGradient id="h" xlink:href="#gone"/><rect width="1" height="1" fill="url(#h)"/>)~",
         "'h' has 0 stops"},
        {"missing gradient", "<g>\n<rect width=\"10\" height=\"10\" fill=\"url(#skin)\"/></g>",
         "line 3: <rect> fill refers to '#skin', which is no gradient of the file"},
        {"missing in a style", R"~(<circle r="5" style="stroke:url(#rim)"/>)~", "refers to '#rim'"},
        {"outline cut", R"~(<path d="M10,10 Q20,5 30"/>)~", "<path> outline ends its 'q' after 3 of 4 numbers"},
        {"outline without a move", R"~(<path d="L10,10"/>)~", "does not start with a move"},
        {"no outline", R"~(<path fill="#000"/>)~", "<path> has no outline"},
        {"infinite point", R"~(<path d="M0,0 L1e999,5"/>)~", "out of range"},
        {"odd points", R"~(<polygon points="1,2 3,4 5"/>)~", "points does not read as pairs of numbers"},
        {"negative radius", R"~(<circle cx="5" cy="5" r="-2"/>)~", "<circle> r is negative"},
        {"no radius", R"~(<ellipse cx="5" cy="5" rx="2"/>)~", "<ellipse> has no rx and ry"},
        {"not a length", R"~(<rect width="wide" height="2"/>)~", "<rect> width is not a length"},
        {"a point far beyond the picture", R"~(<path d="M20,1601 L14,40"/>)~", "outline holds a number out of range"},
        {"a point beyond a float", R"~(<path d="M20,321e38 L14,40"/>)~", "out of range"},
        {"a stroke beyond a float", R"~(<path d="M1,1 L2,2" stroke-width="61e38"/>)~", "stroke-width is out of range"},
        {"a styled negative stroke", R"~(<path d="M1,1 L2,2" style="stroke:#000;stroke-width:-3"/>)~",
         "style stroke-width is negative"},
        {"a styled dash beyond", R"~(<path d="M1,1 L2,2" style="stroke-dasharray:1 1e30"/>)~",
         "style stroke-dasharray holds a number out of range"},
        {"a transform glued to a word", R"~(<g transform="translatecy 4)"/>)~", "transform has an operation the rasteriser does not read"},
        {"a transform without its bracket", R"~(<g transform="scale 4"/>)~", "transform has an operation without its bracket"},
        {"a transform with a number too many", R"~(<g transform="rotate(1 2 3 4)"/>)~", "has rotate() with 4 numbers"},
        {"a rotation about half a point", R"~(<g transform="rotate(1, 2)"/>)~", "has rotate() with 2 numbers"},
        {"an unknown transform", R"~(<g transform="spin(3)"/>)~", "an operation the rasteriser does not read"},
        {"infinite transform", R"~(<g transform="rotate(1e400 5 5)"/>)~", "transform holds a number out of range"},
        {"text", R"~(<text x="1" y="1">hi</text>)~", "<text> is not drawn"},
        {"use", R"~(<use href="#a"/>)~", "<use> is not drawn"},
        {"mismatched tags", "<g></rect>", "line 2: not well-formed XML (mismatched tag)"},
        // What the rasteriser's own reader splits otherwise than XML does.
        {"a comment with a tag in it", "<!-- a > b <rect width=\"90\" height=\"90\"/> -->", "line 2: the rasteriser reads"},
        {"a '>' in a value", R"~(<rect width="9" height="9" class="a>b"/>)~", "line 2: the rasteriser reads"},
        {"a character reference", R"~(<rect width="&#49;0" height="9"/>)~", "line 2: the rasteriser reads"},
        {"a stray stop", R"~(<linearGradient id="a"><stop offset="0"/><stop offset="1"/></linearGradient>)~"
                         R"~(<linearGradient id="b" xlink:href="#a"/><stop offset="0"/>)~",
         "'b' has 1 stop"},
        {"a bare stop", R"~(<linearGradient id="g"><stop/><stop offset="1"/></linearGradient>)~",
         "line 2: a <stop/> without attributes is left out"},
        {"deep", Nested(70),
         "nested deeper than 64"},
    };
    for (const auto& row : rows) {
        const std::string problem =
            Check("<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"100\" "
                  "height=\"100\">\n" + row.svg + "\n</svg>\n");
        EXPECT_NE(problem.find(".svg': "), std::string::npos) << row.what << ": " << problem;
        EXPECT_NE(problem.find(row.why), std::string::npos) << row.what << ": " << problem;
    }
    const std::string after = Check("<svg width=\"9\" height=\"9\"></svg>\n<!-- > <rect width=\"9\" height=\"9\"/> -->");
    EXPECT_NE(after.find("line 2: the rasteriser reads a tag here, after the root element"), std::string::npos) << after;
}

TEST_F(SpritePictureTest, RefusesASizeThatIsNotANumberOrBeyondTheDrawable) {
    // Here svg holds the root's attributes. The limit applies to the size in pixels: 200in is
    // 19200 at 96 pixels an inch, above 16384. Without width and height the sides come from the
    // viewBox, so a box of 20000 is refused as well. 1e-60 reads as a number but becomes zero in a
    // float, hence not positive.
    const std::vector<Refused> rows = {
        {"infinite", R"~(width="1e999" height="10")~", "size is beyond 16384 pixels"},
        {"too wide", R"~(width="20000" height="10")~", "size is beyond 16384 pixels"},
        {"too tall in inches", R"~(width="1in" height="200in")~", "size is beyond 16384 pixels"},
        {"from a huge box", R"~(viewBox="0 0 20000 20000")~", "size is beyond 16384 pixels"},
        {"a box out of range", R"~(viewBox="0 0 1e999 10")~", "viewBox is out of range"},
        {"a box beyond a million", R"~(width="100" height="100" viewBox="0 0 100 1.03e77")~", "viewBox sides are beyond a million"},
        {"not a number", R"~(width="nan" height="10")~", "no usable width and height"},
        {"too small for a float", R"~(width="1e-60" height="10")~", "size is not positive"},
    };
    for (const auto& row : rows) {
        const std::string problem = Check("<svg " + row.svg + "/>");
        EXPECT_NE(problem.find(".svg': line 1: "), std::string::npos) << row.what << ": " << problem;
        EXPECT_NE(problem.find(row.why), std::string::npos) << row.what << ": " << problem;
    }
    // The largest side drawn is taken.
    const auto size = ReadSpriteSize(dir.Write("edge.svg", R"~(<svg width="16384" height="1"/>)~"));
    // Stops the test on a failure, since the next line reads through the result.
    ASSERT_TRUE(size.Ok()) << size.Error();
    EXPECT_EQ(size->x, 16384);
}

TEST_F(SpritePictureTest, AcceptsTheArtsOwnShapesAndPaints) {
    // Gathers spellings that must stay accepted: t3-3 is the pair 3 and -3 without a separator,
    // L3,4 5,6 draws two lines with one letter, a second move follows the Z, and the url has
    // blanks inside its brackets. Gradient b has no stops of its own and takes the two of a.
    const std::string sound =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" viewBox=\"0 0 50 50\">"
        "<defs><radialGradient id=\"a\" cx=\"38%\" fx=\"38%\" r=\"75%\"><stop offset=\"0%\" stop-color=\"#fff\"/>"
        "<stop offset=\"100%\" stop-color=\"#000\" stop-opacity=\"0.5\"/></radialGradient>"
        "<linearGradient id=\"b\" xlink:href=\"#a\" x1=\"0%\" x2=\"0%\" y2=\"100%\"/></defs>"
        "<path d=\"M1,2L3,4 5,6q1 1 2 2 t3-3 h4v-2 c1,1 2,2 3,3s1,1 2,2a5,5 0 0 1 4,4ZM1 1z\" fill=\"url(#a)\"/>"
        "<g transform=\"rotate(-20 30 30) translate(1,2)\"><circle r=\"3\" fill=\"url( #b )\" stroke=\"#000\"/>"
        "<ellipse rx=\"2\" ry=\"1\"/><rect width=\"100%\" height=\"4\" rx=\"2\"/>"
        "<polygon points=\"1,2 3,4 5,6\"/><polyline points=\"0 0 1 1\"/><line x1=\"0\" x2=\"1e2\"/></g>"
        "<!-- a note --></svg>";
    EXPECT_EQ(Check(sound), "");
}

} // namespace
