#pragma once

#include "platform/core/Math.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace Platform {
class Engine;
class Scene;
} // namespace Platform

namespace Testing {

// How the main camera framed play: over the frames while the barbers orbit, the largest move of the
// picture between two such frames in a row (its farthest corner, in screen pixels), how many frames show
// past the set (the view leaves the Background sprite) and how many hold the walking barber's whole
// circle (the pivot, the arm to the other barber and that barber's half width).
struct CameraFigures {
    int playFrames = 0;
    double maxMovePixels = 0;
    double maxMoveTime = 0; // game seconds of the frame that moved most
    double travelPixels = 0; // the picture's moves summed over play
    double playSeconds = 0;
    int framesPastSet = 0;
    int framesCircleInside = 0;
    // Frames whose circle lies on the set at all: the most any view that keeps to the set could hold.
    int framesCircleOnSet = 0;
    // Where the pivot stood over those frames.
    Platform::Bounds2D pivots{{1e9f, 1e9f}, {-1e9f, -1e9f}};

    double PercentPastSet() const { return playFrames > 0 ? 100.0 * framesPastSet / playFrames : 0; }
    double PercentCircleInside() const { return playFrames > 0 ? 100.0 * framesCircleInside / playFrames : 0; }
    double PercentCircleOnSet() const { return playFrames > 0 ? 100.0 * framesCircleOnSet / playFrames : 0; }
    double TravelPerSecond() const { return playSeconds > 0 ? travelPixels / playSeconds : 0; }
};

// Looks at the engine's active scene after every frame.
class CameraFraming {
public:
    void AfterFrame(Platform::Engine& engine);
    const CameraFigures& Figures() const { return _figures; }

private:
    CameraFigures _figures;
    bool _lastWasPlay = false;
    const void* _lastScene = nullptr;
    Platform::Bounds2D _lastView{};
};

// A recorded input file as `quillmere --headless --input FILE --seed S` plays it: the seed, the
// saved level and the window from the file's header ("--seed N", {"Level": N}, "(a WxH window)"; seed
// 5, a fresh folder and 540x960 without them), frames at the game's target rate until a second past
// the file's last event.
struct Recording {
    std::filesystem::path file;
    uint64_t seed = 5;
    int level = 0; // 0: nothing saved
    Platform::Vector2 screen{540, 960};
};
Recording ReadRecordingHeader(const std::filesystem::path& file);
// `data`: an empty folder of the caller's for the run's saves. `prepare`, when given, sees every scene
// the run plays, before the frame after it became the active one (the first before any frame).
// Throws std::runtime_error when the file does not read.
CameraFigures PlayRecording(const std::filesystem::path& assets, const Recording& recording,
                            const std::filesystem::path& data, const std::function<void(Platform::Scene&)>& prepare = {});

} // namespace Testing
