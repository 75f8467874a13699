// The core's speed targets: a frame of 1,000 objects with three behaviours each (<= 50 us), loading
// a 1,000-object scene file (<= 5 ms), instantiating a 100-object template (<= 200 us), and the
// cost of a Ref dereference and a find by name.
#include <filesystem>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>

#include "platform/core/reflection.h"
#include "platform/core/resources.h"
#include "platform/core/template.h"
#include "platform/core/world.h"

namespace engine {
namespace {

// Times the object system at five points: a frame, a scene load, a template copy, a Ref
// dereference and a find by name. Each benchmark builds its own World and keeps set-up outside its
// loop or inside PauseTiming. The load and template runs call Register first, so that the type
// named in the JSON is known, then let ResourceFolder write files made by SceneText and point
// Resources at them.
struct Spin : Behaviour {
    float speed = 1;
    float angle = 0;
    void Update() override { angle += speed * Time::deltaTime(); }
};
// Update adds 1 while target is set and LateUpdate halves the sum, so distance settles towards 1
// (0.5, 0.75, 0.875) however many frames a run takes.
struct Follow : Behaviour {
    Ref<SceneObject> target;
    float distance = 0;
    void Update() override { distance += target ? 1.0f : 0.0f; }
    void LateUpdate() override { distance *= 0.5f; }
};
struct Counter : Behaviour {
    int count = 0;
    void FixedUpdate() override { ++count; }
    void Update() override { ++count; }
};
// A data holder with no per-frame hooks, as most scene components are.
struct Marker : Behaviour {
    int index = 0;
    std::string label;
    Vec3 offset{0, 0, 0};
    Ref<SceneObject> next;
};

// Runs at the start of three benchmarks in one process, so registering a name again must stay
// harmless. Counter is left out: it is added only from code and no scene text names it.
void Register() {
    TypeRegistry::Register<Spin>("Spin").Field("speed", &Spin::speed);
    TypeRegistry::Register<Follow>("Follow").Field("target", &Follow::target);
    TypeRegistry::Register<Marker>("Marker")
        .Field("index", &Marker::index)
        .Field("label", &Marker::label)
        .Field("offset", &Marker::offset)
        .Field("next", &Marker::next);
}

void BM_FrameOf1000ObjectsWith3Behaviours(benchmark::State& state) {
    Register();
    World world;
    for (int i = 0; i < 1000; ++i) {
        SceneObject& object = world.CreateObject("Object" + std::to_string(i));
        object.AddComponent<Spin>();
        object.AddComponent<Follow>().target = Ref<SceneObject>(object);
        object.AddComponent<Counter>();
    }
    // Two untimed frames let the new components finish their first-frame work, leaving the loop to
    // time repeated frames.
    world.RunFrames(2);
    for (auto _ : state) {
        world.RunFrame();
    }
}
BENCHMARK(BM_FrameOf1000ObjectsWith3Behaviours)->Unit(benchmark::kMicrosecond);

// 100 groups: a root and nine children, each with a Marker that references its neighbour.
std::string SceneText(int groups, int children) {
    std::string text = "{\"objects\": [\n";
    for (int g = 0; g < groups; ++g) {
        const std::string root = "Group" + std::to_string(g);
        // The bound is inclusive because c == 0 is the root: (100, 9) gives 100 * 10 = 1000
        // objects and (1, 99) gives 100.
        for (int c = 0; c <= children; ++c) {
            const std::string name = c == 0 ? root : "Cell" + std::to_string(c);
            // Links form a ring: in group 3 with nine children the root points to Group3/Cell1 and
            // Cell9 back to Group3. The path needs the root, as Cell names repeat in every group.
            const std::string next = c < children ? root + "/Cell" + std::to_string(c + 1) : root;
            // g + c is 0 just for the very first object, so no comma opens the JSON array.
            if (g + c > 0) {
                text += ",\n";
            }
            text += "{\"name\": \"" + name + "\"" +
                    (c == 0 ? "" : ", \"parent\": \"" + root + "\"") +
                    ", \"transform\": {\"position\": [" + std::to_string(c) + ", 0, " +
                    std::to_string(g) +
                    "]}, \"components\": [{\"type\": \"Marker\", \"fields\": {\"index\": " +
                    std::to_string(c) + ", \"label\": \"" + name +
                    "\", \"offset\": [0, 1, 0], \"next\": \"" + next + "\"}}]}";
        }
    }
    return text + "\n]}\n";
}

// Both users declare it before their World, so the World is destroyed first and the files outlast
// it.
struct ResourceFolder {
    std::filesystem::path root = std::filesystem::temp_directory_path() / "bench-core-resources";
    ResourceFolder() {
        std::filesystem::create_directories(root / "scenes");
        std::filesystem::create_directories(root / "Levels");
        std::ofstream(root / "scenes" / "Big.json") << SceneText(100, 9);
        std::ofstream(root / "scenes" / "Empty.json") << R"({"objects": [{"name": "Empty"}]})";
        std::ofstream(root / "Levels" / "Hundred.json") << SceneText(1, 99);
        Resources::SetRoot(root.string());
    }
    ~ResourceFolder() { std::filesystem::remove_all(root); }
};

void BM_Load1000ObjectSceneFile(benchmark::State& state) {
    Register();
    ResourceFolder folder;
    World world;
    for (auto _ : state) {
        state.PauseTiming();
        world.LoadSceneAsync("Empty");  // clears the previous copy outside the timing
        world.RunFrame();
        world.LoadSceneAsync("Big");
        state.ResumeTiming();
        // The load completes at the end of this frame: read, parse, build, Awake/OnEnable.
        world.RunFrame();
    }
    state.counters["objects"] = static_cast<double>(world.objects().size());
}
BENCHMARK(BM_Load1000ObjectSceneFile)->Unit(benchmark::kMillisecond);

void BM_Instantiate100ObjectTemplate(benchmark::State& state) {
    Register();
    ResourceFolder folder;
    World world;
    const Result<const Template*> level = Resources::LoadTemplate("Levels/Hundred");
    if (!level) {
        state.SkipWithError("template did not load");
        return;
    }
    for (auto _ : state) {
        // The first * opens the Result, checked above, and the second follows the pointer to the
        // Template.
        SceneObject& copy = world.Instantiate(**level);
        benchmark::DoNotOptimize(&copy);
        state.PauseTiming();
        // Each copy is removed and a frame run while paused, so the world does not gain 100
        // objects per iteration.
        world.Destroy(copy);
        world.RunFrame();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Instantiate100ObjectTemplate)->Unit(benchmark::kMicrosecond);

void BM_RefDereference(benchmark::State& state) {
    World world;
    SceneObject& object = world.CreateObject("Target");
    Ref<SceneObject> ref(object);
    for (auto _ : state) {
        benchmark::DoNotOptimize(ref.get());
    }
}
BENCHMARK(BM_RefDereference);

void BM_FindByNameAmong1000(benchmark::State& state) {
    World world;
    for (int i = 0; i < 1000; ++i) {
        world.CreateObject("Object" + std::to_string(i));
    }
    for (auto _ : state) {
        // Object999 is created last, which makes it the worst case for a search in creation order.
        benchmark::DoNotOptimize(world.Find("Object999"));
    }
}
BENCHMARK(BM_FindByNameAmong1000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace engine
