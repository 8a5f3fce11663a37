// The popup menu behind TrackPopupMenu: a nested loop that draws the menu with Dear ImGui
// over the last picture the window presented, until an item is chosen, the user clicks
// outside the menu or presses Escape.
//
// Supports: check marks, greyed items, separators, submenus that open on hover (to the left
// where the window has no room on the right), selection with the left button and, with
// TPM_RIGHTBUTTON, also with the right one. Nothing else of the program runs meanwhile.

// The layer's declarations come first: they settle APIENTRY before GL/gl.h looks at it.
#include "platform/menu_object.h"
#include "platform/sdl/popup_menu.h"
#include "platform/sdl/sdl_signals.h"
#include "platform/win32.h"

#include <GL/gl.h>
#include <SDL.h>
#include <backends/imgui_impl_opengl2.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The picture under the menu: read once from the buffer the last frame was drawn to (the
// default read buffer: the back one of a double-buffered window, which still holds the
// presented frame, or the only one) and drawn again under every frame of the menu.
class FrozenPicture {
 public:
  void Capture(int width, int height) {
    this->width = width;
    this->height = height;
    pixels.assign(static_cast<size_t>(width) * height * 4, 0);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glPopClientAttrib();
  }

  void Draw() const {
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glViewport(0, 0, width, height);
    // Fragments of glDrawPixels are textured, fogged and blended like any other.
    const GLenum off[] = {GL_TEXTURE_2D, GL_BLEND, GL_ALPHA_TEST, GL_DEPTH_TEST, GL_FOG,
                          GL_SCISSOR_TEST, GL_STENCIL_TEST, GL_LIGHTING};
    for (GLenum cap : off) glDisable(cap);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelZoom(1.0f, 1.0f);
    glRasterPos2f(-1.0f, -1.0f);
    glDrawPixels(width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopClientAttrib();
    glPopAttrib();
  }

 private:
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
};

// What the loop learnt from the events of one turn.
struct TurnInput {
  bool any = false;     // something happened: draw a few frames
  bool escape = false;  // close without a command
  bool leave = false;   // the window needs the program's own handling: close the menu
};

// Turns SDL events into ImGui input. ImGui reads the button state once per frame, so a
// press and its release in the same turn would be lost: every button change ends the
// turn and the rest waits for the next frame. Events the menu has no use for go to the
// layer, which queues them for the program.
class MenuInput {
 public:
  MenuInput(ImGuiIO& io, bool rightButtonSelects, ImVec2 start)
      : io(io), rightButtonSelects(rightButtonSelects) {
    io.MousePos = start;
  }

  TurnInput Take(bool wait) {
    TurnInput turn;
    SDL_Event event;
    bool have = wait ? SDL_WaitEventTimeout(&event, 200) == 1 : SDL_PollEvent(&event) == 1;
    for (; have; have = SDL_PollEvent(&event)) {
      turn.any = true;
      if (Handle(event, turn)) break;
    }
    return turn;
  }

 private:
  // True when the turn must end here.
  bool Handle(const SDL_Event& event, TurnInput& turn) {
    switch (event.type) {
      case SDL_MOUSEMOTION:
        io.MousePos = ImVec2(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y));
        sdl_platform::ForwardEvent(event);  // the cursor position follows the pointer
        return false;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        return Button(event.button);
      case SDL_KEYDOWN:
        // Escape closes the menu only; it must not reach the program as a key.
        if (event.key.keysym.sym == SDLK_ESCAPE) turn.escape = true;
        return turn.escape;
      case SDL_KEYUP:
      case SDL_TEXTINPUT:
      case SDL_TEXTEDITING:
      case SDL_MOUSEWHEEL:
        return false;  // typed at the menu, which has no use for them
      case SDL_WINDOWEVENT:
        sdl_platform::ForwardEvent(event);
        switch (event.window.event) {
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_MOVED:
          case SDL_WINDOWEVENT_ENTER:
          case SDL_WINDOWEVENT_LEAVE:
          case SDL_WINDOWEVENT_TAKE_FOCUS:
          case SDL_WINDOWEVENT_SHOWN:
            return false;
          default:
            turn.leave = true;  // focus lost, resized, minimised, closed: the menu goes
            return true;
        }
      case SDL_QUIT:
        sdl_platform::ForwardEvent(event);
        turn.leave = true;
        return true;
      default:
        sdl_platform::ForwardEvent(event);
        return false;
    }
  }

  bool Button(const SDL_MouseButtonEvent& button) {
    const bool down = button.type == SDL_MOUSEBUTTONDOWN;
    io.MousePos = ImVec2(static_cast<float>(button.x), static_cast<float>(button.y));
    if (button.button == SDL_BUTTON_LEFT) left = down;
    else if (button.button == SDL_BUTTON_RIGHT) right = down;
    else return false;
    // A click outside closes the menu whichever button it was; only the permitted
    // buttons choose an item, and ImGui chooses with its first button.
    io.MouseDown[0] = left || (rightButtonSelects && right);
    io.MouseDown[1] = right && !rightButtonSelects;
    return true;
  }

