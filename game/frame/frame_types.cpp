/*
 * Ties text names to the frame's C++ types through the engine's type registry, so that data files
 * can refer to them. RegisterFrameTypes does it in one pass: the scene enum, the views, the popup
 * animations, the shields and the scene manager. A derived type names its base and lists only the
 * fields it adds, and each base is registered ahead of the types built on it.
 */
#include "game/frame/frame_types.h"

#include "platform/core/reflection.h"

#include "game/frame/popup_animation.h"
#include "game/frame/scene_base.h"
#include "game/frame/scene_manager.h"
#include "game/frame/scene_shield.h"

namespace Corvane {

void RegisterFrameTypes() {
    using engine::TypeRegistry;
    // The strings stand apart from the C++ names: renaming an enumerator or a member leaves them
    // as they are, while changing a string changes what the data must say.
    TypeRegistry::RegisterEnum<SceneID>("SceneID", {{"GameManager", SceneID::GameManager},
                                                    {"Gameplay", SceneID::Gameplay},
                                                    {"Title", SceneID::Title},
                                                    {"Pause", SceneID::Pause},
                                                    {"Settings", SceneID::Settings},
                                                    {"END", SceneID::END}});
    TypeRegistry::Register<SceneBase>("SceneBase")
        .Field("aliveAfterClose", &SceneBase::aliveAfterClose);
    TypeRegistry::Register<Scene>("Scene").Base<SceneBase>();
    // The animation field is registered before PopupAnimation itself, which follows below.
    TypeRegistry::Register<Popup>("Popup").Base<SceneBase>().Field("animation", &Popup::animation);

    TypeRegistry::Register<PopupAnimation>("PopupAnimation").Field("popup", &PopupAnimation::popup);
    TypeRegistry::Register<PopupFlyingAnimation>("PopupFlyingAnimation")
        .Base<PopupAnimation>()
        .Field("target", &PopupFlyingAnimation::target)
        .Field("from", &PopupFlyingAnimation::from)
        .Field("to", &PopupFlyingAnimation::to)
        .Field("duration", &PopupFlyingAnimation::duration);
    TypeRegistry::Register<PopupPoppingAnimation>("PopupPoppingAnimation")
        .Base<PopupAnimation>()
        .Field("duration", &PopupPoppingAnimation::duration);

    TypeRegistry::Register<SceneShield>("SceneShield").Field("image", &SceneShield::image);
    TypeRegistry::Register<LoadingShield>("LoadingShield")
        .Base<SceneShield>()
        .Field("icon", &LoadingShield::icon);

    TypeRegistry::Register<SceneManager>("SceneManager")
        .Field("loadingScreen", &SceneManager::loadingScreen)
        .Field("popupShield", &SceneManager::popupShield)
        .Field("loadingShield", &SceneManager::loadingShield);
}

}  // namespace Corvane
