// A scene: a named set of root objects, loaded from resources/scenes/<name>.json or made empty.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace engine {

class SceneObject;
class World;

// Scenes are owned by the world and stay valid (isLoaded() false) after they are unloaded, until
// the world goes, so a pointer from a notification never dangles.
class Scene {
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
