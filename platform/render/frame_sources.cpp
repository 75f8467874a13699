#include "platform/render/frame_sources.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/statics.h"

namespace engine {

namespace {
struct Entry {
    int order;
    int id;
    std::shared_ptr<FrameSources::Source> source;
};

std::vector<Entry>& Entries() {
    static std::vector<Entry> entries;
    return entries;
}

int nextId = 1;

// A test that forgets to remove its source does not leak it into the next; the ids go on counting
// so that a stale id held across the reset removes nothing new.
StaticReset resetSources([] { Entries().clear(); });
}  // namespace

int FrameSources::Add(int order, Source source) {
    std::vector<Entry>& entries = Entries();
    const int id = nextId++;
    const auto at = std::upper_bound(entries.begin(), entries.end(), order,
                                     [](int o, const Entry& e) { return o < e.order; });
    entries.insert(at, Entry{order, id, std::make_shared<Source>(std::move(source))});
    return id;
}

void FrameSources::Remove(int id) {
    std::erase_if(Entries(), [id](const Entry& e) { return e.id == id; });
}

void FrameSources::Contribute(RenderFrame& frame) {
    // A source may add or remove sources while it runs; those changes count from the next frame.
    static std::vector<std::shared_ptr<Source>> running;
    running.clear();
    for (const Entry& entry : Entries()) {
        running.push_back(entry.source);
    }
    for (std::size_t i = 0; i < running.size(); ++i) {
        (*running[i])(frame);
    }
    running.clear();
}

}  // namespace engine
