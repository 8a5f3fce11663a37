// The fake backend's own behaviour: the message order a window procedure sees, the queue,
// activation, menus, resources, palettes and the scripted answers.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/desktop.h"
#include "platform/fake/fake_control.h"
#include "platform/menu_object.h"
#include "platform/raster_threads.h"
#include "platform/win32.h"

namespace {

// Drives the fake Win32 backend through the calls a program would make and compares messages,
// return values and the fake's own records with exact expectations. The fixture's window class
// points at RecordingProc, which appends to the shared list seen; tests clear it just before the
// step they examine. Creating, showing, moving and destroying a window deliver messages inside the
// call, while focus changes and input scripted through fake:: wait in the queue until a test takes
// them. The tests at the end stand apart and check how the rasteriser's thread count is chosen.
struct Seen {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};
std::vector<Seen> seen;
// What RecordingProc returns for WM_CREATE. 0 lets the creation go on, -1 makes CreateWindowEx
// give up; it must be set before MakeWindow, since the message is sent inside that call.
LRESULT createAnswer = 0;

// Records before it answers, so a message stays in the list even when handling it destroys the
// window: WM_CLOSE goes to DefWindowProc, which destroys the window and so calls back in here for
// the deactivation and WM_DESTROY.
LRESULT CALLBACK RecordingProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  seen.push_back(Seen{message, wParam, lParam});
  if (message == WM_CREATE) return createAnswer;
  return DefWindowProc(hWnd, message, wParam, lParam);
}

// Reduces the record to message numbers, so that one comparison checks order, absence and
// duplicates together. Parameters are then looked up in seen by the same index.
std::vector<UINT> Messages() {
  std::vector<UINT> result;
  for (const Seen& s : seen) result.push_back(s.message);
  return result;
}

class FakeBackend : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must come before RegisterClassEx: a class name can be registered once, so a TestClass left
    // by the previous test would make the registration answer 0 and fail the set-up.
    fake::Reset();
    seen.clear();
    createAnswer = 0;
    WNDCLASSEX wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = "TestClass";
    ASSERT_NE(RegisterClassEx(&wc), 0);
  }
  // Leaves no scripted failure, hook or window behind for tests that do not use this fixture but
  // run in the same process.
  void TearDown() override { fake::Reset(); }

  // A window whose client area is width x height at the screen's corner.
  HWND MakeWindow(int width, int height, DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE) {
    // AdjustWindowRect grows the client rectangle outwards by the frame, so left and top become
    // negative and the outer size is the difference of the edges, not right and bottom alone. With
    // a left frame of 8 and a top of 31, the corner goes from (0, 0) to (-8, -31).
    RECT r{0, 0, width, height};
    AdjustWindowRect(&r, style, FALSE);
    // The class was registered as TestClass; the lower-case spelling here makes every window test
    // depend on class names being matched without regard to case.
    return CreateWindowEx(0, "testclass", "title", style, 0, 0, r.right - r.left, r.bottom - r.top,
                          nullptr, nullptr, GetModuleHandle(nullptr), nullptr);
  }

  // Takes and dispatches every waiting message.
  void Drain() {
    MSG msg;
    // PM_REMOVE takes the message before its number is tested, so a WM_QUIT ends the loop and is
    // consumed without being dispatched; anything behind it stays queued.
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE) && msg.message != WM_QUIT) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
};

TEST_F(FakeBackend, CreatingAVisibleWindowSendsCreateSizeMoveAndActivationBeforeReturning) {
  HWND w = MakeWindow(640, 480);
  ASSERT_NE(w, nullptr);
  // No Drain comes first: these messages were sent to the procedure directly while CreateWindowEx
  // was still running. Size comes before position, and the application's activation before the
  // window's.
  EXPECT_EQ(Messages(), (std::vector<UINT>{WM_CREATE, WM_SIZE, WM_MOVE, WM_ACTIVATEAPP, WM_ACTIVATE}));
  EXPECT_EQ(seen[1].lParam, MAKELPARAM(640, 480)) << "the client area is the size asked for";
  EXPECT_EQ(seen[2].lParam, MAKELPARAM(8, 31)) << "the client corner sits inside the frame";
  EXPECT_EQ(seen[3].wParam, 1u);
  EXPECT_EQ(LOWORD(seen[4].wParam), WA_ACTIVE);
  // The high word of WM_ACTIVATE's wParam is the minimised flag, 0 for a window that comes up at
  // normal size.
  EXPECT_EQ(HIWORD(seen[4].wParam), 0);
  const fake::WindowState state = fake::GetWindowState(w);
  EXPECT_TRUE(state.visible && state.active);
  EXPECT_EQ(state.outer.left, 0);
  EXPECT_EQ(state.outer.top, 0);
  RECT client;
  ASSERT_TRUE(GetClientRect(w, &client));
  EXPECT_EQ(client.right, 640);
  EXPECT_EQ(client.bottom, 480);
}

