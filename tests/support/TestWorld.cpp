#include "support/TestWorld.h"

#include "platform/scene/SceneManager.h"

#include <chrono>
#include <thread>

namespace Testing {

TestWorld::TestWorld() : TestWorld(Options{}) {}

TestWorld::TestWorld(Options options) {
    if (options.dataDirectory) {
        _dataDirectory = *options.dataDirectory;
    } else {
        _ownData = std::make_unique<TempDir>("quillmere-data");
        _dataDirectory = _ownData->Path();
    }
    Platform::Runtime::Options ro;
    ro.assetsRoot = options.assets.value_or(QUILLMERE_SOURCE_ASSETS);
    ro.dataDirectory = _dataDirectory;
    ro.engine.seed = options.seed;
    ro.engine.errorPolicy = Platform::ErrorPolicy::Rethrow;
    ro.registerComponents = options.registerMore;
    ro.registerAssets = options.registerMoreAssets;
    ro.coalesceSoonSaves = options.coalesceSoonSaves;
    // Capture from the very first line (a preferences file set aside at load reports early).
    ro.configureLog = [this](Platform::Log& log) { _capture = std::make_unique<Platform::LogCapture>(log); };
    try {
        _runtime = std::make_unique<Platform::Runtime>(ro);
    } catch (...) {
        // The capture listened to the runtime's log, which is gone already.
        if (_capture) {
            _capture->Detach();
            _capture.reset();
        }
        throw;
    }
}

TestWorld::~TestWorld() {
    _runtime->GetEngine().Scenes().SetActive(nullptr);
    _capture.reset();
    _runtime.reset();
}

Platform::Scene& TestWorld::Scene() {
    if (Platform::Scene* s = Engine().ActiveScene()) {
        return *s;
    }
    return NewScene();
}

Platform::Scene& TestWorld::NewScene(const std::string& name) { return Engine().Scenes().CreateEmpty(name); }

void TestWorld::LoadScene(int index) { Engine().Scenes().LoadScene(index); }

void TestWorld::Step(int frames, float delta) {
    for (int i = 0; i < frames; ++i) {
        Engine().Frame(delta);
    }
}

bool TestWorld::StepUntil(const std::function<bool()>& done, int maxFrames, float delta) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        Engine().Frame(delta);
    }
    return done();
}

void TestWorld::StepSeconds(double seconds, float delta) {
    // Frame deltas are floats: their sum falls a little short of the decimal seconds asked for.
    const double end = Engine().GetClock().time + seconds - 1e-5;
    while (Engine().GetClock().time < end) {
        Engine().Frame(delta);
    }
}

} // namespace Testing