  ImGuiIO& io;
  bool rightButtonSelects;
  bool left = false;
  bool right = false;
};

// Whether the pointer rests on the item just drawn, in its own menu (not in a submenu
// that covers it), greyed or not.
bool PointerOnItem() {
  return ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenBlockedByPopup |
                              ImGuiHoveredFlags_AllowWhenDisabled);
}

// Closes the submenus open below the menu level being drawn.
void CloseSubmenusOfThisLevel() {
  ImGuiContext& g = *ImGui::GetCurrentContext();
  if (g.OpenPopupStack.Size > g.BeginPopupStack.Size)
    ImGui::ClosePopupToLevel(g.BeginPopupStack.Size, true);
}

// Where the items of the menu are, for tests that choose an item by its text: with
// ZOOMSCAPE_MENU_ITEMS naming a file, it holds one line per item shown,
// "PATH<TAB>LEFT TOP RIGHT BOTTOM" in client pixels, PATH being the texts from the top item
// down joined by "/" (texts repeat across the menu, paths do not). A popup measures itself
// in its first frame and a submenu may move in its second, so the file is written only once
// the items have stood still for a frame: a test never points at a place where an item is
// not. It is replaced whole, so a reader never sees half of it.
class ItemReport {
 public:
  ItemReport() {
    const char* file = std::getenv("ZOOMSCAPE_MENU_ITEMS");
    if (file != nullptr && *file != '\0') path = file;
  }
  bool On() const { return !path.empty(); }
  // The item just drawn.
  void Item(const std::string& itemPath) {
    Item(itemPath, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  }
  void Item(const std::string& itemPath, ImVec2 min, ImVec2 max) {
    if (!On()) return;
    char line[64];
    std::snprintf(line, sizeof line, "\t%d %d %d %d\n", static_cast<int>(min.x),
                  static_cast<int>(min.y), static_cast<int>(max.x), static_cast<int>(max.y));
    frame += itemPath + line;
  }
  // After a frame's items: true while they still move, so that more frames are drawn
  // until they rest and the file can tell where they are.
  bool EndFrame() {
    if (!On()) return false;
    const bool moved = frame != previous;
    if (!moved && frame != written) {
      Write();
      written = frame;
    }
    previous.swap(frame);
    frame.clear();
    return moved;
  }

 private:
  void Write() const {
    const std::string temporary = path + ".new";
    if (FILE* out = std::fopen(temporary.c_str(), "w")) {
      const bool ok = std::fputs(frame.c_str(), out) >= 0;
      if (std::fclose(out) == 0 && ok) std::rename(temporary.c_str(), path.c_str());
    }
  }

  std::string path;
  std::string frame;     // the items of the frame being drawn
  std::string previous;  // those of the frame before
  std::string written;   // those in the file
};

// Draws the items of one menu level; the chosen command, if any, goes to *chosen. Only the
// submenu of the item under the pointer stays open: ImGui keeps a submenu open while the
// pointer seems to head for it, and a pointer that stops on the way (on the next item
// down, say) would leave it open beside the item it rests on. *changed: a submenu was
// closed, so a few more frames are needed to open the next one. `above`: the path of the
// level's popup item, for the report.
void DrawItems(const MenuObject& menu, const std::string& above, ItemReport* report,
               bool* picked, UINT* chosen, bool* changed) {
  for (size_t i = 0; i < menu.items.size(); ++i) {
    const MenuItem& item = menu.items[i];
    // Texts repeat across the menu (" 640 x 480 ", "linear"); positions keep them apart.
    ImGui::PushID(static_cast<int>(i));
    const bool enabled = !item.IsGrayed();
    const std::string path = above.empty() ? item.text : above + "/" + item.text;
    bool ownSubmenuOpen = false;
    if (item.IsSeparator()) {
      ImGui::Separator();
    } else if (item.IsPopup()) {
      // An open submenu is the current window once BeginMenu returns: its item's place is
      // the row the parent's cursor stood on.
      const ImVec2 row = ImGui::GetCursorScreenPos();
      const ImVec2 rowEnd(row.x + ImGui::GetContentRegionAvail().x,
                          row.y + ImGui::GetTextLineHeightWithSpacing());
      ownSubmenuOpen = ImGui::BeginMenu(item.text.c_str(), enabled);
      if (ownSubmenuOpen) report->Item(path, row, rowEnd);
      else report->Item(path);
      if (ownSubmenuOpen) {
        DrawItems(*item.submenu, path, report, picked, chosen, changed);
        ImGui::EndMenu();
      }
    } else {
      if (ImGui::MenuItem(item.text.c_str(), nullptr, item.IsChecked(), enabled)) {
        *picked = true;
        *chosen = item.id;
      }
      report->Item(path);
    }
    if (!item.IsSeparator() && !ownSubmenuOpen && PointerOnItem()) {
      const ImGuiContext& g = *ImGui::GetCurrentContext();
      *changed = *changed || g.OpenPopupStack.Size > g.BeginPopupStack.Size;
      CloseSubmenusOfThisLevel();
    }
    ImGui::PopID();
  }
}

// The program's uploads leave a row length and skips in the unpack state; ImGui's font
// upload assumes the defaults, so they hold while the menu is open and come back after.
class NeutralPixelStore {
 public:
  NeutralPixelStore() {
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_SWAP_BYTES, 0);
    glPixelStorei(GL_UNPACK_LSB_FIRST, 0);
  }
  ~NeutralPixelStore() { glPopClientAttrib(); }
  NeutralPixelStore(const NeutralPixelStore&) = delete;
  NeutralPixelStore& operator=(const NeutralPixelStore&) = delete;
};

