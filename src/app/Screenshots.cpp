#include "app/Screenshots.h"

#include "platform/backend-sdl/SdlSceneRenderer.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <system_error>

namespace fs = std::filesystem;

namespace Quillmere::App {

Platform::Result<void> Screenshots::MakeFolder(const fs::path& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        return Platform::Failure{"cannot make the screenshot folder " + dir.string() + ": " + ec.message()};
    }
    return {};
}

Screenshots::Screenshots(Platform::Engine& engine, fs::path dir, std::optional<double> every, int width,
                         int height, RunEnd& end)
    : _engine(engine), _dir(std::move(dir)), _every(every), _width(width), _height(height), _end(end) {
    if (_every) {
        _next = *_every;
    }
}

Screenshots::~Screenshots() = default;

void Screenshots::AfterFrame() {
    const double time = _engine.GetClock().time + 1e-9;
    if (_failed || !_every || time < _next) {
        return;
    }
    // A frame that passes several due times takes one image for them all, and the next one due is
    // the first after this frame, found in one step: an interval far below a frame would take for
    // ever to walk through, and just gives an image every frame.
    _next = std::max(_next, (std::floor(time / *_every) + 1) * *_every);
    if (!Shoot()) {
        _failed = true;
        _end.Now();
    }
}

// The last frame is pictured however the run ended, unless a picture already failed.
bool Screenshots::AtEnd() {
    if (_failed) {
        return false;
    }
    return _engine.GetClock().frameCount == _lastFrame || Shoot();
}

bool Screenshots::Shoot() {
    const Platform::Result<void> written = Write();
    if (!written) {
        std::cerr << "quillmere: " << written.Error() << "\n";
    }
    return written.Ok();
}

Platform::Result<void> Screenshots::Write() {
    Platform::Scene* scene = _engine.ActiveScene();
    if (scene == nullptr) {
        return {};
    }
    try {
        if (!_renderer) {
            // Four screenfuls of pictures kept besides the shot's own (a window keeps one, showing a
            // stand-in while its worker makes a picture again; a shot makes it at once): the road
            // level's shots at 540 x 960 rasterised 105 pictures with that and 103 with 16 MB, which
            // was 8 MB more at the peak.
            Platform::Sdl::SceneRenderer::Options drawing;
            drawing.textures.maxBytes = int64_t{4} * _width * _height * 4;
            _renderer = std::make_unique<Platform::Sdl::SceneRenderer>(_width, _height, drawing);
        }
        _renderer->Draw(*scene);
    } catch (const std::exception& e) {
        return Platform::Failure{std::string("cannot draw a screenshot: ") + e.what()};
    }
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06lld.png", static_cast<long long>(_engine.GetClock().frameCount));
    const std::string file = (_dir / name).string();
    if (const Platform::Result<void> saved = _renderer->SavePng(file); !saved) {
        return Platform::Failure{"cannot save " + file + ": " + saved.Error()};
    }
    _lastFrame = _engine.GetClock().frameCount;
    return {};
}

} // namespace Quillmere::App
