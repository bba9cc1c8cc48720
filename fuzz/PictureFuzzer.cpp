// Pictures as the game reads them: the input stands for a picture under art/, checked as a sprite
// when a scene names it; one that passes is drawn by the rasteriser the game draws with, small.

#include "fuzz/Rasteriser.h"
#include "fuzz/Sandbox.h"

#include "platform/render/RenderComponents.h"
#include "platform/render/Sprite.h"
#include "platform/scene/AssetDatabase.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Project.h"
#include "platform/scene/SvgCheck.h"

#include <cmath>

namespace {
constexpr std::string_view PictureFile = "art/fuzz.svg";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Fuzzing::Sandbox& sandbox = Fuzzing::Sandbox::Get();
    sandbox.WriteAsset(PictureFile, data, size);
    // A database of its own per input: one that passed a file once would not look at it again.
    const Platform::Project project;
    const Platform::ComponentRegistry registry;
    Platform::AssetDatabase assets(sandbox.Assets(), project, registry);
    Platform::RegisterRenderAssets(assets);
    const std::string problem = assets.Check<Platform::Sprite>(PictureFile);
    if (!problem.empty()) {
        Fuzzing::Require(problem.find(PictureFile) != std::string::npos, "a refused picture's problem names it");
        return 0;
    }
    const Platform::Sprite& sprite = *assets.Get<Platform::Sprite>(PictureFile);
    for (float side : {sprite.pixelWidth, sprite.pixelHeight}) {
        Fuzzing::Require(std::isfinite(side) && side > 0 && side <= Platform::MaxPictureSide,
                         "an accepted picture's size is finite, positive and drawable");
    }
    const std::string drawn = Fuzzing::RasteriseSvg(Fuzzing::Text(data, size), 48);
    if (!drawn.empty()) {
        Fuzzing::Fail("an accepted picture is not drawn: " + drawn);
    }
    return 0;
}
