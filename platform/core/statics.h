// One registry of resets for process-wide statics, so that each test can start from a clean
// process.
#pragma once

#include <functional>

namespace engine {

class Statics {
public:
    // `reset` puts one static back to its start-of-process state. Safe to call during static
    // initialisation.
    static void Register(std::function<void()> reset);
    // Runs every registered reset, in registration order.
    static void ResetAll();
};

// A namespace-scope registrar: `static engine::StaticReset resetFoo([] { Foo::count = 0; });`
// (templates register on first use instead, since their statics exist per instantiation).
struct StaticReset {
    explicit StaticReset(std::function<void()> reset) { Statics::Register(std::move(reset)); }
};

}  // namespace engine
