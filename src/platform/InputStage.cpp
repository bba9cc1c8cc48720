#include "platform/InputStage.h"

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/input/PointerDragSystem.h"
#include "platform/ui/UiSystem.h"

namespace Platform {

InputStage::InputStage(Engine& engine)
    : _engine(engine), _hook(engine.Hook(FrameStage::Input).Subscribe([this] { Run(); })) {}

void InputStage::Run() {
    _engine.Extension<Input>().Read();
    if (Scene* scene = _engine.ActiveScene()) {
        if (UiSystem* ui = scene->FindExtension<UiSystem>()) {
            ui->Tick();
        }
    }
    // Asked again: a click may have replaced the scene.
    if (Scene* scene = _engine.ActiveScene()) {
        scene->Extension<PointerDragSystem>().Tick([scene](Vector2 screenPoint) {
            const UiSystem* ui = scene->FindExtension<UiSystem>();
            return ui != nullptr && ui->Raycast(screenPoint) != nullptr;
        });
    }
}

} // namespace Platform