TEST_F(FakeBackend, AnInvisibleWindowIsActivatedOnlyWhenFirstShown) {
  HWND w = MakeWindow(320, 200, WS_OVERLAPPEDWINDOW);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(Messages(), (std::vector<UINT>{WM_CREATE, WM_SIZE, WM_MOVE}));
  seen.clear();
  // ShowWindow returns whether the window was visible before the call, not whether it succeeded:
  // false for the first show, true for the second.
  EXPECT_FALSE(ShowWindow(w, SW_SHOW));
  EXPECT_EQ(Messages(), (std::vector<UINT>{WM_ACTIVATEAPP, WM_ACTIVATE}));
  seen.clear();
  EXPECT_TRUE(ShowWindow(w, SW_SHOW));
  EXPECT_TRUE(seen.empty()) << "a second show activates nothing";
}

TEST_F(FakeBackend, CreateAnsweredMinusOneDestroysTheWindowAndFails) {
  createAnswer = -1;
  EXPECT_EQ(MakeWindow(100, 100), nullptr);
  // WM_CREATE's answer is looked at before any size, move or activation is sent, so a refused
  // window hears only its destruction.
  EXPECT_EQ(Messages(), (std::vector<UINT>{WM_CREATE, WM_DESTROY}));
  EXPECT_EQ(fake::LiveWindows(), 0);
}

TEST_F(FakeBackend, ScriptedCreationAndRegistrationFailures) {
  // This failure strikes before the window procedure is ever called, unlike the answer -1 to
  // WM_CREATE, which a program sees as WM_CREATE followed by WM_DESTROY.
  fake::SetCreateWindowFails(true);
  EXPECT_EQ(MakeWindow(100, 100), nullptr);
  EXPECT_TRUE(seen.empty()) << "a failed creation sends nothing";
  fake::SetRegisterClassFails(true);
  WNDCLASSEX wc{};
  wc.lpfnWndProc = RecordingProc;
  wc.lpszClassName = "Other";
  EXPECT_EQ(RegisterClassEx(&wc), 0);
  fake::SetRegisterClassFails(false);
  EXPECT_NE(RegisterClassEx(&wc), 0);
  EXPECT_EQ(RegisterClassEx(&wc), 0) << "a class name is taken once";
}

TEST_F(FakeBackend, DestroyingTheActiveWindowDeactivatesFirstAndDropsItsMessages) {
  HWND w = MakeWindow(64, 64);
  // Left in the queue on purpose: destroying the window has to take it out, or a later dispatch
  // would be aimed at a dead handle.
  PostMessage(w, WM_USER, 0, 0);
  seen.clear();
  EXPECT_TRUE(DestroyWindow(w));
  // Deactivation runs in the opposite order to activation: first the window, then the application,
  // and WM_DESTROY only after both.
  EXPECT_EQ(Messages(), (std::vector<UINT>{WM_ACTIVATE, WM_ACTIVATEAPP, WM_DESTROY}));
  EXPECT_EQ(LOWORD(seen[0].wParam), WA_INACTIVE);
  EXPECT_EQ(seen[1].wParam, 0u);
  EXPECT_TRUE(fake::PendingMessages().empty());
  EXPECT_FALSE(IsWindow(w));
  EXPECT_FALSE(DestroyWindow(w));
}

TEST_F(FakeBackend, CloseThroughTheDefaultProcedureDestroysTheWindow) {
  MakeWindow(64, 64);
  // Only queues WM_CLOSE, so clearing the record afterwards loses nothing; the whole chain of four
  // messages runs inside the Drain that follows.
  fake::CloseWindow();
  seen.clear();
  Drain();
  EXPECT_EQ(Messages(), (std::vector<UINT>{WM_CLOSE, WM_ACTIVATE, WM_ACTIVATEAPP, WM_DESTROY}));
}

TEST_F(FakeBackend, QueueOrderTranslationAndQuit) {
  HWND w = MakeWindow(64, 64);
  // A new window is invalid and would offer WM_PAINT once the queue is empty, while the last peek
  // of this test must find nothing.
  ValidateRect(w, nullptr);
  fake::KeyDown(VK_ESCAPE);
  fake::KeyDown(VK_UP);
  PostQuitMessage(3);
  // Typed after PostQuitMessage and still delivered before WM_QUIT: the quit request is held back
  // until the other posted messages are gone.
  fake::TypeChar('p');
  MSG msg;
  std::vector<std::pair<UINT, WPARAM>> taken;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    taken.emplace_back(msg.message, msg.wParam);
    if (msg.message == WM_QUIT) break;
    // Translating the Escape key-down puts its WM_CHAR ahead of the already waiting VK_UP, which
    // is why 27 stands between the two keys in the expected list. VK_UP has no character and adds
    // none.
    TranslateMessage(&msg);
  }
  const std::vector<std::pair<UINT, WPARAM>> expected{
      {WM_KEYDOWN, VK_ESCAPE}, {WM_CHAR, 27}, {WM_KEYDOWN, VK_UP}, {WM_CHAR, 'p'}, {WM_QUIT, 3}};
  EXPECT_EQ(taken, expected) << "Escape types character 27 at once; the quit message comes last";
  EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_FALSE(WaitMessage()) << "the fake never blocks: nothing else can arrive";
}

