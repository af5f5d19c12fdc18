#pragma once
// The window's news as the player takes it: quitting, the keys it knows,
// the left button, and the window shrinking away or coming back. Keys are
// by position on the keyboard, whatever the layout prints on them.
#include <cstdint>

namespace stagwerk {

enum class Key : uint8_t {
  Other,
  Escape,
  Left,
  Right,
  Comma,
  Period,
  Space,
  PageUp,
  PageDown,
  Home,
  LeftBracket,
  RightBracket,
  Backspace,
  L,
  M,
  K,
  F,
  Enter,  // either Return or the keypad's Enter
  Tab,
};

struct KeyPress {
  Key key = Key::Other;
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool repeat = false;  // held down, not pressed again
};

enum class WindowEventKind : uint8_t {
  Other,  // nothing the player takes
  Quit,   // the window closed, or the session ends
  KeyDown,
  KeyUp,
  LeftDown,  // the left mouse button, at x, y
  LeftUp,
  MouseMove,  // to x, y
  Resized,    // to x by y pixels
  Minimized,
  Restored,  // or maximised
};

struct WindowEvent {
  WindowEventKind kind = WindowEventKind::Other;
  KeyPress key;
  int x = 0;
  int y = 0;
};

// The next event, waiting up to waitMs for one (0: none queued returns at
// once). False when none came.
bool NextWindowEvent(WindowEvent& event, int waitMs);

}  // namespace stagwerk
