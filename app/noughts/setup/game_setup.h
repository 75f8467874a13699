// What every run of the game needs before its boot scene loads, whatever shows it: the component
// types of the scenes and templates, the match's level check, the engine's systems, and the
// outside services. The program and the benchmarks build their worlds with it.
#pragma once

#include <filesystem>
#include <memory>

#include "platform/audio/audio_backend.h"
#include "platform/bridge/bridge.h"
#include "platform/sdk/desktop/desktop_ads.h"
#include "platform/sdk/sdk.h"

namespace engine {
class InputSource;
class InputSystem;
class World;
}  // namespace engine

namespace noughts {

// Registers every component type the game's files name, and has levels built only once they hold
// what their match looks up. Once per process, before the world loads anything.
void PrepareGame();

// Adds the engine's systems in the order the frame calls them: input (reading `source`, with the
// match's collider picking), physics, animation, tweens, widgets, audio. The caller adds the render
// system last.
engine::InputSystem& AddGameSystems(engine::World& world,
                                    std::unique_ptr<engine::InputSource> source);

// The desktop services writing to `dataFolder`, each event they are given also reported in the
// frame's event stream. With `settled`, the analytics backend's dependency check returns only once
// it has answered (on its own thread, as ever), so that a headless run plays out the same on every
// machine. `viewer` watches the simulated network's ads: the player in the window, a simulated
// viewer headless.
engine::sdk::Services GameServices(const std::filesystem::path& dataFolder, bool settled,
                                   engine::sdk::AdViewer viewer);

// The device behind the bridge: the desktop one (controller rumble, toasts on screen, desktop
// entries) for a window, the null twin for a headless run; either way reporting vibrations and
// toasts in the frame's event stream.
std::shared_ptr<engine::bridge::Device> GameDevice(bool window);

// The audio backend: the sound card through SDL2_mixer when `soundCard`, else the silent null twin.
// No audio device is one warning, and the game goes on silent.
std::unique_ptr<engine::audio::AudioBackend> GameAudio(bool soundCard);

}  // namespace noughts