TEST_F(FakeBackend, PaintIsOfferedUntilValidated) {
  HWND w = MakeWindow(64, 64);
  MSG msg;
  // WM_PAINT is made up on demand while the window is invalid, not stored in the queue, so even
  // PM_REMOVE does not use it up; only validating the window stops it.
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_PAINT));
  EXPECT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) << "still invalid";
  ValidateRect(w, nullptr);
  EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  InvalidateRect(w, nullptr, FALSE);
  EXPECT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(FakeBackend, FocusChangesArriveAsQueuedActivationInOrder) {
  HWND w = MakeWindow(64, 64);
  // Without this the Drain calls below would also dispatch WM_PAINT and the exact message lists
  // would not match. The other focus tests validate their window for the same reason.
  ValidateRect(w, nullptr);
  seen.clear();
  fake::Deactivate();
  fake::Deactivate();  // already inactive: nothing more
  Drain();
  // Fatal on failure, because the next lines index into seen and need both entries to be there.
  ASSERT_EQ(Messages(), (std::vector<UINT>{WM_ACTIVATE, WM_ACTIVATEAPP}));
  EXPECT_EQ(LOWORD(seen[0].wParam), WA_INACTIVE);
  EXPECT_EQ(seen[1].wParam, 0u);
  seen.clear();
  ShowWindow(w, SW_MINIMIZE);
  EXPECT_TRUE(seen.empty()) << "minimising an inactive window deactivates nothing";
  // Activating also restores the window minimised just before, so the program hears a minimised
  // flag of 0 and the state no longer says minimised.
  fake::Activate();
  Drain();
  ASSERT_EQ(Messages(), (std::vector<UINT>{WM_ACTIVATEAPP, WM_ACTIVATE}));
  EXPECT_EQ(seen[0].wParam, 1u);
  EXPECT_EQ(seen[1].wParam, MAKEWPARAM(WA_ACTIVE, 0));
  EXPECT_FALSE(fake::GetWindowState(w).minimized);
}

TEST_F(FakeBackend, FocusTakenAndGivenBackBeforeTheProgramLooksAnnouncesNothing) {
  HWND w = MakeWindow(64, 64);
  ValidateRect(w, nullptr);
  seen.clear();
  // Both changes are still unread in the queue when the second is made, so they cancel out instead
  // of arriving as four messages.
  fake::Deactivate();
  fake::Activate();
  Drain();
  EXPECT_TRUE(seen.empty()) << "expected no messages, got " << seen.size();
  // Once the program has seen part of a change, the rest and the change back both arrive.
  fake::Deactivate();
  MSG first{};
  // Takes only the WM_ACTIVATE half of the deactivation. From here the change can no longer be
  // withdrawn: its WM_ACTIVATEAPP with 0 must still arrive before the pair that activates again.
  ASSERT_TRUE(PeekMessage(&first, nullptr, 0, 0, PM_REMOVE));
  DispatchMessage(&first);
  fake::Activate();
  Drain();
  ASSERT_EQ(Messages(), (std::vector<UINT>{WM_ACTIVATE, WM_ACTIVATEAPP, WM_ACTIVATEAPP, WM_ACTIVATE}));
  EXPECT_EQ(seen[1].wParam, 0u);
  EXPECT_EQ(seen[2].wParam, 1u);
  seen.clear();
  fake::Deactivate();
  Drain();
  EXPECT_EQ(Messages(), (std::vector<UINT>{WM_ACTIVATE, WM_ACTIVATEAPP})) << "the window is the active one";
}

TEST_F(FakeBackend, MinimisingWhileActivationIsQueuedLeavesTheWindowInactive) {
  HWND w = MakeWindow(64, 64);
  ValidateRect(w, nullptr);
  seen.clear();
  fake::Deactivate();
  MSG first{};
  ASSERT_TRUE(PeekMessage(&first, nullptr, 0, 0, PM_REMOVE));
  DispatchMessage(&first);
  fake::Activate();  // queued behind the rest of the deactivation
  seen.clear();
  // At this point the queue holds the second half of the deactivation and a full activation.
  // Minimising has to drop these, or the Drain below would tell a minimised window that it is
  // active.
  ShowWindow(w, SW_MINIMIZE);
  Drain();
  // The last word the program hears is the one in force: inactive and minimised.
  ASSERT_EQ(Messages(), (std::vector<UINT>{WM_ACTIVATE, WM_ACTIVATEAPP}));
  EXPECT_EQ(seen[0].wParam, MAKEWPARAM(WA_INACTIVE, 1));
  EXPECT_EQ(seen[1].wParam, 0u);
}

