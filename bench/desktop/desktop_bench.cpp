// What a player's machine has to do: the game program in its window on Mesa's software
// rasterizer (a private Xvfb), for an idle board and for a held drag with the dotted preview, at
// the default window and at the reference size; and the resident memory of the window game after
// a minute of play.
//
// Frames are timed from outside, as the difference between a short and a long run of the same
// script, so that start-up and the level's build cancel out. A script runs on the fixed clock and
// so as fast as the machine draws: frames per second is what the machine can hold.

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include "platform/base/error.h"

#include "tests/support/display/virtual_display.h"
#include "tests/support/program.h"

namespace {

namespace fs = std::filesystem;

// A display big enough for a reference-size window, and a scratch folder, for the whole program.
struct Machine {
    Machine() {
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        display = engine::testing::VirtualDisplay::Start(why, "1280x2048x24");
        scratch = fs::temp_directory_path() / ("noughts-bench-" + std::to_string(::getpid()));
        fs::create_directories(scratch);
    }
    ~Machine() { fs::remove_all(scratch); }

    fs::path Write(const std::string& name, const std::string& text) const {
        const fs::path path = scratch / name;
        std::ofstream(path) << text;
        return path;
    }

    std::unique_ptr<engine::testing::VirtualDisplay> display;
    std::string why;
    fs::path scratch;
};

Machine& TheMachine() {
    static Machine machine;
    return machine;
}

// Seconds of one run of the game in its window.
engine::Result<double> TimedRun(const std::vector<std::string>& args) {
    Machine& machine = TheMachine();
    const fs::path data = machine.scratch / "data";
    fs::remove_all(data);
    fs::create_directories(data);
    std::vector<std::string> all{"--data-dir", data.string()};
    all.insert(all.end(), args.begin(), args.end());
    const auto start = std::chrono::steady_clock::now();
    const auto result = testing_support::RunProgram(NOUGHTS_PROGRAM, all, machine.scratch);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (result.status != 0) {
        return engine::Failure{"the game failed: " + result.err};
    }
    return seconds;
}

// The first ball of level 1 as the screen shows it: where "shoot" presses on it.
engine::Result<std::string> BallOfLevelOne() {
    Machine& machine = TheMachine();
    const fs::path data = machine.scratch / "data";
    fs::create_directories(data);
    const auto result = testing_support::RunProgram(
        NOUGHTS_PROGRAM,
        {"--headless", "--data-dir", data.string(), "--level", "1", "--events", "--script",
         machine.Write("aim.txt", "shoot 4\n").string()},
        machine.scratch);
    const std::size_t press = result.out.find("\"event\":\"press\"");
    if (result.status != 0 || press == std::string::npos) {
        return engine::Failure{"no press in the aiming run: " + result.err};
    }
    const std::size_t x = result.out.find("\"x\":", press) + 4;
    const std::size_t y = result.out.find("\"y\":", press) + 4;
    return std::to_string(std::stoi(result.out.substr(x))) + " " +
           std::to_string(std::stoi(result.out.substr(y)));
}

// Arguments: window width, height, and 1 for a drag held with the preview (0: the idle board).
void BM_GameWindowFrames(benchmark::State& state) {
    Machine& machine = TheMachine();
    if (!machine.display) {
        state.SkipWithError(("no virtual display: " + machine.why).c_str());
        return;
    }
    std::string script = "wait 100000\n";
    if (state.range(2) != 0) {
        const engine::Result<std::string> found = BallOfLevelOne();
        if (!found) {
            state.SkipWithError(found.error().c_str());
            return;
        }
        const std::string& ball = *found;
        const std::size_t space = ball.find(' ');
        const int x = std::stoi(ball.substr(0, space));
        const int y = std::stoi(ball.substr(space + 1));
        // Pulled 300 pixels up the screen and held: the preview is drawn every frame.
        script = "wait 20\npress " + ball + "\nmove " + std::to_string(x) + " " +
                 std::to_string(y + 300) + "\nwait 100000\n";
    }
    const fs::path file = machine.Write("frames.txt", script);
    const std::string size = std::to_string(state.range(0)) + "x" + std::to_string(state.range(1));
    const auto args = [&](long frames) {
        return std::vector<std::string>{"--level",       "1",  "--script", file.string(),
                                        "--window-size", size, "--frames", std::to_string(frames)};
    };
    constexpr long kShort = 60, kLong = 660;
    double fps = 0;
    for (auto _ : state) {
        const engine::Result<double> shortRun = TimedRun(args(kShort));
        const engine::Result<double> longRun = shortRun ? TimedRun(args(kLong)) : shortRun;
        if (!longRun) {
            state.SkipWithError(longRun.error().c_str());
            return;
        }
        state.SetIterationTime((*longRun - *shortRun) / double(kLong - kShort));
        fps = double(kLong - kShort) / (*longRun - *shortRun);
    }
    state.counters["fps"] = fps;
}
BENCHMARK(BM_GameWindowFrames)
    ->ArgNames({"width", "height", "drag"})
    ->Args({540, 960, 0})
    ->Args({540, 960, 1})
    ->Args({1080, 1920, 0})
    ->Args({1080, 1920, 1})
    ->Iterations(1)
    ->Repetitions(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

long ResidentKilobytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

// A minute of play (3600 frames of the fixed clock: three won matches across the variants and the
// start of a fourth) in the default window; memory read from the outside every 50 ms.
void BM_GameWindowMemory(benchmark::State& state) {
    Machine& machine = TheMachine();
    if (!machine.display) {
        state.SkipWithError(("no virtual display: " + machine.why).c_str());
        return;
    }
    for (auto _ : state) {
        const fs::path data = machine.scratch / "data";
        fs::remove_all(data);
        fs::create_directories(data);
        auto game = testing_support::StartProgram(
            NOUGHTS_PROGRAM,
            {"--data-dir", data.string(), "--level", "1", "--frames", "3600", "--script",
             NOUGHTS_SOURCE_DIR "/bench/desktop/play-60s.txt"},
            machine.scratch);
        long last = -1, peak = -1;
        for (long now = 0; (now = ResidentKilobytes(game.pid)) > 0;) {
            last = now;
            peak = std::max(peak, now);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        const auto result = game.Wait(120.0);
        if (result.status != 0) {
            state.SkipWithError(("the game failed: " + result.err).c_str());
            return;
        }
        state.counters["rss_end_MB"] = double(last) / 1024.0;
        state.counters["rss_peak_MB"] = double(peak) / 1024.0;
    }
}
BENCHMARK(BM_GameWindowMemory)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