// One ImGui context for the time the menu is open; its font texture lives in the window's
// current OpenGL context and goes with the menu.
class MenuSession {
 public:
  MenuSession() {
    context = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    ImGui::StyleColorsDark();
    ImGuiStyle& style = ImGui::GetStyle();
    style.Colors[ImGuiCol_PopupBg].w = 1.0f;  // the moving picture never shows through
    style.PopupRounding = 0.0f;
    ImGui_ImplOpenGL2_Init();
  }
  ~MenuSession() {
    ImGui_ImplOpenGL2_Shutdown();
    ImGui::DestroyContext(context);
  }
  MenuSession(const MenuSession&) = delete;
  MenuSession& operator=(const MenuSession&) = delete;

 private:
  ImGuiContext* context = nullptr;
};

void Present(SDL_Window* window) {
  int doubleBuffer = 0;
  SDL_GL_GetAttribute(SDL_GL_DOUBLEBUFFER, &doubleBuffer);
  if (doubleBuffer) SDL_GL_SwapWindow(window);
  else glFinish();
}

// Runs the menu over the window; the chosen command (*picked set), or 0.
UINT RunMenu(SDL_Window* window, const MenuObject& menu, int width, int height, ImVec2 at,
             ImVec2 pointer, bool rightButtonSelects, bool* picked) {
  FrozenPicture picture;
  picture.Capture(width, height);

  NeutralPixelStore pixelStore;
  MenuSession session;
  ImGuiIO& io = ImGui::GetIO();
  MenuInput input(io, rightButtonSelects, pointer);
  UINT chosen = 0;
  ItemReport report;
  // A popup needs a frame to measure itself and one more to settle after each change.
  int busyFrames = 3;
  uint64_t last = SDL_GetPerformanceCounter();
  for (int frame = 0;; ++frame) {
    const TurnInput turn = input.Take(busyFrames <= 0);
    if (turn.any) busyFrames = 3;
    // A request to end closes the menu; the layer asks the window to close.
    if (turn.escape || turn.leave || sdl_platform::TerminationRequested()) break;

    const uint64_t now = SDL_GetPerformanceCounter();
    io.DeltaTime = std::max(1e-4f, static_cast<float>(double(now - last) / SDL_GetPerformanceFrequency()));
    last = now;
    io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
    ImGui_ImplOpenGL2_NewFrame();
    ImGui::NewFrame();
    if (frame == 0) {
      ImGui::SetNextWindowPos(at);
      ImGui::OpenPopup("##popup");
    }
    const bool open = ImGui::BeginPopup("##popup");
    bool changed = false;
    if (open) {
      DrawItems(menu, "", &report, picked, &chosen, &changed);
      ImGui::EndPopup();
    }
    if (report.EndFrame()) changed = true;
    if (changed) busyFrames = 3;
    ImGui::Render();
    picture.Draw();
    ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
    Present(window);
    --busyFrames;
    if (*picked || !open) break;  // chosen, or closed by a click outside
  }
  // The picture without the menu stays until the zoom draws its next frame.
  picture.Draw();
  Present(window);
  return *picked ? chosen : 0;
}

}  // namespace

namespace sdl_platform {

UINT RunPopupMenu(const PopupRequest& request) {
  const MenuObject* menu = request.menu;
  // Without a current context there is nothing to draw with.
  if (menu == nullptr || request.context == nullptr || request.width <= 0 || request.height <= 0)
    return 0;
  const POINT pointer = PointerInClient(request.owner);
  bool picked = false;
  const UINT chosen = RunMenu(
      request.window, *menu, request.width, request.height,
      ImVec2(static_cast<float>(request.client.x), static_cast<float>(request.client.y)),
      ImVec2(static_cast<float>(pointer.x), static_cast<float>(pointer.y)),
      (request.flags & TPM_RIGHTBUTTON) != 0, &picked);
  // An item may carry the number 0, and choosing it is still a command; 0 is also the
  // answer for a dismissed menu, so such a choice is posted here.
  if (picked && chosen == 0 && (request.flags & TPM_RETURNCMD) == 0)
    PostMessage(request.owner, WM_COMMAND, 0, 0);
  return chosen;
}

}  // namespace sdl_platform