TEST_F(FakeBackend, MinimisingTheActiveWindowDeactivatesWithTheMinimisedFlag) {
  HWND w = MakeWindow(64, 64);
  seen.clear();
  ShowWindow(w, SW_MINIMIZE);
  ASSERT_EQ(Messages(), (std::vector<UINT>{WM_ACTIVATE, WM_ACTIVATEAPP}));
  // Low word WA_INACTIVE, high word 1: the flag tells a program that it lost the focus by being
  // minimised, where a plain loss of focus carries 0.
  EXPECT_EQ(seen[0].wParam, MAKEWPARAM(WA_INACTIVE, 1));
  seen.clear();
  ShowWindow(w, SW_RESTORE);
  EXPECT_EQ(Messages(), (std::vector<UINT>{WM_ACTIVATEAPP, WM_ACTIVATE}));
}

TEST_F(FakeBackend, MoveWindowSendsOnlyWhatChanged) {
  HWND w = MakeWindow(64, 64);
  seen.clear();
  RECT r{0, 0, 800, 600};
  AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
  // The outer corner stays at (0, 0), so only the size differs and no WM_MOVE is sent. The next
  // call keeps this size and changes only the corner.
  MoveWindow(w, 0, 0, r.right - r.left, r.bottom - r.top, TRUE);
  ASSERT_EQ(Messages(), (std::vector<UINT>{WM_SIZE}));
  EXPECT_EQ(seen[0].lParam, MAKELPARAM(800, 600));
  seen.clear();
  MoveWindow(w, -100, 5, r.right - r.left, r.bottom - r.top, TRUE);
  ASSERT_EQ(Messages(), (std::vector<UINT>{WM_MOVE}));
  // The client corner is the outer corner plus the frame: -100 + 8 = -92 and 5 + 31 = 36. Packed
  // into 16 bits, -92 reads as 65444, so a program must sign-extend the word to get the position
  // back.
  EXPECT_EQ(LOWORD(seen[0].lParam), static_cast<WORD>(-92)) << "client x, as 16 unsigned bits";
  POINT p{0, 0};
  ClientToScreen(w, &p);
  EXPECT_EQ(p.x, -92);
  EXPECT_EQ(p.y, 36);
  ScreenToClient(w, &p);
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, 0);
}

TEST_F(FakeBackend, PopupStylesHaveNoFrame) {
  RECT r{0, 0, 640, 480};
  // WS_POPUP has neither caption nor border, so the rectangle comes back unchanged, whatever the
  // other styles say.
  AdjustWindowRectEx(&r, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, FALSE, WS_EX_TOPMOST);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.right, 640);
  // The arguments are left, top, right and bottom. Left and top are subtracted and right and
  // bottom added, so 0, 0, 10, 10 becomes -1, -2, 13, 14.
  fake::SetFrame(1, 2, 3, 4);
  r = RECT{0, 0, 10, 10};
  AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
  EXPECT_EQ(r.left, -1);
  EXPECT_EQ(r.top, -2);
  EXPECT_EQ(r.right, 13);
  EXPECT_EQ(r.bottom, 14);
}

// A nameless top item holds "zoomscape", which holds "move" (commands 10 and 12), a separator and
// "quit" (506). The nameless level mirrors a menu bar, so callers take GetSubMenu(bar, 0) to reach
// the popup.
std::vector<MenuTemplateItem> TestMenu() {
  MenuTemplateItem slower{"slower", 10, 0, {}};
  MenuTemplateItem faster{"faster", 12, 0, {}};
  MenuTemplateItem separator{"", 0, MF_SEPARATOR, {}};
  MenuTemplateItem quit{"quit", 506, 0, {}};
  MenuTemplateItem move{"move", 0, MF_POPUP, {slower, faster}};
  MenuTemplateItem top{"zoomscape", 0, MF_POPUP, {move, separator, quit}};
  return {MenuTemplateItem{"", 0, MF_POPUP, {top}}};
}

