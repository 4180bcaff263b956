/*
 * Tests the input state that game code reads: keys, mouse buttons, touches, pointer and tilt.
 * Press and release calls feed events in and change the held state at once, while BeginFrame turns
 * the events since the last frame into the down and up edges of the new one. Touches, pointer and
 * tilt are set directly and can be read without a BeginFrame. Input is static state, so the
 * fixture resets it around each test.
 */
#include "kiln/engine/Input.h"
#include "kiln/base/Exceptions.h"

#include <gtest/gtest.h>

#include <string>

using namespace KilnEngine;

namespace {
class InputTest : public ::testing::Test {
protected:
    void SetUp() override { Input::ResetForTests(); }
    void TearDown() override { Input::ResetForTests(); }

    // What game code sees for a key in the current frame: held, down, up.
    static std::string Seen(KeyCode code) {
        // A dash stands for false, so "HD-" means held and newly pressed, and "--U" means released
        // for this frame. One string shows all three answers when a check fails.
        return std::string(Input::GetKey(code) ? "H" : "-") + (Input::GetKeyDown(code) ? "D" : "-") +
               (Input::GetKeyUp(code) ? "U" : "-");
    }
};
} // namespace

TEST_F(InputTest, KeyCodesNumberedAsTheEngine) {
    // Both ends of runs such as Alpha0 to Alpha9 (48 to 57) and F1 to F12 (282 to 293) are listed,
    // so a value slipped in between would shift the end and fail.
    const std::pair<KeyCode, int> numbering[] = {
        {KeyCode::None, 0},        {KeyCode::Backspace, 8}, {KeyCode::Tab, 9},       {KeyCode::Return, 13},
        {KeyCode::Escape, 27},     {KeyCode::Space, 32},    {KeyCode::Alpha0, 48},   {KeyCode::Alpha9, 57},
        {KeyCode::A, 97},          {KeyCode::Z, 122},       {KeyCode::UpArrow, 273}, {KeyCode::LeftArrow, 276},
        {KeyCode::F1, 282},        {KeyCode::F12, 293},     {KeyCode::Mouse0, 323},  {KeyCode::Mouse2, 325},
    };
    for (auto [code, value] : numbering) EXPECT_EQ(static_cast<int>(code), value) << KeyCodeName(code);
    EXPECT_STREQ(KeyCodeName(KeyCode::Escape), "Escape");
    EXPECT_EQ(ParseKeyCode("Alpha7"), KeyCode::Alpha7);
    EXPECT_EQ(ParseKeyCode("RightArrow"), KeyCode::RightArrow);
    // Names match by exact case, and an unknown name gives an empty optional rather than
    // KeyCode::None.
    EXPECT_FALSE(ParseKeyCode("escape").has_value());
}

TEST_F(InputTest, DownAndUpLastExactlyOneFrame) {
    struct Step {
        const char* feed; // p = press, r = release, before the frame
        const char* seen;
    };
    // The key state carries over from one row to the next, so the rows cannot be reordered.
    // Several events before one frame keep both edges: "pr" on a released key reads "-DU",
    // although the key is already up when the frame begins. "rp" on a held key reads "HDU", and so
    // does "prp" on a released one.
    const Step steps[] = {
        {"", "---"},  {"p", "HD-"}, {"", "H--"},   {"p", "H--"}, // repeat press while held is not a new press
        {"r", "--U"}, {"", "---"},  {"pr", "-DU"}, {"", "---"},
        {"p", "HD-"}, {"rp", "HDU"}, {"r", "--U"}, {"prp", "HDU"}, {"r", "--U"},
    };
    int frame = 0;
    for (const auto& step : steps) {
        // An empty feed sends no event, so that frame just clears the edges of the one before.
        for (const char* c = step.feed; *c; ++c) {
            if (*c == 'p') Input::PressKey(KeyCode::Space);
            if (*c == 'r') Input::ReleaseKey(KeyCode::Space);
        }
        Input::BeginFrame();
        EXPECT_EQ(Seen(KeyCode::Space), step.seen) << "frame " << frame << " feed '" << step.feed << "'";
        // A key that was not fed must stay untouched in every row.
        EXPECT_EQ(Seen(KeyCode::Return), "---");
        ++frame;
    }
}

