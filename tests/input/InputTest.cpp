/*
 * Feeds window messages straight into IN_HandleMessage and checks both results: the events handed
 * to registered receivers, and the key and pointer state kept beside them. The receivers are plain
 * functions that append a letter and a copy of the event to g_seen, which the tests read directly
 * or drain through Order(). The fixture starts the module without a window and compares the live
 * allocation count from before start-up with the one after shutdown, so a node left behind fails
 * the test. A separate test opens a real window and counts the leave notices in its message queue.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "core/Log.h"
#include "core/Mem.h"
#include "core/Result.h"
#include "input/Input.h"
#include "platform/PL_Events.h"
#include "platform/PL_Window.h"
#include "tests/support/TestDir.h"

namespace {
// Holds the event by value, because a receiver gets only a pointer and the tests look at the event
// after the call has returned.
struct Seen {
    char who;
    InputEvent event;
};
std::vector<Seen> g_seen;
// A slot of -1 is empty; real ids start at 1.
int32_t g_removeOnCall[2] = {-1, -1};  // ids the receiver 'r' removes when called
Receiver g_addOnCall = nullptr;

// Returns false, which passes the event on to the next receiver in the ring.
bool Record(char who, const InputEvent* e) {
    g_seen.push_back({who, *e});
    return false;
}
bool ReceiverA(const InputEvent* e) { return Record('a', e); }
bool ReceiverB(const InputEvent* e) { return Record('b', e); }
bool ReceiverC(const InputEvent* e) { return Record('c', e); }
bool ReceiverD(const InputEvent* e) { return Record('d', e); }
// Consumes presses only.
bool Consumer(const InputEvent* e) {
    Record('x', e);
    return e->kind == INPUT_PRESS;
}
// Changes the ring from inside a dispatch. It clears each instruction once carried out, so the
// change happens on one call only and later events find it a plain recorder.
bool Changer(const InputEvent* e) {
    Record('r', e);
    for (int32_t& id : g_removeOnCall) {
        if (id >= 0) {
            EXPECT_EQ(IN_RemoveReceiver(id), RESULT_OK);
        }
        id = -1;
    }
    if (g_addOnCall) IN_AddReceiver(g_addOnCall, true);
    g_addOnCall = nullptr;
    return false;
}

class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_seen.clear();
        // Taken before IN_Startup, so that what start-up itself allocates also counts as a leak
        // unless IN_Shutdown frees it.
        m_live = MEM_GetLiveCount();
        ASSERT_EQ(IN_Startup(nullptr), RESULT_OK);
    }
    void TearDown() override {
        IN_Shutdown();
        EXPECT_EQ(MEM_GetLiveCount(), m_live) << "receiver nodes leaked";
    }
    // Empties g_seen as it reads, so each call covers just the events since the previous one.
    static std::string Order() {
        std::string s;
        for (const Seen& s1 : g_seen) s += s1.who;
        g_seen.clear();
        return s;
    }
    // A key travels in the first message parameter, a pointer position packed into the second; the
    // other one is left 0.
    static void Key(uint32_t message, PL_WParam key) { IN_HandleMessage(message, key, 0); }
    static void Mouse(uint32_t message, int x, int y) { IN_HandleMessage(message, 0, PL_MakePointLParam(x, y)); }

    int32_t m_live = 0;
};

TEST_F(InputTest, KeysMapThroughTheTableAndUnknownOnesStillArrive) {
    IN_AddReceiver(ReceiverA, true);
    struct Case {
        PL_WParam key;
        int32_t code;
    } cases[] = {
        {VK_ESCAPE, ESCAPE},
        {VK_RETURN, RETURN},
        {VK_BACK, BACKSPACE},
        {VK_SPACE, SPACE},
        {VK_F1, F1},
        {VK_F12, F12},
        {VK_SHIFT, SHIFT},
        {VK_CONTROL, CTRL},
        {VK_OEM_PLUS, PLUS},
        {VK_OEM_MINUS, MINUS},
        {VK_TAB, TAB},
        {'0', '0'},
        {'9', '9'},
        {'A', 'A'},
        {'Z', 'Z'},
        {VK_LEFT, LEFT},
        {VK_RIGHT, RIGHT},
        {VK_UP, UP},
        {VK_DOWN, DOWN},
        {VK_PRIOR, PAGE_UP},
        {VK_NEXT, PAGE_DOWN},
        {VK_PAUSE, PAUSE},
        // A gamepad's buttons stand in for the keys the game plays with.
        {VK_GAMEPAD_DPAD_LEFT, LEFT},
        {VK_GAMEPAD_DPAD_RIGHT, RIGHT},
        {VK_GAMEPAD_DPAD_UP, UP},
        {VK_GAMEPAD_DPAD_DOWN, DOWN},
        {VK_GAMEPAD_A, RETURN},
        {VK_GAMEPAD_B, ESCAPE},
        {VK_GAMEPAD_X, HINT},
        {VK_GAMEPAD_LEFT_SHOULDER, SHIFT},
        {VK_GAMEPAD_RIGHT_SHOULDER, SHIFT},
        {VK_GAMEPAD_MENU, PAUSE},
        {VK_GAMEPAD_VIEW, TAB},
        {VK_GAMEPAD_Y, UNKNOWN},
        {VK_NUMPAD0, UNKNOWN},
        {VK_ADD, UNKNOWN},
        {VK_OEM_COMMA, UNKNOWN},
        {'a', UNKNOWN},
        {0x1FF, UNKNOWN},  // beyond the table
    };
    // Every key must yield exactly one press and one release, even when its code is UNKNOWN.
    // Letter keys are numbered by their capitals: 'a' is 97, which is the key code of numpad 1, so
    // it is unknown like VK_NUMPAD0.
    for (const Case& c : cases) {
        Key(WM_KEYDOWN, c.key);
        Key(WM_KEYUP, c.key);
        ASSERT_EQ(g_seen.size(), 2u) << c.key;
        EXPECT_EQ(g_seen[0].event.kind, INPUT_PRESS);
        EXPECT_EQ(g_seen[1].event.kind, INPUT_RELEASE);
        for (const Seen& s : g_seen) {
            EXPECT_EQ(s.event.device, DEVICE_KEYBOARD) << c.key;
            EXPECT_EQ(s.event.code, c.code) << c.key;
        }
        g_seen.clear();
    }
}

TEST_F(InputTest, AKeyEventChangesOnlyItsOwnState) {
    // B is held throughout, so A going down and up would expose a handler that resets or
    // overwrites the state of other keys.
    Key(WM_KEYDOWN, 'B');
    Key(WM_KEYDOWN, 'A');
    EXPECT_TRUE(IN_IsKeyDown('A'));
    EXPECT_TRUE(IN_IsKeyDown('B'));
    Key(WM_KEYUP, 'A');
    EXPECT_FALSE(IN_IsKeyDown('A'));
    EXPECT_TRUE(IN_IsKeyDown('B'));
    // Auto-repeat presses without releases keep it down; one release lifts it.
    Key(WM_KEYDOWN, 'B');
    Key(WM_KEYUP, 'B');
    EXPECT_FALSE(IN_IsKeyDown('B'));
    Mouse(WM_LBUTTONDOWN, 0, 0);
    EXPECT_FALSE(IN_IsKeyDown(MOUSE_LEFT));  // buttons stay out of the key table
    // Codes outside the key table, below or above, read as not held.
    EXPECT_FALSE(IN_IsKeyDown(-1));
    EXPECT_FALSE(IN_IsKeyDown(1000));
}

// Alt held while a key goes up turns its release into a system key; a shortcut of the desktop
// takes the focus and the releases go elsewhere. Neither may leave a key held.
TEST_F(InputTest, AReleaseAlwaysClearsTheKeyAndLosingTheFocusClearsThemAll) {
    IN_AddReceiver(ReceiverA, true);
    Key(WM_KEYDOWN, VK_CONTROL);
    Key(WM_KEYDOWN, 'B');
    g_seen.clear();
    // A system key release counts when the key is recorded as held. Ctrl and B both are, so each
    // is cleared and reported like an ordinary release.
    Key(WM_SYSKEYUP, VK_CONTROL);
    Key(WM_SYSKEYUP, 'B');
    EXPECT_FALSE(IN_IsKeyDown(CTRL));
    EXPECT_FALSE(IN_IsKeyDown('B'));
    ASSERT_EQ(g_seen.size(), 2u) << "a held key's release reaches the receivers";
    EXPECT_EQ(g_seen[0].event.kind, INPUT_RELEASE);
    EXPECT_EQ(g_seen[0].event.code, CTRL);
    EXPECT_EQ(g_seen[1].event.code, 'B');
    g_seen.clear();

    // Alt's own release and that of an Alt shortcut went out as nothing before, so they stay unseen.
    Key(WM_SYSKEYUP, VK_MENU);
    // VK_F1 + 3 is F4. No press of it was recorded, so its system release has nothing to clear and
    // sends no event.
    Key(WM_SYSKEYUP, VK_F1 + 3);
    EXPECT_TRUE(g_seen.empty());

    Key(WM_KEYDOWN, VK_CONTROL);
    Key(WM_KEYDOWN, VK_SHIFT);
    Key(WM_KEYDOWN, 'T');
    // Becoming active must leave the held keys alone; the clearing belongs to WA_INACTIVE below.
    IN_HandleMessage(WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_TRUE(IN_IsKeyDown(CTRL));
    // The releases of these keys will go to another window, so the loss of focus is the last
    // chance to clear them.
    IN_HandleMessage(WM_ACTIVATE, WA_INACTIVE, 0);
    for (int32_t code : {int32_t(CTRL), int32_t(SHIFT), int32_t('T')}) EXPECT_FALSE(IN_IsKeyDown(code)) << code;
}

TEST_F(InputTest, EveryEventCarriesTheLastMovedToPosition) {
    IN_AddReceiver(ReceiverA, true);
    Mouse(WM_MOUSEMOVE, 120, 340);
    Mouse(WM_LBUTTONDOWN, 7, 9);  // a button's own coordinates are not read
    Mouse(WM_RBUTTONUP, 7, 9);
    Key(WM_KEYDOWN, 'Q');
    IN_HandleMessage(WM_MOUSELEAVE, 0, 0);
    // Taken as a signed 16-bit number, 65535 would arrive as -1.
    Mouse(WM_MOUSEMOVE, 65535, 600);  // both halves are unsigned
    // The position stays at 120, 340 until the second move, although the button messages carry 7,
    // 9. Moves and the leave event have no key or button, so their code is 0.
    struct Expected {
        InputKind kind;
        InputDevice device;
        int32_t x, y, code;
    } expected[] = {
        {INPUT_MOVE, DEVICE_MOUSE, 120, 340, 0},
        {INPUT_PRESS, DEVICE_MOUSE, 120, 340, MOUSE_LEFT},
        {INPUT_RELEASE, DEVICE_MOUSE, 120, 340, MOUSE_RIGHT},
        {INPUT_PRESS, DEVICE_KEYBOARD, 120, 340, 'Q'},
        {INPUT_LEAVE, DEVICE_NONE, 120, 340, 0},
        {INPUT_MOVE, DEVICE_MOUSE, 65535, 600, 0},
    };
    ASSERT_EQ(g_seen.size(), std::size(expected));
    for (size_t i = 0; i < g_seen.size(); ++i) {
        const InputEvent& e = g_seen[i].event;
        EXPECT_EQ(e.kind, expected[i].kind) << i;
        EXPECT_EQ(e.device, expected[i].device) << i;
        EXPECT_EQ(e.x, expected[i].x) << i;
        EXPECT_EQ(e.y, expected[i].y) << i;
        EXPECT_EQ(e.code, expected[i].code) << i;
    }
}

TEST_F(InputTest, ButtonsAndLeavingTrackWhetherThePointerIsInside) {
    IN_AddReceiver(ReceiverA, true);
    const uint32_t buttons[] = {WM_LBUTTONDOWN, WM_LBUTTONUP,   WM_RBUTTONDOWN,
                                WM_RBUTTONUP,   WM_MBUTTONDOWN, WM_MBUTTONUP};
    const int32_t codes[] = {MOUSE_LEFT, MOUSE_LEFT, MOUSE_RIGHT, MOUSE_RIGHT, MOUSE_MIDDLE, MOUSE_MIDDLE};
    // Leaving first puts the pointer outside and records its own event as g_seen[0], so the
    // button's event is g_seen[1]. Even entries of the list are presses, odd ones releases; a
    // release also has to mark the pointer as inside.
    for (size_t i = 0; i < std::size(buttons); ++i) {
        IN_HandleMessage(WM_MOUSELEAVE, 0, 0);
        EXPECT_FALSE(IN_IsMouseInside());
        Mouse(buttons[i], 0, 0);
        EXPECT_TRUE(IN_IsMouseInside()) << i;
        ASSERT_EQ(g_seen.size(), 2u);
        EXPECT_EQ(g_seen[1].event.code, codes[i]);
        EXPECT_EQ(g_seen[1].event.kind, i % 2 ? INPUT_RELEASE : INPUT_PRESS);
        g_seen.clear();
    }
    // WM_SYSKEYDOWN must not mark 'A' as held: the WM_SYSKEYUP after it would then find a held key
    // and send a release, and g_seen would no longer be empty.
    const uint32_t ignored[] = {WM_LBUTTONDBLCLK, WM_MOUSEWHEEL, WM_CHAR, WM_SYSKEYDOWN, WM_SYSKEYUP, WM_PAINT};
    for (uint32_t message : ignored) IN_HandleMessage(message, 'A', 0);
    EXPECT_TRUE(g_seen.empty());
    EXPECT_FALSE(IN_IsKeyDown('A'));
}

TEST_F(InputTest, ReceiversRunInOrderAndRemovalKeepsTheRest) {
    int32_t a = IN_AddReceiver(ReceiverA, true);
    int32_t b = IN_AddReceiver(ReceiverB, true);
    int32_t c = IN_AddReceiver(ReceiverC, true);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(c, 3);
    Mouse(WM_MOUSEMOVE, 1, 1);
    EXPECT_EQ(Order(), "abc");
    EXPECT_EQ(IN_RemoveReceiver(a), RESULT_OK);
    // An id that has already been removed fails in the same way as one that was never given out.
    EXPECT_EQ(IN_RemoveReceiver(a), RESULT_FAILED);
    EXPECT_EQ(IN_RemoveReceiver(99), RESULT_FAILED);
    Mouse(WM_MOUSEMOVE, 1, 1);
    EXPECT_EQ(Order(), "bc");
    // An id is never handed out twice, so removing the newest takes only it.
    int32_t d = IN_AddReceiver(ReceiverD, false);
    EXPECT_NE(d, b);
    EXPECT_NE(d, c);
    Mouse(WM_MOUSEMOVE, 1, 1);
    // Adding with false puts the receiver at the front, ahead of those added with true, which line
    // up at the end.
    EXPECT_EQ(Order(), "dbc");
    EXPECT_EQ(IN_RemoveReceiver(d), RESULT_OK);
    Mouse(WM_MOUSEMOVE, 1, 1);
    EXPECT_EQ(Order(), "bc");
}

TEST_F(InputTest, AConsumedPressHidesItButNotItsRelease) {
    IN_AddReceiver(ReceiverA, true);
    IN_AddReceiver(Consumer, true);
    IN_AddReceiver(ReceiverB, true);
    Mouse(WM_LBUTTONDOWN, 0, 0);
    EXPECT_EQ(Order(), "ax");
    Mouse(WM_LBUTTONUP, 0, 0);
    // The release is not consumed, so B gets a release whose press it never saw. A receiver has to
    // cope with such an unpaired release.
    EXPECT_EQ(Order(), "axb");
    Key(WM_KEYDOWN, VK_SPACE);
    EXPECT_EQ(Order(), "ax");
    EXPECT_TRUE(IN_IsKeyDown(SPACE));  // the state is kept whoever consumes
}

TEST_F(InputTest, AReceiverMayChangeTheRingWhileItIsCalled) {
    IN_AddReceiver(ReceiverA, true);
    int32_t r = IN_AddReceiver(Changer, true);
    int32_t b = IN_AddReceiver(ReceiverB, true);
    IN_AddReceiver(ReceiverC, true);
    // Removing itself and its successor: the walk goes on with the next one.
    g_removeOnCall[0] = r;
    // The ring is a, r, b, c, and r removes both itself and b. A walk that noted its next node
    // before calling r would hold the freed node of b; one that read it from r afterwards would
    // read a freed node too.
    g_removeOnCall[1] = b;
    Mouse(WM_MOUSEMOVE, 0, 0);
    EXPECT_EQ(Order(), "arc");
    Mouse(WM_MOUSEMOVE, 0, 0);
    EXPECT_EQ(Order(), "ac");

    // A receiver added during a dispatch is offered the same event.
    IN_AddReceiver(Changer, true);
    // Both removal slots are -1 again, so this time Changer only adds. The ring is a, c, r, and D
    // joins behind r, still ahead of the walk, hence "acrd".
    g_addOnCall = ReceiverD;
    Mouse(WM_MOUSEMOVE, 0, 0);
    EXPECT_EQ(Order(), "acrd");
}

TEST_F(InputTest, ShutdownEmptiesTheRingAndLaterMessagesReachNobody) {
    for (Receiver r : {ReceiverA, ReceiverB, ReceiverC, ReceiverD}) IN_AddReceiver(r, true);
    // The count has to rise here, or the comparison after shutdown would prove nothing.
    EXPECT_GT(MEM_GetLiveCount(), m_live);
    EXPECT_EQ(IN_Shutdown(), RESULT_OK);
    EXPECT_EQ(MEM_GetLiveCount(), m_live);
    // A second shutdown finds no ring and still reports success.
    EXPECT_EQ(IN_Shutdown(), RESULT_OK);
    // With no ring to join, adding fails with -1 instead of an id.
    EXPECT_EQ(IN_AddReceiver(ReceiverA, true), -1);
    Key(WM_KEYDOWN, 'K');
    Mouse(WM_MOUSEMOVE, 3, 4);
    EXPECT_TRUE(g_seen.empty());
    // Key and pointer state are kept up to date even with no ring to send events to.
    EXPECT_TRUE(IN_IsKeyDown('K'));
    EXPECT_TRUE(IN_IsMouseInside());
    // Lifts K again, since its press was recorded although the module was shut down.
    Key(WM_KEYUP, 'K');

    // A second start-up builds a fresh ring whose first receiver is 1 again.
    ASSERT_EQ(IN_Startup(nullptr), RESULT_OK);
    // Starting twice succeeds but must keep the existing ring: a second ring would leave the first
    // one unfreed, and the count in TearDown would not match after its single IN_Shutdown.
    EXPECT_EQ(IN_Startup(nullptr), RESULT_OK);
    EXPECT_EQ(IN_AddReceiver(ReceiverA, true), 1);
    Mouse(WM_MOUSEMOVE, 3, 4);
    EXPECT_EQ(Order(), "a");
}
TEST_F(InputTest, LeakReportNamesTheFunctionsThatAddedTheNodes) {
    TestDir dir;
    LOG_SetFileName("Mervane.log");
    LOG_Open(0);
    MEM_Startup();
    IN_AddReceiver(ReceiverA, true);
    // Runs while the ring made in SetUp and the receiver added above are still allocated, so both
    // show up in the report. The log has to be open at this point, as the report is written there.
    MEM_Shutdown();
    // Closed before the file is read, so that the whole report is in it.
    LOG_Close();
    std::string log = dir.read("Mervane.log");
    EXPECT_NE(log.find("file:Input.cpp"), std::string::npos) << log;
    EXPECT_NE(log.find("func:IN_Startup\n"), std::string::npos) << log;
    EXPECT_NE(log.find("func:IN_AddReceiver\n"), std::string::npos) << log;
}
}  // namespace

// The GL driver behind an SDL window keeps allocations of its own; the slow unwinder
// finds SDL in their stacks, so the library suppressions tell them from the game's.
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }

namespace {
// Takes every message off the queue and drops those that are no leave notice, so each call counts
// only what arrived since the last.
int PendingLeaves() {
    int leaves = 0;
    PL_Message message;
    while (PL_PeekMessage(message))
        if (message.id == WM_MOUSELEAVE) ++leaves;
    return leaves;
}

// With no pointer over the window, each request is answered at once, so the
// queue shows which messages asked for a leave notice.
TEST(InputWindowTest, StartupAndPointerMessagesAskForTheLeaveNotice) {
    ASSERT_TRUE(PL_OpenDisplay());
    PL_Window* window = PL_CreateWindow("input", 0, 0, 80, 60, PL_WINDOW_CENTRED, PL_DefWindowProc);
    ASSERT_NE(window, nullptr);
    // Throws away whatever opening the window has queued, so the next count belongs to IN_Startup
    // alone.
    PendingLeaves();
    ASSERT_EQ(IN_Startup(window), RESULT_OK);
    EXPECT_EQ(PendingLeaves(), 1);
    IN_HandleMessage(WM_MOUSEMOVE, 0, PL_MakePointLParam(5, 5));
    IN_HandleMessage(WM_LBUTTONDOWN, 0, 0);
    EXPECT_EQ(PendingLeaves(), 2);  // every pointer message asks again
    IN_HandleMessage(WM_KEYDOWN, 'A', 0);
    IN_HandleMessage(WM_KEYUP, 'A', 0);
    // Handed over directly and never queued, so it does not count itself. A result of 0 shows that
    // neither keys nor leaving ask for another notice.
    IN_HandleMessage(WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(PendingLeaves(), 0);
    IN_Shutdown();
    PL_DestroyWindow(window);
    PL_CloseDisplay();
}
}  // namespace
