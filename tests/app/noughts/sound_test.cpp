// The game's sound and device reports, through the program: under SDL's disk audio driver a shot
// is heard when the ball leaves the hand and when it marks its cell, and the player's switches
// silence it; a headless run reports its vibrations; no audio device is one warning.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "tests/support/program.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRate = 44100;
constexpr int kWindow = 441;  // 10 ms

class NoughtsSound : public ::testing::Test {
protected:
    void SetUp() override {
        scratch_ = testing_support::TestFolderPath(
            "noughts-sound", ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(scratch_);
        fs::create_directories(scratch_ / "data");
        std::ofstream(scratch_ / "shot.txt") << "shoot 0\nwait 60\n";
    }
    void TearDown() override { fs::remove_all(scratch_); }

    void Switches(const std::string& json) {
        std::ofstream(scratch_ / "data" / "settings.json") << json;
    }

    // One throw at the top left cell of level 3, with its events.
    testing_support::ProgramResult Shot(const std::string& environment, bool audio) {
        std::vector<std::string> args = {
            "--headless", "--data-dir", (scratch_ / "data").string(),     "--level",
            "3",          "--script",   (scratch_ / "shot.txt").string(), "--events"};
        if (audio)
            args.push_back("--audio");
        return testing_support::RunProgram(NOUGHTS_PROGRAM, args, scratch_, environment);
    }

    std::string DiskDriver() const {
        return "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" +
               testing_support::Quote((scratch_ / "out.raw").string()) + " ";
    }

    // RMS of both channels per 10 ms of the disk driver's file (1 is full scale).
    std::vector<double> Loudness() const {
        const std::string raw = testing_support::ReadFile(scratch_ / "out.raw");
        std::vector<double> levels;
        const auto* pcm = reinterpret_cast<const std::int16_t*>(raw.data());
        const std::size_t samples = raw.size() / 2;
        for (std::size_t start = 0; start + 2 * kWindow <= samples; start += 2 * kWindow) {
            double sum = 0;
            for (std::size_t i = start; i < start + 2 * kWindow; ++i)
                sum += static_cast<double>(pcm[i]) * pcm[i];
            levels.push_back(std::sqrt(sum / (2 * kWindow)) / 32768.0);
        }
        return levels;
    }

    static std::vector<double> TimesOf(const std::string& stream, const std::string& name) {
        std::vector<double> times;
        std::istringstream lines(stream);
        for (std::string line; std::getline(lines, line);) {
            const auto event = nlohmann::json::parse(line);
            if (event["event"] == name)
                times.push_back(event["time"].get<double>());
        }
        return times;
    }

    fs::path scratch_;
};

// Louder than any note of the music, quieter than the start of any effect.
constexpr double kLoud = 0.17;

TEST_F(NoughtsSound, DiskDriverHearsTheThrowAndTheHitWhenTheyHappen) {
    const auto result = Shot(DiskDriver(), true);
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<double> launches = TimesOf(result.out, "launch");
    const std::vector<double> marks = TimesOf(result.out, "cell_marked");
    ASSERT_EQ(launches.size(), 1u) << result.out;
    ASSERT_EQ(marks.size(), 1u) << result.out;
    const std::vector<double> levels = Loudness();
    const auto loudest = [&levels](double from, double to) {
        double top = 0;
        const auto last = std::min(levels.size(), static_cast<std::size_t>(to * 100));
        for (auto i = static_cast<std::size_t>(from * 100); i < last; ++i)
            top = std::max(top, levels[i]);
        return top;
    };
    // Before the throw only the music plays; each effect starts within 80 ms of its event.
    EXPECT_LT(loudest(0.0, launches[0] - 0.05), kLoud);
    EXPECT_GT(loudest(launches[0], launches[0] + 0.08), kLoud) << "the throw";
    EXPECT_GT(loudest(marks[0], marks[0] + 0.08), kLoud) << "the hit";
    EXPECT_GT(loudest(0.6, launches[0] - 0.05), 0.01) << "the music";
}

TEST_F(NoughtsSound, SwitchesOffAreSilence) {
    Switches(R"({"Sfx": 0, "Music": 0})");
    const auto result = Shot(DiskDriver(), true);
    ASSERT_EQ(result.status, 0) << result.err;
    ASSERT_EQ(TimesOf(result.out, "cell_marked").size(), 1u);
    const std::string raw = testing_support::ReadFile(scratch_ / "out.raw");
    ASSERT_GT(raw.size(), 4u * kRate) << "a second of output at least";
    EXPECT_EQ(raw.find_first_not_of('\0'), std::string::npos);
}

TEST_F(NoughtsSound, NoAudioDeviceIsOneWarningAndTheRunGoesOn) {
    const auto result = Shot("SDL_AUDIODRIVER=dummy ", true);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.err.find(
                  "[warning] no audio device (SDL's dummy audio driver); the game goes on silent"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(TimesOf(result.out, "cell_marked").size(), 1u);
}

TEST_F(NoughtsSound, HeadlessRunReportsTheVibrationOfAHitUnlessItIsSwitchedOff) {
    auto result = Shot("", false);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("\"event\":\"vibrate\",\"duration_ms\":20,\"amplitude\":40"),
              std::string::npos)
        << result.out;
    Switches(R"({"Vibration": 0})");
    result = Shot("", false);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out.find("\"event\":\"vibrate\""), std::string::npos);
}

}  // namespace
