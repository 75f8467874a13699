#pragma once

#include <functional>

#include "platform/render/render_frame.h"

namespace engine {

// How modules that render does not know (widget canvases, a frame-rate label) put items into every
// frame: a source is called after the scene's cameras, shapes and lines are in, in ascending order
// (then in the order added), and appends what it draws — usually overlay items.
class FrameSources {
public:
    using Source = std::function<void(RenderFrame& frame)>;

    // Returns an id for Remove; ids are never reused.
    static int Add(int order, Source source);
    // Removing an id that is not there (already removed, or cleared by Statics) does nothing.
    static void Remove(int id);
    static void Contribute(RenderFrame& frame);
};

}  // namespace engine