TEST_F(FakeBackend, MenusAreLoadedFreshByNameAndAddressedByCommandInsideSubmenus) {
  ASSERT_TRUE(RegisterMenuResource("ZOOMSCAPE_POPUP", TestMenu()));
  EXPECT_FALSE(RegisterMenuResource("zoomscape_popup", TestMenu()));
  HMENU bar = LoadMenu(GetModuleHandle(nullptr), "zoomscape_PopUp");
  ASSERT_NE(bar, nullptr);
  HMENU popup = GetSubMenu(bar, 0);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(GetMenuItemCount(popup), 1);
  // Returns the state before the change, so each call here checks the effect of the one before it.
  // Command 12 lies two submenus below popup, which shows that MF_BYCOMMAND searches all the way
  // down.
  EXPECT_EQ(CheckMenuItem(popup, 12, MF_BYCOMMAND | MF_CHECKED), MF_UNCHECKED);
  EXPECT_EQ(CheckMenuItem(popup, 12, MF_BYCOMMAND | MF_UNCHECKED), MF_CHECKED);
  EXPECT_EQ(EnableMenuItem(popup, 10, MF_BYCOMMAND | MF_GRAYED), static_cast<BOOL>(MF_ENABLED));
  EXPECT_EQ(EnableMenuItem(popup, 10, MF_BYCOMMAND | MF_ENABLED), static_cast<BOOL>(MF_GRAYED));
  // An unknown command is told apart from any real earlier state by all bits set, which is
  // 0xFFFFFFFF here and -1 in EnableMenuItem's signed result.
  EXPECT_EQ(CheckMenuItem(popup, 99, MF_BYCOMMAND | MF_CHECKED), 0xFFFFFFFFu);
  EXPECT_EQ(EnableMenuItem(popup, 99, MF_BYCOMMAND), -1);
  // Changes the first loaded copy only; the second load further down must find 506 unchecked.
  CheckMenuItem(popup, 506, MF_BYCOMMAND | MF_CHECKED);
  const MenuObject& zoomscape = *popup->items[0].submenu;
  EXPECT_EQ(zoomscape.items[0].text, "move");
  EXPECT_TRUE(zoomscape.items[1].IsSeparator());
  EXPECT_TRUE(zoomscape.items[2].IsChecked());

  HMENU second = LoadMenu(nullptr, "ZOOMSCAPE_POPUP");
  EXPECT_EQ(GetMenuState(GetSubMenu(second, 0), 506, MF_BYCOMMAND) & MF_CHECKED, 0u)
      << "every load starts from the template";
  EXPECT_EQ(LoadMenu(nullptr, "nothing"), nullptr);

  EXPECT_TRUE(DestroyMenu(popup));
  EXPECT_FALSE(IsMenu(popup));
  EXPECT_FALSE(DestroyMenu(popup)) << "destroying twice is refused, not a crash";
  EXPECT_TRUE(IsMenu(bar));
  // Destroying a submenu also detaches it from its parent: the bar stays valid but no longer hands
  // out the dead handle, and destroying the bar afterwards does not destroy the popup twice.
  EXPECT_EQ(GetSubMenu(bar, 0), nullptr);
  EXPECT_TRUE(DestroyMenu(bar));
  EXPECT_TRUE(DestroyMenu(second));
}

TEST_F(FakeBackend, PopupMenuPostsTheScriptedChoice) {
  ASSERT_TRUE(RegisterMenuResource("m", TestMenu()));
  HWND w = MakeWindow(64, 64);
  ValidateRect(w, nullptr);
  HMENU popup = GetSubMenu(LoadMenu(nullptr, "m"), 0);
  EXPECT_FALSE(TrackPopupMenu(popup, TPM_RIGHTBUTTON, 5, 6, 0, w, nullptr)) << "dismissed by default";
  // The answer stays in force for later calls: it serves both the call that posts WM_COMMAND and
  // the last one, where TPM_RETURNCMD makes the command the return value.
  fake::SetPopupMenuAnswer(12);
  EXPECT_TRUE(TrackPopupMenu(popup, TPM_RIGHTBUTTON, 7, 8, 0, w, nullptr));
  ASSERT_EQ(fake::PopupMenus().size(), 2u);
  EXPECT_EQ(fake::PopupMenus()[1].x, 7);
  EXPECT_EQ(fake::PopupMenus()[1].flags, TPM_RIGHTBUTTON);
  const std::vector<MSG> pending = fake::PendingMessages();
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(pending[0].message, static_cast<UINT>(WM_COMMAND));
  EXPECT_EQ(LOWORD(pending[0].wParam), 12);
  EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 0, 0, 0, w, nullptr), 12);
}

TEST_F(FakeBackend, IconsAreFoundByNameWithoutRegardToCase) {
  IconImage small{32, 32, 16, std::vector<BYTE>(32 * 32, 3), std::vector<PALETTEENTRY>(16)};
  IconImage bad = small;
  // Indices run from 0 to 15, so 16 is the first one out of range; a single such pixel is enough
  // to have the whole icon refused.
  bad.pixels[5] = 16;  // outside a 16-colour palette
  EXPECT_FALSE(RegisterIconResource("broken", {bad}));
  ASSERT_TRUE(RegisterIconResource("ZOOMSCAPE_ICON", {small}));
  HICON icon = LoadIcon(GetModuleHandle(nullptr), "zoomscape_Icon");
  ASSERT_NE(icon, nullptr);
  ASSERT_NE(GetIconImages(icon), nullptr);
  EXPECT_EQ(GetIconImages(icon)->at(0).width, 32);
  EXPECT_NE(LoadIcon(nullptr, IDI_APPLICATION), nullptr);
  EXPECT_EQ(LoadIcon(GetModuleHandle(nullptr), "other"), nullptr);
  EXPECT_NE(LoadCursor(nullptr, IDC_ARROW), nullptr);
}

