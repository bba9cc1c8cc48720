#include "platform/cameras/Camera.h"
#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/input/IDragHandler.h"
#include "platform/input/Input.h"
#include "platform/input/PointerDragSystem.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

#include "support/TestWorld.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace Platform;

namespace {

using Journal = std::vector<std::string>;

std::string Frame(const Component& c) { return std::to_string(c.Time().frameCount); }

class DragNotes final : public Component, public IDragHandler {
public:
    Journal* journal = nullptr;
    void OnBeginDrag(const PointerEventData&) override { journal->push_back("begin " + Frame(*this)); }
    void OnDrag(const PointerEventData&) override { journal->push_back("drag " + Frame(*this)); }
    void OnEndDrag(const PointerEventData&) override { journal->push_back("end " + Frame(*this)); }
};

// What a component's Update sees of the frame's press.
class UpdateNotes final : public Component {
public:
    Journal* journal = nullptr;

protected:
    void Update() override {
        const auto* drags = GetScene().FindExtension<PointerDragSystem>();
        const GameObject* target = drags != nullptr ? drags->PressTarget() : nullptr;
        journal->push_back("update " + Frame(*this) + " " + (target != nullptr ? target->Name() : "-"));
    }
};

// The world object sits under a full-screen panel whose button closes the panel. A release on the
// button and a new press in the same frame reach the box only if the UI has had the frame before the
// world's drags look, and both before any Update. The pieces are made in the order that once decided
// the hooks' order the wrong way: world and physics, then the UI, then the input source.
TEST(InputStage, ReadsThenLetsTheUiThenTheWorldHaveTheFrameBeforeUpdate) {
    Testing::TestWorld w;
    Scene& scene = w.Scene();
    Journal journal;
    scene.CreateObject("Main Camera").AddComponent<Camera>().GetTransform().SetPosition({0, 0, -10});
    GameObject& box = scene.CreateObject("Box");
    box.AddComponent<BoxCollider2D>();
    box.AddComponent<DragNotes>().journal = &journal;
    scene.CreateObject("Probe").AddComponent<UpdateNotes>().journal = &journal;

    GameObject& canvas = scene.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    GameObject& panel = scene.CreateObject("Panel", &canvas.GetTransform());
    auto& panelRect = panel.AddComponent<RectTransform>();
    panelRect.SetAnchors({0, 0}, {1, 1});
    panelRect.SetSizeDelta({0, 0});
    panel.AddComponent<Image>();
    GameObject& close = scene.CreateObject("Close", &panel.GetTransform());
    auto& closeRect = close.AddComponent<RectTransform>();
    closeRect.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    closeRect.SetSizeDelta({200, 200});
    close.AddComponent<Image>();
    Subscription clicked = close.AddComponent<Button>().AddListener([&] {
        journal.push_back("click " + std::to_string(w.Engine().GetClock().frameCount));
        panel.SetActive(false);
    });
    auto& input = w.Engine().Extension<Input>().MakeSource<ScriptedInputSource>();

    const Vector2 centre{540, 960}; // the box and the button, through the camera and the UI
    input.Press(centre);
    w.Step(); // 1: the button takes the press; the panel keeps it from the box
    input.Release();
    input.Press(centre);
    w.Step(); // 2: the click closes the panel, then the new press finds the box
    input.MoveTo(centre + Vector2{60, 0});
    w.Step(); // 3: past the threshold

    const Journal expected{"update 1 -", "click 2", "update 2 Box", "begin 3", "drag 3", "update 3 Box"};
    EXPECT_EQ(journal, expected);
}

} // namespace
