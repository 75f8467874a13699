// A scene: a named set of root objects, loaded from resources/scenes/<name>.json or made empty.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class SceneObject;
class World;

// Scenes are owned by the world. An unloaded scene (isLoaded() false) stays valid while an
// AsyncOperation that names it is held, so that operation.scene() never dangles; otherwise the
// world lets it go at the end of the frame's scene step, so that reloads do not add up.
class Scene : public std::enable_shared_from_this<Scene> {
public:
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    // "scenes/<name>.json" for a loaded file, empty for a made scene.
    const std::string& path() const { return path_; }
    // Unique per world, never reused.
    int handle() const { return handle_; }
    bool isLoaded() const { return loaded_; }
    std::size_t rootCount() const { return roots_.size(); }
    const std::vector<SceneObject*>& GetRootObjects() const { return roots_; }

private:
    friend class World;
    friend class Transform;
    Scene(std::string name, std::string path, int handle)
        : name_(std::move(name)), path_(std::move(path)), handle_(handle) {}

    std::string name_;
    std::string path_;
    int handle_;
    bool loaded_ = false;
    bool unloading_ = false;
    std::vector<SceneObject*> roots_;
};

}  // namespace engine
