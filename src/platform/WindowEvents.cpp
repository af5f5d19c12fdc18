#include "platform/WindowEvents.h"

#include <SDL2/SDL.h>

namespace stagwerk {

namespace {

Key KeyOf(SDL_Scancode code) {
  switch (code) {
    case SDL_SCANCODE_ESCAPE: return Key::Escape;
    case SDL_SCANCODE_LEFT: return Key::Left;
    case SDL_SCANCODE_RIGHT: return Key::Right;
    case SDL_SCANCODE_COMMA: return Key::Comma;
    case SDL_SCANCODE_PERIOD: return Key::Period;
    case SDL_SCANCODE_SPACE: return Key::Space;
    case SDL_SCANCODE_PAGEUP: return Key::PageUp;
    case SDL_SCANCODE_PAGEDOWN: return Key::PageDown;
    case SDL_SCANCODE_HOME: return Key::Home;
    case SDL_SCANCODE_LEFTBRACKET: return Key::LeftBracket;
    case SDL_SCANCODE_RIGHTBRACKET: return Key::RightBracket;
    case SDL_SCANCODE_BACKSPACE: return Key::Backspace;
    case SDL_SCANCODE_L: return Key::L;
    case SDL_SCANCODE_M: return Key::M;
    case SDL_SCANCODE_K: return Key::K;
    case SDL_SCANCODE_F: return Key::F;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: return Key::Enter;
    case SDL_SCANCODE_TAB: return Key::Tab;
    default: return Key::Other;
  }
}

KeyPress PressOf(const SDL_KeyboardEvent& key) {
  KeyPress press;
  press.key = KeyOf(key.keysym.scancode);
  press.shift = (key.keysym.mod & KMOD_SHIFT) != 0;
  press.ctrl = (key.keysym.mod & KMOD_CTRL) != 0;
  press.alt = (key.keysym.mod & KMOD_ALT) != 0;
  press.repeat = key.repeat != 0;
  return press;
}

WindowEvent Translate(const SDL_Event& e) {
  WindowEvent out;
  using K = WindowEventKind;
  switch (e.type) {
    case SDL_QUIT: out.kind = K::Quit; break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      out.kind = e.type == SDL_KEYDOWN ? K::KeyDown : K::KeyUp;
      out.key = PressOf(e.key);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.button != SDL_BUTTON_LEFT) break;
      out.kind = e.type == SDL_MOUSEBUTTONDOWN ? K::LeftDown : K::LeftUp;
      out.x = e.button.x;
      out.y = e.button.y;
      break;
    case SDL_MOUSEMOTION:
      out.kind = K::MouseMove;
      out.x = e.motion.x;
      out.y = e.motion.y;
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          out.kind = K::Resized;
          out.x = e.window.data1;
          out.y = e.window.data2;
          break;
        case SDL_WINDOWEVENT_MINIMIZED: out.kind = K::Minimized; break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED: out.kind = K::Restored; break;
        case SDL_WINDOWEVENT_CLOSE: out.kind = K::Quit; break;
        default: break;
      }
      break;
    default: break;
  }
  return out;
}

}  // namespace

bool NextWindowEvent(WindowEvent& event, int waitMs) {
  SDL_Event e;
  const bool got = waitMs > 0 ? SDL_WaitEventTimeout(&e, waitMs) != 0 : SDL_PollEvent(&e) != 0;
  if (got) event = Translate(e);
  return got;
}

}  // namespace stagwerk