TEST_F(FakeBackend, PalettesKeepTheirEntriesAndSelection) {
  // LOGPALETTE declares one entry but is followed by as many as palNumEntries says, so it is laid
  // out in a byte buffer sized for four.
  std::vector<BYTE> storage(LogPaletteBytes(4));
  auto* log = reinterpret_cast<LOGPALETTE*>(storage.data());
  log->palVersion = 0x300;
  log->palNumEntries = 4;
  // Steps of 85 give reds of 0, 85, 170 and 255, so the last entry shows that the full range
  // survived.
  for (int i = 0; i < 4; ++i) log->palPalEntry[i] = PALETTEENTRY{BYTE(i * 85), 0, 0, 0};
  HPALETTE palette = CreatePalette(log);
  ASSERT_NE(palette, nullptr);
  HWND w = MakeWindow(64, 64);
  HDC dc = GetDC(w);
  EXPECT_EQ(GetDC(w), dc) << "a window keeps its own device context";
  EXPECT_EQ(SelectPalette(dc, palette, FALSE), nullptr);
  EXPECT_EQ(RealizePalette(dc), 4u);
  ASSERT_EQ(fake::SelectedPalette(dc).size(), 4u);
  EXPECT_EQ(fake::SelectedPalette(dc)[3].peRed, 255);
  EXPECT_TRUE(UnrealizeObject(palette));
  EXPECT_TRUE(DeleteObject(palette));
  EXPECT_FALSE(DeleteObject(palette));
  EXPECT_EQ(fake::LivePalettes(), 0);
  // Deleting a palette that is still selected also empties the selection, so the device context
  // does not refer to a dead object.
  EXPECT_TRUE(fake::SelectedPalette(dc).empty());
}

