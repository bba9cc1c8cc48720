#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/ScreenElement.h"
#include "platform/scene/ComponentDeclarationFwd.h"
#include "platform/scene/EnumNames.h"

#include <array>
#include <string>
#include <string_view>
#include <utility>

namespace Platform {

enum class TextAlignment { Left, Center, Right };

template <> struct EnumNames<TextAlignment> {
    static constexpr std::array<std::pair<std::string_view, TextAlignment>, 3> Values{
        {{"Left", TextAlignment::Left}, {"Center", TextAlignment::Center}, {"Right", TextAlignment::Right}}};
};

// A caption inside its object's RectTransform: UTF-8 (the scene's English text, looked up in the
// engine's Translations when the object wakes; SetText takes a text as it is shown), broken into lines at "\n" and wherever a line
// would run past the rect's width, stacked about the rect's middle. The font size is in design
// pixels, so it scales with the canvas; the object's scale grows or shrinks it about the rect's pivot.
class Text final : public Component, public ScreenElement {
public:
    static void Declare(ComponentDeclaration<Text>& d);

    const std::string& GetText() const { return _text; }
    void SetText(std::string text) { _text = std::move(text); }
    Color GetColor() const { return _color; }
    void SetColor(Color color) { _color = color; }
    // The colour's alpha, kept apart so fading leaves the tint alone.
    float Alpha() const { return _color.a; }
    void SetAlpha(float alpha) { _color.a = alpha; }
    float FontSize() const { return _fontSize; }
    void SetFontSize(float size) { _fontSize = size; }
    TextAlignment Alignment() const { return _alignment; }
    void SetAlignment(TextAlignment alignment) { _alignment = alignment; }
    // Best fit: the caption is drawn on one line at the largest size from FontSize down to
    // MinFontSize that fits its rect (a counter that may grow to ten digits).
    bool BestFit() const { return _bestFit; }
    void SetBestFit(bool bestFit) { _bestFit = bestFit; }
    float MinFontSize() const { return _minFontSize; }
    void SetMinFontSize(float size) { _minFontSize = size; }
    // The font size and the smallest best-fit size in screen pixels, as drawn now (best fit off: 0).
    int FontPixels() const;
    int MinFontPixels() const;

    const Component& ElementComponent() const override { return *this; }
    // One text run: rasterised at the laid-out size and stretched by the object's scale (a pop), so
    // a caption that pulses every frame is not rasterised every frame.
    void EmitScreen(DrawList& out) const override;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    std::string _text;
    Color _color = Color::White();
    float _fontSize = 48;
    TextAlignment _alignment = TextAlignment::Center;
    bool _bestFit = false;
    float _minFontSize = 24;
};

} // namespace Platform
