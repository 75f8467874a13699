/*
 * Checks how SDL window, mouse and key events become engine InputEvents. The conversion helpers
 * are called directly; the fixture tests push made-up events into SDL's queue and drain them with
 * a single Poll of an SdlInputSource. The fixture's window id goes into both the source and the
 * pushed window, mouse and key events, and the queue is emptied before each test, so exact event
 * counts can be asserted. Those counts include a leading screen-size event.
 */
#include "platform/input/sdl/sdl_input_source.h"

#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/input/sdl/sdl_convert.h"

namespace engine {
namespace {

using Kind = InputEvent::Kind;

// The centre of a window point is what gets converted: add half a point, scale, then flip y. At
// scale 2, (0, 0) gives x = 0.5 * 2 = 1 and y = 1920 - 0.5 * 2 = 1919.
TEST(SdlConvert, WindowPointsBecomePixelsWithYUp) {
    // A 540 x 960 window drawn at twice the pixels (a high-density display).
    EXPECT_EQ(sdl::PixelFromWindow(0, 0, 540, 960, 1080, 1920), Vec2(1, 1919));
    EXPECT_EQ(sdl::PixelFromWindow(539, 959, 540, 960, 1080, 1920), Vec2(1079, 1));
    EXPECT_EQ(sdl::PixelFromWindow(10, 950, 540, 960, 540, 960), Vec2(10.5f, 9.5f));
    EXPECT_EQ(sdl::KeyFromSdl(SDLK_AC_BACK), Key::Escape);
    EXPECT_EQ(sdl::KeyFromSdl(SDLK_r), Key::R);
    EXPECT_EQ(sdl::KeyFromSdl(SDLK_7), Key::Alpha7);
    // A key with no engine counterpart yields nullopt, not some default key.
    EXPECT_EQ(sdl::KeyFromSdl(SDLK_CAPSLOCK), std::nullopt);
}

// The source on SDL's dummy video driver, with events pushed as a window system would.
class SdlSource : public testing::Test {
protected:
    void SetUp() override {
        // SDL picks its video driver during initialisation, so the hint has to come first.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
        window_ = SDL_CreateWindow("test", 0, 0, 540, 960, 0);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        // Creating the window queues events of its own. Pumping first brings pending ones into the
        // queue, so that the flush removes them too and they can't upset the counts.
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        id_ = SDL_GetWindowID(window_);
    }
    void TearDown() override {
        // TearDown also runs after a failed assertion in SetUp, when there may be no window.
        if (window_ != nullptr) {
            SDL_DestroyWindow(window_);
        }
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
    void PushButton(Uint32 type, Uint8 button, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = id_;
        e.button.button = button;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    }
    void PushKey(Uint32 type, SDL_Keycode key, Uint8 repeat = 0) {
        SDL_Event e{};
        e.type = type;
        e.key.windowID = id_;
        e.key.keysym.sym = key;
        e.key.repeat = repeat;
        SDL_PushEvent(&e);
    }

    SDL_Window* window_ = nullptr;
    Uint32 id_ = 0;
};

// Seven events go in and two are dropped; with the screen size in front, six come out.
TEST_F(SdlSource, ReportsTheScreenTheMouseAsPrimaryPointerAndKeysWithoutRepeats) {
    SdlInputSource source(id_);
    PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 950);
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = id_;
    motion.motion.x = 20;
    motion.motion.y = 900;
    SDL_PushEvent(&motion);
    PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 30, 800);
    PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 30, 800);  // never pressed: dropped
    PushKey(SDL_KEYDOWN, SDLK_ESCAPE);
    PushKey(SDL_KEYDOWN, SDLK_ESCAPE, 1);  // auto-repeat: dropped
    PushKey(SDL_KEYUP, SDLK_ESCAPE);

    std::vector<InputEvent> out;
    source.Poll({1, 0.0}, out);
    ASSERT_EQ(out.size(), 6u);
    EXPECT_EQ(out[0].kind, Kind::ScreenSize);
    EXPECT_EQ(out[0].position, Vec2(540, 960));
    EXPECT_EQ(out[1].kind, Kind::PointerDown);
    EXPECT_EQ(out[1].position, Vec2(10.5f, 9.5f));
    EXPECT_EQ(out[2].kind, Kind::PointerMove);
    EXPECT_EQ(out[3].kind, Kind::PointerUp);
    // The release at (30, 800) maps to x = 30.5 and y = 960 - 800.5 = 159.5.
    EXPECT_EQ(out[3].position, Vec2(30.5f, 159.5f));
    EXPECT_EQ(out[4].kind, Kind::KeyDown);
    EXPECT_EQ(out[4].key, Key::Escape);
    EXPECT_EQ(out[5].kind, Kind::KeyUp);
}

// No release is pushed: the last two of the five events, the cancel and the key-up, come from the
// focus loss alone.
TEST_F(SdlSource, LosingFocusLetsGoOfWhatIsHeldAndOtherEventsArePassedOn) {
    SdlInputSource source(id_);
    std::vector<Uint32> others;
    source.SetOtherEventHandler(
        [&](const void* e) { others.push_back(static_cast<const SDL_Event*>(e)->type); });
    PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 5, 5);
    PushKey(SDL_KEYDOWN, SDLK_r);
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.windowID = id_;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&focus);
    SDL_Event user{};
    user.type = SDL_USEREVENT;
    SDL_PushEvent(&user);

    std::vector<InputEvent> out;
    source.Poll({1, 0.0}, out);
    ASSERT_EQ(out.size(), 5u);
    EXPECT_EQ(out[3].kind, Kind::PointerCancel);
    EXPECT_EQ(out[4].kind, Kind::KeyUp);
    EXPECT_EQ(out[4].key, Key::R);
    // The focus event is both acted on and passed on, while the button and key events stay out of
    // the handler.
    EXPECT_EQ(others, (std::vector<Uint32>{SDL_WINDOWEVENT, SDL_USEREVENT}));
    EXPECT_FALSE(source.quitRequested());
}

TEST_F(SdlSource, AScreenMappingPlacesTheGameScreenInTheWindow) {
    SdlInputSource source(id_);
    // A reference screen shown at half size, 20 pixels in from the window's left edge.
    source.SetScreenMapping([](Vec2 p) { return Vec2((p.x - 20) * 2, (960 - p.y) * 2); },
                            {1080, 1920});
    PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 29, 9);
    std::vector<InputEvent> out;
    source.Poll({1, 0.0}, out);
    // The mapping receives the point's centre with y still pointing down, (29.5, 9.5): (29.5 - 20)
    // * 2 = 19 and (960 - 9.5) * 2 = 1901. The reported screen size is the one given with the
    // mapping, not the window's.
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].position, Vec2(1080, 1920));
    EXPECT_EQ(out[1].position, Vec2(19, 1901));
}

}  // namespace
}  // namespace engine
