#pragma once

#include "platform/core/ActiveScenes.h"
#include "platform/scene/FieldContext.h"

#include <functional>
#include <future>
#include <optional>
#include <memory>
#include <string>

namespace Platform {

class Engine;
class Scene;
struct SceneDescription;

// A scene read in the background. Progress is 0 while the file is read and checked, 0.9 once it is
// ready, and 1 when it has replaced the active scene, which happens at the start of the first frame
// after activation was allowed.
class SceneLoadOperation {
public:
    float Progress() const { return _progress; }
    bool IsDone() const { return _done; }
    bool Failed() const { return !_error.empty(); }
    const std::string& Error() const { return _error; }
    bool AllowSceneActivation() const { return _allowActivation; }
    void SetAllowSceneActivation(bool allow) { _allowActivation = allow; }
    int SceneIndex() const { return _index; }
    // Failed because the check refused the file (or a prefab it picked), rather than for its end
    // being overtaken or a build that could not finish.
    bool Refused() const { return _refused; }

private:
    friend class SceneManager;
    int _index = 0;
    float _progress = 0;
    bool _done = false;
    bool _allowActivation = true;
    bool _refused = false;
    std::string _error;
    std::future<std::shared_ptr<SceneDescription>> _future;
    std::shared_ptr<SceneDescription> _description;
};

// The scenes of project.json by index, and the one that is active. One background load at a time: a
// newer load, background or direct, ends the pending one as failed (its Error() says why), and so
// does the manager's end, which waits for the background read first. Given where stored numbers are
// read, a load reads those that pick list elements (PickedBy) as it is asked for, on the main thread,
// and checks with the scene only the prefabs they pick: of a factory's two dozen level templates the
// one played now, and the next by the load that plays it.
class SceneManager final : public ActiveScenes {
public:
    explicit SceneManager(Engine& engine);
    ~SceneManager() override;
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    Scene* Active() const override { return _active.get(); }
    int ActiveIndex() const { return _activeIndex; }
    int Count() const;

    // Reads, checks and activates now; throws SceneLoadError and leaves the active scene as it was.
    // Not during a frame: use LoadSceneAsync there.
    void LoadScene(int index);
    // Starts reading in the background; the operation can hold back the activation.
    std::shared_ptr<SceneLoadOperation> LoadSceneAsync(int index);
    // Makes a scene built in code the active one (tests, tools); null leaves none active.
    Scene* SetActive(std::unique_ptr<Scene> scene, int index = -1);
    // A fresh empty scene, made active.
    Scene& CreateEmpty(const std::string& name);

    // Frame stage: activates a ready load whose activation is allowed.
    void Poll() override;
    // The problems of the last background load that the check refused, as a direct load would have
    // thrown them; empty while none was. A runner ends the game on them as it does on a refused
    // first scene.
    const std::string& Refusal() const { return _refusal; }
    // When set, the first Poll after a background load starts waits for its read to end, so the
    // frame its scene is ready at does not hang on the machine's speed: a run played again from its
    // input (a replay, an autoplay) meets every scene at the same frame.
    void SetWaitForBackgroundReads(bool wait) { _waitForReads = wait; }
    void SetInFrame(bool inFrame) override { _inFrame = inFrame; }
    // Where the numbers that pick list elements are read (the preferences); without it every
    // element is checked.
    void SetStoredNumbers(std::function<int32_t(const std::string& key)> read) { _readStored = std::move(read); }

private:
    void Activate(const SceneDescription& description, int index);
    // Ends a pending background load as failed, done, never activated, with `why` as its error.
    void Supersede(const std::string& why);
    // The stored numbers of the registry's PickedBy settings, now.
    std::optional<StoredPicks> Picks() const;

    Engine& _engine;
    std::unique_ptr<Scene> _active;
    int _activeIndex = -1;
    std::shared_ptr<SceneLoadOperation> _pending;
    bool _inFrame = false;
    bool _waitForReads = false;
    std::string _refusal;
    std::function<int32_t(const std::string&)> _readStored;
};

} // namespace Platform
