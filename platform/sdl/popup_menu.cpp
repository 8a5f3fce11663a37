// TrackPopupMenu: a nested loop that draws a popup menu with Dear ImGui over the last
// picture the window presented, until an item is chosen, the user clicks outside the menu
// or presses Escape. The chosen command is posted to the owner as WM_COMMAND.
//
// Supports: check marks, greyed items, separators, submenus that open on hover (to the left
// where the window has no room on the right), selection with the left button and, with
// TPM_RIGHTBUTTON, also with the right one. Nothing else of the program runs meanwhile.

#include <GL/gl.h>
#include <SDL.h>
#include <backends/imgui_impl_opengl2.h>
#include <imgui.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/menu_object.h"
#include "platform/sdl/popup_host.h"
#include "platform/win32.h"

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
// turn and the rest waits for the next frame.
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

  // Events that belong to the program itself go back to the queue once the menu is closed.
  void GiveBack() {
    for (SDL_Event& event : keep) SDL_PushEvent(&event);
    keep.clear();
  }

 private:
  // True when the turn must end here.
  bool Handle(const SDL_Event& event, TurnInput& turn) {
    switch (event.type) {
      case SDL_MOUSEMOTION:
        io.MousePos = ImVec2(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y));
        return false;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        return Button(event.button);
      case SDL_KEYDOWN:
        if (event.key.keysym.sym == SDLK_ESCAPE) turn.escape = true;
        return turn.escape;
      case SDL_KEYUP:
      case SDL_TEXTINPUT:
      case SDL_TEXTEDITING:
      case SDL_MOUSEWHEEL:
        return false;  // the menu has no use for them, and they were meant for it
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
            event.window.event == SDL_WINDOWEVENT_MOVED ||
            event.window.event == SDL_WINDOWEVENT_ENTER ||
            event.window.event == SDL_WINDOWEVENT_LEAVE) {
          keep.push_back(event);
          return false;
        }
        keep.push_back(event);
        turn.leave = true;  // focus lost, resized, minimised, closed: a menu does not stay
        return true;
      default:
        keep.push_back(event);
        if (event.type == SDL_QUIT) {
          turn.leave = true;
          return true;
        }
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
  std::vector<SDL_Event> keep;
};

// Draws the items of one menu level; the chosen command, if any, goes to *chosen.
void DrawItems(const MenuObject& menu, bool* picked, UINT* chosen) {
  for (size_t i = 0; i < MenuItemCount(menu); ++i) {
    const MenuEntry& item = MenuItemAt(menu, i);
    ImGui::PushID(static_cast<int>(i));
    const bool enabled = (item.flags & (MF_GRAYED | MF_DISABLED)) == 0;
    if (item.flags & MF_SEPARATOR) {
      ImGui::Separator();
    } else if (item.submenu != nullptr) {
      if (ImGui::BeginMenu(item.text.c_str(), enabled)) {
        DrawItems(*item.submenu, picked, chosen);
        ImGui::EndMenu();
      }
    } else if (ImGui::MenuItem(item.text.c_str(), nullptr, (item.flags & MF_CHECKED) != 0, enabled)) {
      *picked = true;
      *chosen = item.id;
    }
    ImGui::PopID();
  }
}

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

// Runs the menu; true when an item was chosen.
bool RunMenu(SDL_Window* window, const MenuObject& menu, ImVec2 at, bool rightButtonSelects,
             UINT* chosen) {
  int width = 0, height = 0;
  SDL_GL_GetDrawableSize(window, &width, &height);
  FrozenPicture picture;
  picture.Capture(width, height);

  MenuSession session;
  ImGuiIO& io = ImGui::GetIO();
  MenuInput input(io, rightButtonSelects, at);
  bool picked = false;
  // A popup needs a frame to measure itself and one more to settle after each change.
  int busyFrames = 3;
  uint64_t last = SDL_GetPerformanceCounter();
  for (int frame = 0;; ++frame) {
    const TurnInput turn = input.Take(busyFrames <= 0);
    if (turn.any) busyFrames = 3;
    if (turn.escape || turn.leave) break;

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
    if (open) {
      DrawItems(menu, &picked, chosen);
      ImGui::EndPopup();
    }
    ImGui::Render();
    picture.Draw();
    ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
    Present(window);
    --busyFrames;
    if (picked || !open) break;  // chosen, or closed by a click outside
  }
  // The frame under the menu comes back until the zoom draws its next one.
  picture.Draw();
  Present(window);
  input.GiveBack();
  return picked;
}

}  // namespace

BOOL TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int, HWND hWnd, const RECT*) {
  const MenuObject* menu = MenuFromHandle(hMenu);
  SDL_Window* window = PopupHostWindow(hWnd);
  if (menu == nullptr || window == nullptr) return FALSE;
  POINT at{x, y};
  ScreenToClient(hWnd, &at);
  UINT chosen = 0;
  const bool rightButtonSelects = (uFlags & TPM_RIGHTBUTTON) != 0;
  if (!RunMenu(window, *menu, ImVec2(static_cast<float>(at.x), static_cast<float>(at.y)),
               rightButtonSelects, &chosen))
    return TRUE;
  PostMessage(hWnd, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
  return TRUE;
}
