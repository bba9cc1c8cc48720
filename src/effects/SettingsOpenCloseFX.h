#pragma once

#include "platform/core/Component.h"
#include "platform/scene/ComponentDeclarationFwd.h"

namespace Platform {
class RectTransform;
} // namespace Platform

namespace Quillmere::MainMenu::SoundsAndVibrations {

// Slides the settings window horizontally by its own width, relative to wherever it is.
//
// The width is the window's own as it is now: a screen that changes shape (a desktop window resized, or
// a window's first frame laid out before its real size was known) changes the width of a window as
// wide as the screen, so between slides the window keeps its place counted in widths from where it
// stood at start. Without that, a window hidden one narrow width to the left shows on a wider screen.
class SettingsOpenCloseFX final : public Platform::Component {
public:
    void Show();
    void Hide();
    void HideImmediately(float width);
    bool Hidden() const { return _hidden; }

    static void Declare(Platform::ComponentDeclaration<SettingsOpenCloseFX>& d);

protected:
    void Start() override;
    void Update() override;

private:
    Platform::Sequence MoveSlowly(bool inversed);
    // The window rect's own width, in the units of its anchored position.
    float WindowWidth() const;

    // Where the window's width changed since the last look, and no slide runs: the same place in widths.
    void FollowTheWidth();

    float _width = 0;
    bool _hidden = false;
    Platform::Ref<Platform::RectTransform> _window;
    float _time = 0.3f;
    // The anchored x at start (the open position), from which the places in widths are counted.
    float _home = 0;
    int _slides = 0; // running now
};

} // namespace Quillmere::MainMenu::SoundsAndVibrations
