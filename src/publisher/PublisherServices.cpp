#include "publisher/PublisherServices.h"

#include "platform/core/Log.h"

#include <string>

namespace Quillmere::Publisher {

void PublisherServices::AnalyticsStarted() {
    _notices.push_back({Notice::Kind::AnalyticsStarted, 0});
    GetLog().Message("[Publisher] Analytics started");
}

void PublisherServices::GameStarted(int32_t level) {
    _notices.push_back({Notice::Kind::GameStarted, level});
    GetLog().Message("[Publisher] Game started, level " + std::to_string(level));
}

} // namespace Quillmere::Publisher
