/*
 * Feeds hand-made SDL events to SdlInputFeeder and checks what the engine's Input reports. The
 * helpers build the events, feed turns each into input state and answers whether it was used,
 * ignored or must be given again, and nextFrame starts a new frame on both sides. Input is shared
 * by all tests, so the fixture resets it before and after each one. No window is opened here.
 */
#include <gtest/gtest.h>

#include "engine/desktop/sdl_input.h"

using namespace eng;

namespace {

SDL_Event button(Uint32 type, int x, int y, Uint8 which = SDL_BUTTON_LEFT) {
    // The braces zero the event, so fields not set below have a known value.
    SDL_Event e{};
    e.type = type;
    e.button.button = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}
SDL_Event motion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}
SDL_Event key(Uint32 type, SDL_Keycode k, bool repeat = false, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = k;
    // The modifiers travel with the event itself; no separate Shift key event is needed.
    e.key.keysym.mod = mod;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

class SdlInputTest : public ::testing::Test {
protected:
    void SetUp() override { Input::reset(); }
    void TearDown() override { Input::reset(); }
    // Both have to begin the frame: Input drops the presses and releases of the last one, and the
    // feeder accepts a release it had deferred.
    void nextFrame() {
        Input::beginFrame();
        feeder.beginFrame();
    }
    SdlInputFeeder feeder;
};

}  // namespace

TEST(SdlKeys, GameKeysAndTheirAliases) {
    // Key::None stands for keys without a mapping. 5 is one of them, although 1, 2 and the
    // keypad's 4 are mapped.
    const std::pair<SDL_Keycode, Key> table[] = {
        {SDLK_ESCAPE, Key::Escape},   {SDLK_AC_BACK, Key::Escape},
        {SDLK_MENU, Key::Menu},       {SDLK_APPLICATION, Key::Menu},
        {SDLK_F10, Key::Menu},        {SDLK_RETURN, Key::Return},
        {SDLK_KP_ENTER, Key::Return}, {SDLK_BACKSPACE, Key::Backspace},
        {SDLK_DELETE, Key::Delete},   {SDLK_LEFT, Key::Left},
        {SDLK_DOWN, Key::Down},       {SDLK_a, Key::None},
        {SDLK_F1, Key::None},         {SDLK_TAB, Key::Tab},
        {SDLK_1, Key::Digit1},        {SDLK_KP_4, Key::Digit4},
        {SDLK_5, Key::None},          {SDLK_F11, Key::F11},
    };
    for (auto [sdl, k] : table) EXPECT_EQ(keyFromSdl(sdl), k) << SDL_GetKeyName(sdl);
    // Shift turns Tab backwards; other keys do not change with it.
    EXPECT_EQ(keyFromSdl(SDLK_TAB, KMOD_LSHIFT), Key::BackTab);
    EXPECT_EQ(keyFromSdl(SDLK_2, KMOD_RSHIFT), Key::Digit2);
}

TEST_F(SdlInputTest, ShiftTabComesUpEvenWhenShiftWasLetGoFirst) {
    feeder.feed(key(SDL_KEYDOWN, SDLK_TAB, false, KMOD_LSHIFT));
    EXPECT_TRUE(Input::keyDown(Key::BackTab));
    nextFrame();
    // Mapped by its own modifiers this release would be Tab, and BackTab would stay held. The
    // feeder has to release the key it reported as pressed.
    feeder.feed(key(SDL_KEYUP, SDLK_TAB));  // Shift already up
    EXPECT_FALSE(Input::key(Key::BackTab));
    EXPECT_TRUE(Input::keyUp(Key::BackTab));
    EXPECT_FALSE(Input::keyUp(Key::Tab)) << "Tab never went down";
}

TEST_F(SdlInputTest, LeftButtonIsTheFirstFingerInPhysicalPixels) {
    feeder.setPixelScale({2, 2});  // a high-density window: 1 point = 2 pixels
    EXPECT_EQ(feeder.feed(button(SDL_MOUSEBUTTONDOWN, 10, 20, SDL_BUTTON_RIGHT)), SdlInputFeeder::Result::Ignored);
    EXPECT_FALSE(Input::mouseButtonDown(0));
    EXPECT_EQ(feeder.feed(button(SDL_MOUSEBUTTONDOWN, 10, 20)), SdlInputFeeder::Result::Used);
    EXPECT_TRUE(Input::mouseButtonDown(0));
    // (10, 20) in points times the scale (2, 2) gives (20, 40) in pixels.
    EXPECT_EQ(Input::mousePosition(), (Vec2{20, 40}));
    EXPECT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Began);
}

TEST_F(SdlInputTest, QuickClickIsSplitOverTwoFrames) {
    EXPECT_EQ(feeder.feed(button(SDL_MOUSEBUTTONDOWN, 5, 5)), SdlInputFeeder::Result::Used);
    // Defer leaves the input untouched: the button still counts as held, and the caller must feed
    // the same event again in the next frame. Otherwise press and release would fall into one
    // frame, and the button would never be seen held.
    EXPECT_EQ(feeder.feed(button(SDL_MOUSEBUTTONUP, 5, 5)), SdlInputFeeder::Result::Defer);
    EXPECT_TRUE(Input::mouseButton(0));
    EXPECT_FALSE(Input::mouseButtonUp(0));
    nextFrame();
    EXPECT_EQ(feeder.feed(button(SDL_MOUSEBUTTONUP, 5, 5)), SdlInputFeeder::Result::Used);
    EXPECT_TRUE(Input::mouseButtonUp(0));
    EXPECT_FALSE(Input::mouseButton(0));
}

TEST_F(SdlInputTest, MotionsMergeIntoTheLastOne) {
    // The second argument says that another motion follows. Such an event is left out, so three
    // motions give one move, at the last position.
    feeder.feed(motion(1, 1), true);
    feeder.feed(motion(2, 2), true);
    feeder.feed(motion(3, 4), false);
    ASSERT_EQ(Input::frameEvents().size(), 1u);
    EXPECT_EQ(Input::frameEvents()[0].type, InputEvent::Type::PointerMove);
    EXPECT_EQ(Input::mousePosition(), (Vec2{3, 4}));
}

TEST_F(SdlInputTest, KeyRepeatOnlyForEditingKeysAndTextIsTyped) {
    feeder.feed(key(SDL_KEYDOWN, SDLK_ESCAPE));
    EXPECT_TRUE(Input::keyDown(Key::Escape));
    nextFrame();
    EXPECT_EQ(feeder.feed(key(SDL_KEYDOWN, SDLK_ESCAPE, true)), SdlInputFeeder::Result::Ignored);
    EXPECT_FALSE(Input::keyDown(Key::Escape));  // holding back is one back, not many
    // A repeat of an editing key counts as a new press, so holding Backspace goes on deleting.
    EXPECT_EQ(feeder.feed(key(SDL_KEYDOWN, SDLK_BACKSPACE, true)), SdlInputFeeder::Result::Used);
    EXPECT_TRUE(Input::keyDown(Key::Backspace));
    // The ignored repeat did not end the hold, so the release is still reported.
    feeder.feed(key(SDL_KEYUP, SDLK_ESCAPE));
    EXPECT_TRUE(Input::keyUp(Key::Escape));

    SDL_Event t{};
    t.type = SDL_TEXTINPUT;
    // The first letter takes more than one byte in UTF-8, so this also checks that such text
    // arrives whole.
    SDL_strlcpy(t.text.text, "Åse", sizeof t.text.text);
    feeder.feed(t);
    EXPECT_EQ(Input::inputString(), "Åse");
}
