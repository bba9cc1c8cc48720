#pragma once

#include "platform/core/Component.h"
#include "platform/scene/ComponentDeclarationFwd.h"

#include <cstdint>
#include <vector>

namespace Quillmere::Publisher {

// Our stand-in for the publisher's services: it records the notices the game sends and logs them.
// It sends nothing anywhere.
class PublisherServices final : public Platform::Component {
public:
    struct Notice {
        enum class Kind { AnalyticsStarted, GameStarted };
        Kind kind;
        int32_t level; // GameStarted only
    };

    void AnalyticsStarted();
    void GameStarted(int32_t level);
    const std::vector<Notice>& Notices() const { return _notices; }

    static void Declare(Platform::ComponentDeclaration<PublisherServices>&) {}

private:
    std::vector<Notice> _notices;
};

} // namespace Quillmere::Publisher
