#include "platform/audio/sdl_mixer/sdl_mixer_backend.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/support/wav_fixture.h"

namespace engine::audio {
namespace {

TEST(SdlMixerBackend, DummyDriverIsNoDevice) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    const Result<std::unique_ptr<AudioBackend>> backend = OpenSdlMixerBackend();
    EXPECT_FALSE(backend);
    EXPECT_EQ(backend.error(), "no audio device (SDL's dummy audio driver)");
    ::unsetenv("SDL_AUDIODRIVER");
}

// Through SDL's disk driver, which writes what the device would play to a file: a pitched voice
// of a decoded WAV comes out at its pitch.
TEST(SdlMixerBackend, PitchedVoiceReachesTheDeviceAtItsPitch) {
    const auto folder =
        std::filesystem::temp_directory_path() / ("noughts-sdl-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto output = folder / "out.raw";
    testing::WriteSine(folder / "tone.wav", 1.0, 441);
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
    {
        Result<std::unique_ptr<AudioBackend>> opened = OpenSdlMixerBackend();
        ASSERT_TRUE(opened) << opened.error();
        const std::unique_ptr<AudioBackend> backend = *std::move(opened);
        std::ifstream tone(folder / "tone.wav", std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(tone)), {});
        const auto clip = backend->Decode(bytes);
        ASSERT_TRUE(clip) << clip.error();
        EXPECT_NEAR((*clip)->seconds(), 1.0, 1e-3);
        const auto broken = backend->Decode("RIFF....WAVEdata");
        EXPECT_FALSE(broken);
        EXPECT_FALSE(broken.error().empty());
        backend->mixer().Play(*clip, 2.0f, 1.0f, false);
        // The disk driver writes in real time, and later still on a busy machine: wait until it
        // has written 0.7 s (the voice lasts half a second at pitch 2), for at most ten seconds.
        const std::uintmax_t enough = 44100 * 7 / 10 * 2 * sizeof(std::int16_t);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        const auto written = [&output] {
            std::error_code missing;
            const std::uintmax_t size = std::filesystem::file_size(output, missing);
            return missing ? 0 : size;
        };
        while (written() < enough && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    ::unsetenv("SDL_AUDIODRIVER");
    ::unsetenv("SDL_DISKAUDIOFILE");
    std::ifstream in(output, std::ios::binary);
    std::vector<std::int16_t> pcm;
    std::int16_t sample = 0;
    while (in.read(reinterpret_cast<char*>(&sample), sizeof sample))
        pcm.push_back(sample);
    std::filesystem::remove_all(folder);
    // Rising zero crossings of the left channel while it sounds.
    std::size_t first = 0;
    while (first < pcm.size() / 2 && std::abs(pcm[2 * first]) < 1000)
        ++first;
    ASSERT_LT(first + 22050, pcm.size() / 2) << "the output holds no sound";
    int crossings = 0;
    for (std::size_t i = first + 1; i < first + 22050; ++i)
        crossings += pcm[2 * (i - 1)] < 0 && pcm[2 * i] >= 0;
    EXPECT_NEAR(crossings * 2, 882, 10) << "441 Hz an octave up, over half a second";
}

}  // namespace
}  // namespace engine::audio
