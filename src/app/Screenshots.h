#pragma once

#include "app/RunObserver.h"
#include "platform/core/Result.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace Platform {
class Engine;
namespace Sdl {
class SceneRenderer;
}
} // namespace Platform

namespace Quillmere::App {

// PNGs of the frames drawn offscreen, named by frame count (DIR/frame-NNNNNN.png), at fixed steps of
// game time, and one of the last frame. A picture that cannot be drawn or saved ends the run.
class Screenshots final : public RunObserver {
public:
    // Made before the game starts, so a run that cannot keep its pictures does not begin.
    static Platform::Result<void> MakeFolder(const std::filesystem::path& dir);

    // The folder made; `every` none: only the last frame. The engine and `end` outlive this.
    Screenshots(Platform::Engine& engine, std::filesystem::path dir, std::optional<double> every, int width,
                int height, RunEnd& end);
    ~Screenshots() override;

    void AfterFrame() override;
    bool AtEnd() override;

private:
    // The picture of this frame, written; or why not, said on stderr.
    bool Shoot();
    Platform::Result<void> Write();

    Platform::Engine& _engine;
    std::filesystem::path _dir;
    std::optional<double> _every;
    double _next = 0;
    int64_t _lastFrame = -1;
    int _width;
    int _height;
    RunEnd& _end;
    bool _failed = false;
    std::unique_ptr<Platform::Sdl::SceneRenderer> _renderer;
};

} // namespace Quillmere::App
