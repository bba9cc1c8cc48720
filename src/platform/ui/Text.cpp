#include "platform/ui/Text.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/render/DrawList.h"
#include "platform/render/RenderStage.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Translations.h"

#include <algorithm>
#include <cmath>

namespace Platform {

void Text::Declare(ComponentDeclaration<Text>& d) {
    d.Field("_text", &Text::_text);
    d.Field("_color", &Text::_color);
    d.Field("_fontSize", &Text::_fontSize);
    d.Field("_alignment", &Text::_alignment);
    d.Field("_bestFit", &Text::_bestFit);
    d.Field("_minFontSize", &Text::_minFontSize);
}

void Text::Awake() {
    // Scene data holds the English text; what the player reads is the engine's language.
    _text = GetScene().GetEngine().Extension<Translations>().Translate(_text);
    GetScene().Extension<RenderStage>().Add(*this);
}

void Text::OnDestroy() {
    if (auto* stage = GetScene().FindExtension<RenderStage>()) {
        stage->Remove(*this);
    }
}

namespace {
// A size in whole pixels, 0..max. Sizes come from files and transforms and may be any float, and
// converting one beyond an int's range is undefined.
int WholePixels(float pixels, int max) {
    if (!(pixels > 0)) {
        return 0;
    }
    return pixels < static_cast<float>(max) ? static_cast<int>(pixels) : max;
}

// Far above any caption's size on any screen; a rasterised glyph grows with the square of it.
constexpr int MaxFontPixels = 1024;
// Far beyond any screen's width.
constexpr int MaxWrapPixels = 1 << 20;
} // namespace

int Text::FontPixels() const {
    return WholePixels(std::round(_fontSize * ScreenCanvasMetrics(GetScene()).scale), MaxFontPixels);
}

int Text::MinFontPixels() const {
    if (!_bestFit) {
        return 0;
    }
    return std::max(1, WholePixels(std::round(_minFontSize * ScreenCanvasMetrics(GetScene()).scale), MaxFontPixels));
}

void Text::EmitScreen(DrawList& out) const {
    const auto* rect = GetGameObject().GetComponent<RectTransform>();
    if (rect == nullptr || _text.empty() || _color.a < 0.5f / 255.0f) {
        return;
    }
    const Bounds2D layout = rect->ScreenRect();
    const Bounds2D drawn = rect->DrawnRect();
    DrawCommand c;
    c.kind = DrawKind::Text;
    c.tint = _color;
    c.fontPixels = FontPixels();
    c.minFontPixels = MinFontPixels();
    c.wrapWidth = WholePixels(std::floor(layout.Size().x), MaxWrapPixels);
    c.alignment = _alignment;
    const Vector2 layoutSize = layout.Size();
    const Vector2 drawnSize = drawn.Size();
    c.textScale = {layoutSize.x > 0 ? drawnSize.x / layoutSize.x : 1, layoutSize.y > 0 ? drawnSize.y / layoutSize.y : 1};
    c.rect = {drawn.min.x, static_cast<float>(out.height) - drawn.max.y, drawnSize.x, drawnSize.y};
    c.clip = out.Target();
    c.text = static_cast<uint32_t>(out.texts.size());
    // Lines may run past the rect (a long word, more lines than fit): only the backend knows how far,
    // so a caption is never culled here.
    if (out.Add(c, c.clip)) {
        out.texts.push_back(_text);
    }
}

} // namespace Platform