TEST_F(InputTest, EdgesAppearOnlyAtTheNextFrameStart) {
    Input::BeginFrame();
    // Pressed after BeginFrame, so its down edge belongs to the next frame.
    Input::PressKey(KeyCode::A);
    EXPECT_TRUE(Input::GetKey(KeyCode::A)); // live held state
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::A));
    EXPECT_TRUE(Input::anyKey());
    EXPECT_FALSE(Input::anyKeyDown());
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::A));
    EXPECT_TRUE(Input::anyKeyDown());
}

TEST_F(InputTest, MouseButtonsAreTheMouseKeys) {
    // Button 0 is fed as a mouse button and read as a key as well; button 2 is fed as a key and
    // read as a mouse button. Both routes must share one state.
    Input::PressMouse(0);
    Input::PressKey(KeyCode::Mouse2);
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetKey(KeyCode::Mouse0));
    EXPECT_TRUE(Input::GetMouseButton(2));
    EXPECT_FALSE(Input::GetMouseButton(1));
    Input::ReleaseMouse(0);
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));

    // A bad button number throws even when it is only read, unlike a bad key code, which reads as
    // false.
    for (int bad : {-1, 7, 1000}) {
        EXPECT_THROW(Input::GetMouseButton(bad), System::ArgumentOutOfRangeException) << bad;
        EXPECT_THROW(Input::GetMouseButtonDown(bad), System::ArgumentOutOfRangeException) << bad;
        EXPECT_THROW(Input::PressMouse(bad), System::ArgumentOutOfRangeException) << bad;
    }
}

TEST_F(InputTest, KeysOutsideTheEnumerationReadFalseAndCannotBeFed) {
    // KeyCodeLimit is itself outside the range, so valid codes lie below it.
    for (int value : {-1, 5000, KeyCodeLimit}) {
        auto code = static_cast<KeyCode>(value);
        EXPECT_FALSE(Input::GetKey(code));
        EXPECT_FALSE(Input::GetKeyDown(code));
        EXPECT_THROW(Input::PressKey(code), System::ArgumentOutOfRangeException);
        EXPECT_THROW(Input::ReleaseKey(code), System::ArgumentOutOfRangeException);
    }
}

TEST_F(InputTest, TouchesPointerAndTilt) {
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_THROW(Input::GetTouch(0), System::ArgumentOutOfRangeException);

    // The finger ids 3 and 4 differ from the indexes 0 and 1, so mixing up the two would show.
    Touch a{3, Vector2(10, 20), Vector2(1, 2), TouchPhase::Moved, 1};
    Touch b{4, Vector2(30, 40), Vector2(), TouchPhase::Began, 2};
    Input::SetTouches({a, b});
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 4);
    EXPECT_EQ(Input::GetTouch(1).tapCount, 2);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(10, 20));
    EXPECT_THROW(Input::GetTouch(2), System::ArgumentOutOfRangeException);
    EXPECT_THROW(Input::GetTouch(-1), System::ArgumentOutOfRangeException);

    // Takes effect without a new SetTouches call: just the first touch stays visible, and index 1
    // is now out of range.
    Input::SetMultiTouchEnabled(false);
    EXPECT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 3);
    EXPECT_THROW(Input::GetTouch(1), System::ArgumentOutOfRangeException);

    Input::SetMousePosition(Vector3(5, 6, 0));
    Input::SetAcceleration(Vector3(0, -1, 0));
    EXPECT_EQ(Input::mousePosition(), Vector3(5, 6, 0));
    EXPECT_EQ(Input::acceleration(), Vector3(0, -1, 0));

    // The reset also turns multi-touch on again, so the switch above does not reach other tests.
    Input::ResetForTests();
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_TRUE(Input::multiTouchEnabled());
    EXPECT_EQ(static_cast<int>(TouchPhase::Canceled), 4);
}
