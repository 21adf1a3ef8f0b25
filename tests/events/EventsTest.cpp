/*
 * Feeds hand-made SDL events to the platform layer and checks the window messages that come out.
 * The fixture opens the display, makes one 400 x 300 window and empties the queue, so a test body
 * starts with nothing waiting. A test pushes events stamped with that window's id, then collects
 * the messages with drain(), which takes them without dispatching. A message gets to
 * recordingProc, and so into the shared g_seen, when it is dispatched. Since merging and
 * reordering show only among waiting events, it matters whether a test drains between two pushes
 * or after both.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>

#include <vector>

#include "platform/PL_Device.h"
#include "platform/PL_Events.h"
#include "platform/PL_Gamepad.h"
#include "platform/PL_GamepadAccess.h"
#include "platform/PL_Window.h"
#include "platform/PL_WindowAccess.h"

namespace {

// A window procedure is a plain function without a pointer to the fixture, so its record has to be
// global. SetUp clears it last, so neither an earlier test nor the making of the window leaves
// entries behind.
std::vector<PL_Message> g_seen;
// Notes the message and then passes it on to the default processing, which is what the close test
// depends on. The window field stays null because the procedure is not told which window it
// serves.
PL_Result recordingProc(uint32_t id, PL_WParam wParam, PL_LParam lParam) {
    g_seen.push_back(PL_Message{id, wParam, lParam, nullptr});
    return PL_DefWindowProc(id, wParam, lParam);
}

// A real window on the headless display; SDL events are pushed as the system would send them.
class Events : public testing::Test {
protected:
    // The display comes first, then the watchers, then the window; TearDown undoes them in reverse
    // order. A failed ASSERT here keeps the test body from running.
    void SetUp() override {
        ASSERT_TRUE(PL_OpenDisplay());
        PL_WatchCloseRequests();
        PL_StartGamepads();
        window = PL_CreateWindow("Events", 0, 0, 400, 300, 0, recordingProc);
        ASSERT_NE(window, nullptr);
        id = SDL_GetWindowID(PL_GetSdlWindow(window));
        // Making a window can queue events of its own. They are taken out here because the tests
        // compare exact message counts.
        drain();
        g_seen.clear();
    }
    void TearDown() override {
        PL_DestroyWindow(window);
        PL_StopGamepads();
        PL_StopWatchingCloseRequests();
        PL_CloseDisplay();
    }

    // Peeks until the queue has nothing more to give and returns the messages in the order they
    // came.
    std::vector<PL_Message> drain() {
        std::vector<PL_Message> out;
        PL_Message m;
        while (PL_PeekMessage(m)) out.push_back(m);
        return out;
    }
    // The modifiers travel inside the event itself; pushing it does not change SDL's own keyboard
    // state. SDL copies the event, so a local one will do.
    void pushKey(Uint32 type, SDL_Keycode sym, Uint16 mod) {
        SDL_Event e{};
        e.type = type;
        e.key.windowID = id;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
    }
    // The position is in window pixels and may lie outside the window, as it does during a drag.
    void pushMotion(int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = id;
        e.motion.x = x;
        e.motion.y = y;
        SDL_PushEvent(&e);
    }
    // What data1 and data2 mean depends on the event: for a move they are the new position, and
    // the other events pushed here leave them 0.
    void pushWindowEvent(Uint8 event, int data1 = 0, int data2 = 0) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = id;
        e.window.event = event;
        e.window.data1 = data1;
        e.window.data2 = data2;
        SDL_PushEvent(&e);
    }

    PL_Window* window = nullptr;
    Uint32 id = 0;
};

TEST_F(Events, KeysBecomeVirtualKeysAndAltMakesThemSystemKeys) {
    struct Case {
        Uint32 type;
        SDL_Keycode sym;
        Uint16 mod;
        uint32_t message;  // 0: no message at all
        uint32_t vk;
    } cases[] = {
        {SDL_KEYDOWN, SDLK_a, 0, WM_KEYDOWN, 'A'},
        {SDL_KEYUP, SDLK_a, 0, WM_KEYUP, 'A'},
        {SDL_KEYDOWN, SDLK_7, KMOD_LSHIFT, WM_KEYDOWN, '7'},
        {SDL_KEYDOWN, SDLK_a, KMOD_LALT, WM_SYSKEYDOWN, 'A'},
        {SDL_KEYDOWN, SDLK_F4, KMOD_LALT, WM_SYSKEYDOWN, VK_F1 + 3},
        {SDL_KEYUP, SDLK_F4, KMOD_LALT, WM_SYSKEYUP, VK_F1 + 3},
        {SDL_KEYDOWN, SDLK_LALT, 0, WM_SYSKEYDOWN, VK_MENU},
        // Alt itself stays a system key with Ctrl held, and Ctrl let go under Alt is one too.
        {SDL_KEYDOWN, SDLK_LALT, KMOD_LCTRL | KMOD_LALT, WM_SYSKEYDOWN, VK_MENU},
        {SDL_KEYUP, SDLK_LALT, KMOD_LCTRL, WM_SYSKEYUP, VK_MENU},
        {SDL_KEYUP, SDLK_LCTRL, KMOD_LALT, WM_SYSKEYUP, VK_CONTROL},
        {SDL_KEYDOWN, SDLK_F10, 0, WM_SYSKEYDOWN, VK_F10},
        // Ctrl with Alt is AltGr typing, not a system key.
        {SDL_KEYDOWN, SDLK_q, KMOD_LALT | KMOD_LCTRL, WM_KEYDOWN, 'Q'},
        {SDL_KEYDOWN, SDLK_ESCAPE, 0, WM_KEYDOWN, VK_ESCAPE},
        {SDL_KEYDOWN, SDLK_KP_ENTER, 0, WM_KEYDOWN, VK_RETURN},
        {SDL_KEYDOWN, SDLK_EQUALS, 0, WM_KEYDOWN, VK_OEM_PLUS},
        {SDL_KEYDOWN, SDLK_KP_MINUS, 0, WM_KEYDOWN, VK_SUBTRACT},
        {SDL_KEYDOWN, SDLK_RSHIFT, 0, WM_KEYDOWN, VK_SHIFT},
        {SDL_KEYDOWN, SDLK_APPLICATION, 0, 0, 0},
    };
    // Each case is drained before the next is pushed, so a message can only belong to its own
    // case.
    for (const Case& c : cases) {
        SCOPED_TRACE(SDL_GetKeyName(c.sym));
        pushKey(c.type, c.sym, c.mod);
        std::vector<PL_Message> got = drain();
        if (c.message == 0) {
            EXPECT_TRUE(got.empty());
            continue;
        }
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].id, c.message);
        EXPECT_EQ(got[0].wParam, c.vk);
        EXPECT_EQ(got[0].window, window);
        bool up = c.type == SDL_KEYUP;
        // Bit 31 of lParam is set when the key goes up. The cast keeps the low 32 bits, so the
        // shift leaves that bit alone: 1 for a release, 0 for a press.
        EXPECT_EQ((static_cast<uint32_t>(got[0].lParam) >> 31) != 0, up) << "transition bit";
    }
}

// Four events give three messages: the first two moves become one, while the button press between
// them and the last move keeps that move separate and in its place.
TEST_F(Events, PointerPositionsAreBackBufferPixelsAndWaitingMovesMerge) {
    ASSERT_TRUE(PL_CreateDevice(window, 800, 600, true));
    pushMotion(10, 10);
    pushMotion(200, 150);  // the 400 x 300 window shows the 800 x 600 back buffer at half size
    SDL_Event button{};
    button.type = SDL_MOUSEBUTTONDOWN;
    button.button.windowID = id;
    button.button.button = SDL_BUTTON_LEFT;
    // The last pixel of the window: 399 * 2 = 798 and 299 * 2 = 598, so the far edge of the back
    // buffer, 799 and 599, is not reached by scaling alone.
    button.button.x = 399;
    button.button.y = 299;
    SDL_PushEvent(&button);
    // Scaled by two this would be (-100, 800); each coordinate is held to the back buffer on its
    // own, which gives (0, 599).
    pushMotion(-50, 400);  // outside during a drag: kept on the back buffer
    std::vector<PL_Message> got = drain();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].id, WM_MOUSEMOVE);
    EXPECT_EQ(got[0].lParam, PL_MakePointLParam(400, 300));
    EXPECT_EQ(got[1].id, WM_LBUTTONDOWN);
    // Only the left button's bit is compared, since wParam can carry other key and button bits as
    // well.
    EXPECT_EQ(got[1].wParam & MK_LBUTTON, MK_LBUTTON);
    EXPECT_EQ(got[1].lParam, PL_MakePointLParam(798, 598));
    EXPECT_EQ(got[2].id, WM_MOUSEMOVE);
    EXPECT_EQ(got[2].wParam & MK_LBUTTON, MK_LBUTTON);
    EXPECT_EQ(got[2].lParam, PL_MakePointLParam(0, 599));

    // A wide window shows the picture in the middle with bars left and right.
    SDL_SetWindowSize(PL_GetSdlWindow(window), 800, 300);
    // The picture keeps its shape, so it is 400 x 300 in the 800 x 300 window with a bar of 200 on
    // each side. This first move and whatever the resize queued are drained and dropped.
    pushMotion(200, 0);
    drain();
    pushMotion(400, 150);
    got = drain();
    // Drained separately from the move before, or the two would merge. (400, 150) gives (400 -
    // 200) * 2 = 400 and 150 * 2 = 300; 700 lies in the right bar and gives 1000, held to 799.
    pushMotion(700, 150);
    std::vector<PL_Message> right = drain();
    ASSERT_EQ(got.size(), 1u);
    ASSERT_EQ(right.size(), 1u);
    EXPECT_EQ(got[0].lParam, PL_MakePointLParam(400, 300));
    EXPECT_EQ(right[0].lParam, PL_MakePointLParam(799, 300));
    PL_DestroyDevice();
}

TEST_F(Events, WindowEventsBecomeMessagesAndPaintsMerge) {
    pushWindowEvent(SDL_WINDOWEVENT_MOVED, 30, 40);
    pushWindowEvent(SDL_WINDOWEVENT_EXPOSED);
    pushWindowEvent(SDL_WINDOWEVENT_EXPOSED);
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    pushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    std::vector<PL_Message> got = drain();
    // Five events, four messages: the two exposures in a row ask for one paint, and the rest keep
    // their order.
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].id, WM_MOVE);
    EXPECT_EQ(got[0].lParam, PL_MakePointLParam(30, 40));
    EXPECT_EQ(got[1].id, WM_PAINT);
    EXPECT_EQ(got[2].id, WM_ACTIVATE);
    EXPECT_EQ(got[2].wParam, WA_INACTIVE);
    EXPECT_EQ(got[3].id, WM_SIZE);
    EXPECT_EQ(got[3].wParam, SIZE_MINIMIZED);
}

TEST_F(Events, CloseReachesTheProcedureWhoseDefaultProcessingClosesTheWindow) {
    pushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    PL_Message message;
    ASSERT_TRUE(PL_WaitMessage(message));
    EXPECT_EQ(message.id, WM_CLOSE);
    // Dispatching calls recordingProc, and its call to PL_DefWindowProc is what closes the window;
    // taking the message from the queue did not.
    PL_DispatchMessage(message);
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].id, WM_CLOSE);
    EXPECT_TRUE(PL_IsWindowClosed(window));
    // A closed window receives nothing more.
    PL_PostMessage(window, WM_PAINT, 0, 0);
    // The posted message still comes out of the queue; it is the dispatch that no longer calls the
    // procedure, so the count stays at 1.
    ASSERT_TRUE(PL_PeekMessage(message));
    PL_DispatchMessage(message);
    EXPECT_EQ(g_seen.size(), 1u);
}

TEST_F(Events, ATimedWaitEndsWithAMessageOrWithNone) {
    PL_Message message;
    EXPECT_EQ(PL_WaitMessageFor(message, 0), PL_WAIT_NONE);
    PL_PostMessage(window, WM_PAINT, 0, 0);
    // The message is already waiting, so even a wait without limit returns at once.
    ASSERT_EQ(PL_WaitMessageFor(message, PL_WAIT_FOREVER), PL_WAIT_MESSAGE);
    EXPECT_EQ(message.id, WM_PAINT);
    // An event that brings no message still ends the wait, so the caller can look again.
    SDL_Event other{};
    // SDL hands out a type number for the program's own use, which stands for no window message.
    // If such an event did not end the wait, the next call would hang.
    other.type = SDL_RegisterEvents(1);
    SDL_PushEvent(&other);
    EXPECT_EQ(PL_WaitMessageFor(message, PL_WAIT_FOREVER), PL_WAIT_NONE);
}

TEST_F(Events, AClosedBoxBehindABacklogComesFirstAndOnlyOnce) {
    // Even numbers press and odd ones release, and each event yields its own message, so the
    // backlog can be counted exactly.
    for (int i = 0; i < 700; ++i) pushKey(i % 2 ? SDL_KEYUP : SDL_KEYDOWN, SDLK_a, KMOD_NONE);
    pushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    PL_Message message;
    ASSERT_TRUE(PL_PeekMessage(message));
    EXPECT_EQ(message.id, WM_CLOSE);
    std::vector<PL_Message> rest = drain();
    // The close was moved, not copied, and no key was lost to make room: 700 in, 700 out.
    EXPECT_EQ(rest.size(), 700u);
    EXPECT_EQ(std::count_if(rest.begin(), rest.end(), [](const PL_Message& m) { return m.id == WM_CLOSE; }), 0);

    // Without a backlog it keeps its place.
    pushKey(SDL_KEYDOWN, SDLK_a, KMOD_NONE);
    pushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    std::vector<PL_Message> got = drain();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].id, WM_KEYDOWN);
    EXPECT_EQ(got[1].id, WM_CLOSE);
}

TEST_F(Events, MouseLeaveComesOncePerRequest) {
    // No pointer is over the headless window, so each request is answered at once.
    PL_RequestMouseLeave(window);
    PL_RequestMouseLeave(window);
    pushWindowEvent(SDL_WINDOWEVENT_LEAVE);
    std::vector<PL_Message> got = drain();
    // Two requests and one leave event make two messages, not three, because both requests are
    // used up before the event is looked at.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].id, WM_MOUSELEAVE);
    EXPECT_EQ(got[1].id, WM_MOUSELEAVE);
    pushWindowEvent(SDL_WINDOWEVENT_LEAVE);
    EXPECT_TRUE(drain().empty()) << "a leave nobody asked for is not reported";
}

// A controller plugged in while the game runs, its buttons pressed and released, then pulled out.
TEST_F(Events, GamepadButtonsBecomeKeysAndControllersComeAndGo) {
    // The counts below start from none, so a controller already attached to the machine would
    // spoil them.
    ASSERT_EQ(PL_GetGamepadCount(), 0);
    // The headless window never has the focus; SDL keeps a controller quiet for a window in the background.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // With the full number of buttons, SDL maps each one to the controller button of the same
    // number, so the cases can pass their enum value as the joystick's button index.
    int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                           SDL_CONTROLLER_BUTTON_MAX, 0);
    if (device < 0) GTEST_SKIP() << "no virtual joystick here: " << SDL_GetError();
    // A device index can shift as devices come and go; the instance id stays. This id hides the
    // fixture's window id for the rest of the test.
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device);
    // The arrival is itself an event, so the layer learns of the controller while the queue is
    // being read.
    drain();
    ASSERT_EQ(PL_GetGamepadCount(), 1);
    // SDL finds only opened joysticks by instance id, so a result here also shows that the layer
    // opened the controller.
    SDL_Joystick* joystick = SDL_JoystickFromInstanceID(id);
    ASSERT_NE(joystick, nullptr);

    struct Case {
        SDL_GameControllerButton button;
        uint32_t vk;  // 0: no key at all
    } cases[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, VK_GAMEPAD_DPAD_LEFT},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, VK_GAMEPAD_DPAD_UP},
        {SDL_CONTROLLER_BUTTON_A, VK_GAMEPAD_A},
        {SDL_CONTROLLER_BUTTON_B, VK_GAMEPAD_B},
        {SDL_CONTROLLER_BUTTON_X, VK_GAMEPAD_X},
        {SDL_CONTROLLER_BUTTON_START, VK_GAMEPAD_MENU},
        {SDL_CONTROLLER_BUTTON_BACK, VK_GAMEPAD_VIEW},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, VK_GAMEPAD_LEFT_SHOULDER},
        {SDL_CONTROLLER_BUTTON_GUIDE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(SDL_GameControllerGetStringForButton(c.button));
        for (bool down : {true, false}) {
            ASSERT_EQ(SDL_JoystickSetVirtualButton(joystick, c.button, down ? SDL_PRESSED : SDL_RELEASED), 0);
            // Setting a virtual button only stores its state; the update turns the change into an
            // event.
            SDL_JoystickUpdate();
            std::vector<PL_Message> got = drain();
            if (c.vk == 0) {
                EXPECT_TRUE(got.empty());
                continue;
            }
            ASSERT_EQ(got.size(), 1u);
            EXPECT_EQ(got[0].id, down ? WM_KEYDOWN : WM_KEYUP);
            EXPECT_EQ(got[0].wParam, c.vk);
            EXPECT_EQ(got[0].window, window);
        }
    }

    ASSERT_EQ(SDL_JoystickDetachVirtual(device), 0);
    // As with the arrival, the count drops once the removal event has been taken from the queue.
    drain();
    EXPECT_EQ(PL_GetGamepadCount(), 0);
    // Hints hold for the whole process, so this one is cleared for the tests that follow.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, nullptr);
}

}  // namespace
