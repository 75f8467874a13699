// The world's scenes: asynchronous loads and unloads, and the scene of the survivors.
#include <algorithm>

#include "platform/core/detail/template_data.h"
#include "platform/core/log.h"
#include "platform/core/resources.h"
#include "platform/core/text.h"
#include "platform/core/world.h"

namespace engine {

// Keeps the list of scenes and carries out the loads and unloads asked for. Load and unload calls
// only queue a request stamped with the frame count; ProcessSceneRequests later takes the due
// ones, hands each to LoadNow or UnloadNow and completes its operation. allScenes_ shares
// ownership of the scenes, while loadedScenes_, activeScene_ and survivors_ are plain pointers to
// them. A scene must therefore be off those before LetGoOfUnloadedScenes drops it, which happens
// once the whole batch is done.
Scene& World::NewScene(std::string name, std::string path) {
    allScenes_.push_back(
        std::shared_ptr<Scene>(new Scene(std::move(name), std::move(path), nextSceneHandle_++)));
    return *allScenes_.back();
}

void World::LetGoOfUnloadedScenes() {
    // A scene that still has roots stays, because its objects point back to it. Dropping the
    // world's pointer frees a scene only when nothing else shares it.
    std::erase_if(allScenes_, [this](const std::shared_ptr<Scene>& scene) {
        return !scene->loaded_ && scene->roots_.empty() && scene.get() != activeScene_ &&
               scene.get() != survivors_;
    });
}

// The new scene does not become the active one; that takes a SetActiveScene call.
Scene& World::CreateScene(std::string name) {
    Scene& scene = NewScene(std::move(name), "");
    StructureChanged();
    scene.loaded_ = true;
    loadedScenes_.push_back(&scene);
    return scene;
}

Scene& World::dontDestroyOnLoadScene() {
    if (!survivors_) {
        survivors_ = &NewScene("DontDestroyOnLoad", "");
        StructureChanged();
        // Marked loaded but left out of loadedScenes_, so a Single load, which unloads what that
        // list holds, passes it by.
        survivors_->loaded_ = true;
    }
    return *survivors_;
}

std::vector<Scene*> World::scenes() const {
    return loadedScenes_;
}

Scene* World::GetSceneByName(std::string_view name) const {
    for (Scene* scene : loadedScenes_) {
        if (scene->name() == name) {
            return scene;
        }
    }
    return nullptr;
}

void World::SetActiveScene(Scene& scene) {
    // The survivors' scene counts as loaded, so it needs its own test.
    if (!scene.loaded_ || &scene == survivors_) {
        Log::Error("SetActiveScene: '" + scene.name() + "' is not a loaded scene");
        return;
    }
    activeScene_ = &scene;
}

void World::MoveObjectToScene(SceneObject& root, Scene& scene) {
    if (root.transform_.parent_) {
        Log::Warning("MoveObjectToScene: '" + root.name() +
                     "' is not a root object; it stays where it is");
        return;
    }
    // Without this return the root would be removed and appended again, changing its place among
    // the roots.
    if (root.scene_ == &scene) {
        return;
    }
    if (root.scene_) {
        auto& roots = root.scene_->roots_;
        roots.erase(std::remove(roots.begin(), roots.end(), &root), roots.end());
    }
    scene.roots_.push_back(&root);
    SetSceneOfTree(root, &scene);
}

void World::DontDestroyOnLoad(SceneObject& object) {
    if (object.transform_.parent_) {
        Log::Warning("DontDestroyOnLoad: '" + object.name() +
                     "' is not a root object; only root objects survive scene loads");
        return;
    }
    // The scene is made only after the parent check, so a refused call does not create it.
    // Repeating the call on a survivor changes nothing.
    MoveObjectToScene(object, dontDestroyOnLoadScene());
}

AsyncOperation World::LoadSceneAsync(std::string_view name, LoadMode mode) {
    return sceneOperations_.Load(std::string(name), mode, Time::frameCount());
}

AsyncOperation World::UnloadSceneAsync(Scene& scene) {
    // The request carries the scene itself, so another scene of the same name cannot be unloaded
    // in its place.
    return sceneOperations_.Unload(scene.name(), scene.shared_from_this(), Time::frameCount());
}

AsyncOperation World::UnloadSceneAsync(std::string_view name) {
    // The name is looked up when the request is carried out, so it can match a scene loaded
    // earlier in the same batch.
    return sceneOperations_.Unload(std::string(name), nullptr, Time::frameCount());
}

bool World::ProcessSceneRequests() {
    // Requests made during this frame (also by the handlers below) wait for the next one. Once
    // carried out, a request and the world's copy of its operation go, and so do the scenes
    // unloaded here that nothing holds.
    std::vector<SceneOperationQueue::Request> due = sceneOperations_.TakeDue(Time::frameCount());
    for (SceneOperationQueue::Request& request : due) {
        if (request.load) {
            LoadNow(request);
        } else {
            Scene* scene = request.target ? request.target.get() : GetSceneByName(request.name);
            // Also catches a second unload of the same scene in one batch: the first cleared
            // loaded_.
            if (!scene || !scene->loaded_ || scene == survivors_) {
                const std::string error =
                    "cannot unload scene '" + request.name + "': it is not loaded";
                Log::Error(error);
                SceneOperationQueue::Complete(request.operation, nullptr, error);
                continue;
            }
            UnloadNow(*scene);
            SceneOperationQueue::Complete(request.operation, scene->shared_from_this(), "");
        }
    }
    LetGoOfUnloadedScenes();
    // True even if every request failed.
    return !due.empty();
}

void World::LoadNow(SceneOperationQueue::Request& request) {
    const std::string path = "scenes/" + request.name + ".json";
    const auto read = [&]() -> Result<std::unique_ptr<detail::TemplateData>> {
        if (!Resources::IsSafeName(request.name)) {
            return Failure{"scene name " + Quoted(request.name, 80, '\'') +
                           " is not a plain resource name"};
        }
        FileRead file = Resources::Read(path, kTemplateLimit);
        if (file.ok()) {
            return detail::ReadTemplate(file.text, path, false);
        }
        if (file.outcome == FileRead::Outcome::Missing) {
            return Failure{"no scene " + Quoted(request.name, 80, '\'') + " (" + Resources::root() +
                           "/" + path + " is missing)"};
        }
        return Failure{file.problem};
    };
    Result<std::unique_ptr<detail::TemplateData>> file = read();
    if (!file) {
        Log::Error("cannot load scene: " + file.error());
        SceneOperationQueue::Complete(request.operation, nullptr, file.error());
        // A failed read leaves the live scenes as they were, even for a Single load.
        return;
    }
    const std::unique_ptr<detail::TemplateData> data = *std::move(file);
    // Everything is built (and every field set) before the live scenes are touched.
    std::vector<SceneObject*> built = Build(*data);
    if (request.mode == LoadMode::Single) {
        // A copy, because UnloadNow erases from loadedScenes_.
        const std::vector<Scene*> old = loadedScenes_;
        for (Scene* scene : old) {
            // False keeps UnloadNow from making an "Untitled" scene; the new scene becomes active
            // below.
            UnloadNow(*scene, false);
        }
    }
    Scene& scene = NewScene(request.name, path);
    StructureChanged();
    scene.loaded_ = true;
    loadedScenes_.push_back(&scene);
    if (request.mode == LoadMode::Single || activeScene_ == nullptr || !activeScene_->loaded_) {
        activeScene_ = &scene;
    }
    std::vector<SceneObject*> roots;
    for (std::size_t i = 0; i < built.size(); ++i) {
        // built runs parallel to data->objects, and a negative parent marks a root: parents -1, 0,
        // -1 give roots 0 and 2.
        if (data->objects[i].parent < 0) {
            roots.push_back(built[i]);
            LinkRoot(*built[i], scene, nullptr);
        }
    }
    // A second pass, so that every root is linked before the first one is activated and its hooks
    // can look for the others.
    for (SceneObject* root : roots) {
        ActivateLinked(*root);
    }
    sceneLoaded.Emit(scene, request.mode);
    SceneOperationQueue::Complete(request.operation, scene.shared_from_this(), "");
}

void World::UnloadNow(Scene& scene, bool ensureActiveScene) {
    // The unloading_ test stops a hook run by DestroyNow from unloading the same scene again.
    if (!scene.loaded_ || scene.unloading_) {
        return;
    }
    scene.unloading_ = true;
    // Destroy hooks may add new roots, so this repeats until none are left, at most 64 times. Any
    // roots still there keep the scene in allScenes_.
    for (int round = 0; round < 64 && !scene.roots_.empty(); ++round) {
        std::vector<Ref<SceneObject>> roots(scene.roots_.begin(), scene.roots_.end());
        for (const auto& root : roots) {
            // Destroying one root may destroy or move another in the snapshot; the Ref and the
            // scene check skip those.
            if (SceneObject* object = root.get(); object && object->scene_ == &scene) {
                DestroyNow(*object);
            }
        }
    }
    StructureChanged();
    scene.loaded_ = false;
    scene.unloading_ = false;
    loadedScenes_.erase(std::remove(loadedScenes_.begin(), loadedScenes_.end(), &scene),
                        loadedScenes_.end());
    if (activeScene_ == &scene) {
        // The longest-loaded scene takes over: with A, B, C loaded and A active, unloading A makes
        // B active.
        activeScene_ = loadedScenes_.empty() ? nullptr : loadedScenes_.front();
    }
    sceneUnloaded.Emit(scene);
    // Tested after the signal, since a handler may already have set an active scene.
    if (!activeScene_ && ensureActiveScene) {
        // There is always a scene to create objects in.
        activeScene_ = &CreateScene("Untitled");
    }
}

}  // namespace engine
