// Feeds arbitrary text to the scene and template reader, as a damaged or hand-edited file would.
// Besides not crashing: a failure always comes with a message naming the source, and whatever reads
// successfully builds into a world, runs a frame and is destroyed again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/reflection.h"
#include "platform/core/template.h"
#include "platform/core/world.h"

namespace {

enum class Mark { Empty = 0, Nought = -1, Cross = 1 };

// A component whose Update reads its reference, so the frame run after building also uses what the
// file's glow was turned into.
struct Cell : engine::Behaviour {
    int index = 0;
    Mark mark = Mark::Empty;
    engine::Ref<engine::SceneObject> glow;
    void Update() override { index += glow ? 1 : 0; }
};

// Mixes scalars, text, vectors, a rotation, a colour, references and lists, so that input can
// reach the reader's handling of these different field types.
struct Board : engine::Behaviour {
    bool flag = false;
    float speed = 0;
    std::string title;
    engine::Vec2 size{0, 0};
    engine::Vec3 offset{0, 0, 0};
    engine::Quat turn{1, 0, 0, 0};
    engine::Color tint;
    engine::Ref<engine::Transform> anchor;
    engine::Ref<Cell> first;
    std::vector<engine::Ref<Cell>> cells;
    std::vector<Mark> marks;
};

// Binds the names a file may use to the types and members above. It returns a bool only so that a
// static variable can be initialised from it.
bool Register() {
    using engine::TypeRegistry;
    TypeRegistry::RegisterEnum<Mark>(
        "Mark", {{"Empty", Mark::Empty}, {"Nought", Mark::Nought}, {"Cross", Mark::Cross}});
    TypeRegistry::Register<Cell>("Cell")
        .Field("index", &Cell::index)
        .Field("mark", &Cell::mark)
        .Field("glow", &Cell::glow);
    TypeRegistry::Register<Board>("Board")
        .Field("flag", &Board::flag)
        .Field("speed", &Board::speed)
        .Field("title", &Board::title)
        .Field("size", &Board::size)
        .Field("offset", &Board::offset)
        .Field("turn", &Board::turn)
        .Field("tint", &Board::tint)
        .Field("anchor", &Board::anchor)
        .Field("first", &Board::first)
        .Field("cells", &Board::cells)
        .Field("marks", &Board::marks);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The fuzzer calls this function many times in one process; the static makes registration
    // happen on the first call only.
    static const bool registered = Register();
    (void)registered;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto parsed = engine::Template::Parse(text, "fuzz.json");
    if (!parsed) {
        // A result of 0 from rfind with position 0 means the message starts with the source name;
        // otherwise it gives npos.
        if (parsed.error().rfind("fuzz.json: ", 0) != 0) {
            std::abort();
        }
        return 0;
    }
    engine::World world;
    engine::SceneObject& copy = world.Instantiate(**parsed);
    world.RunFrame();
    // Only the root copy is destroyed here, so the emptiness check below also demands that its
    // children are gone. The extra frame comes first, leaving room for removal that finishes
    // during a frame.
    world.Destroy(copy);
    world.RunFrame();
    if (!world.objects().empty()) {
        std::abort();
    }
    return 0;
}
