#pragma once

#include "goal/Shavable.h"

namespace Quillmere::MainMenu::Economy {

// A piece the economy pays for: always flung, never just hidden.
class RewardedShavable final : public Shavable {
public:
    static void Declare(Platform::ComponentDeclaration<RewardedShavable>& d);

protected:
    int ProbabilityToHide() const override { return _probabilityToHide; }

private:
    const int _probabilityToHide = 0;
};

} // namespace Quillmere::MainMenu::Economy