TEST_F(FakeBackend, DisplayModesAndScriptedModeChanges) {
  fake::SetDisplayModes({{800, 600, 32, 60}, {640, 480, 8, 60}});
  DEVMODE dm{};
  ASSERT_TRUE(EnumDisplaySettings(nullptr, 1, &dm));
  EXPECT_EQ(dm.dmPelsWidth, 640u);
  EXPECT_EQ(dm.dmBitsPerPel, 8u);
  EXPECT_FALSE(EnumDisplaySettings(nullptr, 2, &dm));
  HDC screen = GetDC(nullptr);
  // The desktop's own mode, which need not be in the scripted list. The same screen context then
  // follows each mode change without being fetched again.
  EXPECT_EQ(GetDeviceCaps(screen, HORZRES), 1024);
  EXPECT_EQ(GetDeviceCaps(screen, VREFRESH), 75);

  dm = DEVMODE{};
  dm.dmSize = sizeof dm;
  // Only members named in dmFields count. dmBitsPerPel is set to 8 below without DM_BITSPERPEL, so
  // the depth stays at the desktop's 16.
  dm.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
  dm.dmPelsWidth = 640;
  dm.dmPelsHeight = 480;
  dm.dmBitsPerPel = 8;
  EXPECT_EQ(ChangeDisplaySettings(&dm, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);
  EXPECT_EQ(GetDeviceCaps(screen, HORZRES), 640);
  EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 16) << "bits unchanged without DM_BITSPERPEL";
  fake::SetChangeDisplayResult(DISP_CHANGE_BADMODE);
  EXPECT_EQ(ChangeDisplaySettings(&dm, CDS_FULLSCREEN), DISP_CHANGE_BADMODE);
  // A null mode asks for the desktop's mode back, and it succeeds although the call before it was
  // refused.
  EXPECT_EQ(ChangeDisplaySettings(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
  EXPECT_EQ(GetDeviceCaps(screen, HORZRES), 1024);
  std::vector<std::string> args;
  for (const fake::Call& c : fake::Calls())
    if (c.name == "ChangeDisplaySettings") args.push_back(c.args);
  // Refused calls are recorded too. 0x180000 is DM_PELSWIDTH (0x80000) with DM_PELSHEIGHT
  // (0x100000), and the log shows the 8 bits as passed although they were ignored.
  EXPECT_EQ(args, (std::vector<std::string>{"640x480x8 fields=0x180000 flags=0x4",
                                            "640x480x8 fields=0x180000 flags=0x4", "null flags=0x0"}));
}

TEST_F(FakeBackend, PixelFormatsAndContexts) {
  PIXELFORMATDESCRIPTOR palettised = fake::LastPixelFormatRequest();
  palettised.nSize = 40;
  palettised.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_NEED_PALETTE;
  palettised.cColorBits = 8;
  fake::SetPixelFormats({palettised, palettised});
  HWND w = MakeWindow(64, 64);
  HDC dc = GetDC(w);
  PIXELFORMATDESCRIPTOR pfd{};
  // Pixel formats are numbered from 1: with two in the list, 2 is the last and 3 answers 0.
  EXPECT_EQ(DescribePixelFormat(dc, 2, sizeof pfd, &pfd), 2);
  EXPECT_EQ(pfd.cColorBits, 8);
  EXPECT_EQ(DescribePixelFormat(dc, 3, sizeof pfd, &pfd), 0);
  PIXELFORMATDESCRIPTOR request{};
  request.cColorBits = 32;
  // The request wants 32 bits and both formats have 8, yet 1 is answered: the fake does not match
  // formats, and a test that needs another choice scripts it with SetChosenPixelFormat.
  EXPECT_EQ(ChoosePixelFormat(dc, &request), 1);
  EXPECT_EQ(fake::LastPixelFormatRequest().cColorBits, 32);
  EXPECT_EQ(wglCreateContext(dc), nullptr) << "no context before a format is set";
  ASSERT_TRUE(SetPixelFormat(dc, 1, &request));
  EXPECT_FALSE(SetPixelFormat(dc, 2, &request)) << "a window's format is set once";
  EXPECT_EQ(GetPixelFormat(dc), 1);
  HGLRC rc = wglCreateContext(dc);
  ASSERT_NE(rc, nullptr);
  EXPECT_TRUE(wglMakeCurrent(dc, rc));
  EXPECT_EQ(wglGetCurrentContext(), rc);
  // Releases the context before it is deleted, the order a program is expected to keep.
  EXPECT_TRUE(wglMakeCurrent(nullptr, nullptr));
  EXPECT_TRUE(wglDeleteContext(rc));
  EXPECT_EQ(fake::LiveContexts(), 0);

  fake::SetChosenPixelFormat(0);
  EXPECT_EQ(ChoosePixelFormat(dc, &request), 0);
  fake::SetCreateContextFails(true);
  EXPECT_EQ(wglCreateContext(dc), nullptr);
}

TEST_F(FakeBackend, SwapControlEntryPointsAreScripted) {
  auto set = reinterpret_cast<PFNWGLSWAPINTERVALEXTPROC>(wglGetProcAddress("wglSwapIntervalEXT"));
  ASSERT_NE(set, nullptr);
  // -1 means that no interval has been set yet, which keeps it distinct from 0, swapping without
  // waiting.
  EXPECT_EQ(fake::SwapInterval(), -1);
  EXPECT_TRUE(set(1));
  EXPECT_EQ(fake::SwapInterval(), 1);
  fake::SetProcAddressFound("wglGetSwapIntervalEXT", false);
  EXPECT_EQ(wglGetProcAddress("wglGetSwapIntervalEXT"), nullptr);
  EXPECT_FALSE(CanSetSwapInterval()) << "not settable unless scripted";
  fake::SetSwapIntervalSettable(true);
  EXPECT_TRUE(CanSetSwapInterval());
}

TEST_F(FakeBackend, TheClockMovesOnlyWhenScripted) {
  LARGE_INTEGER f, c;
  ASSERT_TRUE(QueryPerformanceFrequency(&f));
  EXPECT_EQ(f.QuadPart, 10000000);
  fake::SetCounter(100);
  fake::SetCounterStepPerRead(5);
  QueryPerformanceCounter(&c);
  // A read returns the counter and then advances it: 100, then 105, leaving 110. The sleep adds
  // its 1000 ticks even for 0 ms, hence 1110. fake::Counter looks without advancing, so it can be
  // checked repeatedly.
  EXPECT_EQ(c.QuadPart, 100);
  QueryPerformanceCounter(&c);
  EXPECT_EQ(c.QuadPart, 105);
  fake::SetSleepAdvance(1000);
  Sleep(0);
  EXPECT_EQ(fake::Counter(), 1110);
  std::vector<DWORD> asked;
  fake::SetSleepHook([&](DWORD ms) { asked.push_back(ms); });
  Sleep(0);
  Sleep(7);
  EXPECT_EQ(asked, (std::vector<DWORD>{0, 7}));
  EXPECT_EQ(fake::Counter(), 1110) << "the hook replaces the advance";
}

TEST_F(FakeBackend, BoxesConsoleAndSystemAreRecordedAndScripted) {
  std::vector<std::string> duringBox;
  fake::SetMessageBoxHook([&](const fake::MessageBoxCall& c) { duringBox.push_back(c.text); });
  EXPECT_EQ(MessageBox(nullptr, "GL_EXT_packed_pixels not supported", "Zoomscape Error", MB_OK), IDOK);
  ASSERT_EQ(fake::MessageBoxes().size(), 1u);
  EXPECT_EQ(fake::MessageBoxes()[0].caption, "Zoomscape Error");
  EXPECT_EQ(duringBox, (std::vector<std::string>{"GL_EXT_packed_pixels not supported"}));

  EXPECT_TRUE(AllocConsole());
  EXPECT_FALSE(AllocConsole());
  DWORD written = 0;
  // The text is 18 characters long, counting the space before the line end and the line end
  // itself; the count written must match.
  EXPECT_TRUE(WriteConsole(GetStdHandle(STD_OUTPUT_HANDLE), "windowed 640x480 \n", 18, &written, nullptr));
  EXPECT_EQ(written, 18u);
  EXPECT_FALSE(WriteConsole(GetStdHandle(STD_INPUT_HANDLE), "x", 1, &written, nullptr));
  EXPECT_EQ(fake::ConsoleOutput(), "windowed 640x480 \n");

  SYSTEM_INFO info{};
  GetSystemInfo(&info);
  EXPECT_EQ(info.wProcessorArchitecture, PROCESSOR_ARCHITECTURE_INTEL);
  EXPECT_EQ(info.wProcessorLevel, 6);
  info.wProcessorArchitecture = PROCESSOR_ARCHITECTURE_AMD64;
  fake::SetSystemInfo(info);
  GetSystemInfo(&info);
  EXPECT_EQ(info.wProcessorArchitecture, PROCESSOR_ARCHITECTURE_AMD64);
  OSVERSIONINFO version{};
  // The structure is five 4-byte members and a 128-byte string, 148 bytes. Callers must fill in
  // the size first, and zero is refused.
  EXPECT_FALSE(GetVersionEx(&version)) << "the size member must say 148";
  version.dwOSVersionInfoSize = sizeof version;
  ASSERT_TRUE(GetVersionEx(&version));
  EXPECT_EQ(version.dwBuildNumber, 2600u);
  EXPECT_STREQ(version.szCSDVersion, "Service Pack 2");
}

TEST_F(FakeBackend, ResetForgetsEverything) {
  MakeWindow(64, 64);
  // Moved off the origin so that the check for 0 after Reset proves something.
  fake::SetCursor(5, 5);
  PostQuitMessage(0);
  fake::Reset();
  EXPECT_EQ(fake::LiveWindows(), 0);
  EXPECT_FALSE(fake::QuitPosted());
  EXPECT_TRUE(fake::Calls().empty());
  EXPECT_EQ(fake::Cursor().x, 0);
  EXPECT_EQ(CreateWindowEx(0, "TestClass", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr)
      << "classes are forgotten too";
}

// The rasteriser's threads by the screen's pixels: two up to 1920x1080, eight at 3840x2160,
// never more than the processors.
TEST(RasterThreads, FollowTheScreensPixels) {
  struct Case {
    uint64_t pixels;
    unsigned processors;
    int threads;
  } cases[] = {
      {0, 15, 2},                 // no screen known
      {640 * 480, 15, 2},
      {1920 * 1080, 15, 2},
      {2560 * 1440, 15, 4},       // 3.56 halves of 1080p
      {3840 * 2160, 15, 8},
      {7680 * 4320, 15, 15},      // as many as there are processors
      {3840 * 2160, 4, 4},
      {3840 * 2160, 1, 2},        // at least two
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RasterThreadsForPixels(c.pixels, c.processors), c.threads)
        << c.pixels << " pixels, " << c.processors << " processors";
  }
}

// A count in the user's environment stands.
TEST(RasterThreads, KeepTheUsersOwnSetting) {
  const char* before = std::getenv("LP_NUM_THREADS");
  // Copied because setenv and unsetenv may invalidate the text getenv pointed to; afterwards
  // before is used only to tell whether the variable was set.
  const std::string saved = before ? before : "";
  setenv("LP_NUM_THREADS", "5", 1);
  ChooseRasterThreads(3840, 2160);
  EXPECT_STREQ(std::getenv("LP_NUM_THREADS"), "5");
  unsetenv("LP_NUM_THREADS");
  ChooseRasterThreads(640, 480);
  // The choice is handed on through the environment variable itself. This small screen gives the
  // minimum of two, so the expected value does not depend on the machine's processors.
  EXPECT_STREQ(std::getenv("LP_NUM_THREADS"), "2");
  // An unset variable is restored as unset, not as an empty text, since the two differ for whoever
  // reads it next.
  if (before) setenv("LP_NUM_THREADS", saved.c_str(), 1);
  else unsetenv("LP_NUM_THREADS");
}

}  // namespace
