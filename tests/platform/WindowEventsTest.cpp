// SDL's events as the player takes them: keys by position with their
// modifiers, only the left button, and the window's own news.
#include "platform/WindowEvents.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

namespace stagwerk {
namespace {

TEST(WindowEvents, TranslatesWhatThePlayerTakesAndNothingElse) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  const auto push = [](SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); };
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.scancode = SDL_SCANCODE_KP_ENTER;
  e.key.keysym.mod = KMOD_RALT;
  e.key.repeat = 1;
  push(e);
  e.type = SDL_KEYUP;
  e.key.keysym.scancode = SDL_SCANCODE_LEFT;
  e.key.keysym.mod = KMOD_LSHIFT | KMOD_RCTRL;
  e.key.repeat = 0;
  push(e);
  e = {};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_RIGHT;
  push(e);
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 3;
  e.button.y = 470;
  push(e);
  e = {};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = 9;
  e.motion.y = 1;
  push(e);
  e = {};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
  e.window.data1 = 320;
  e.window.data2 = 200;
  push(e);
  e.window.event = SDL_WINDOWEVENT_MAXIMIZED;
  push(e);
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  push(e);

  using K = WindowEventKind;
  WindowEvent w;
  ASSERT_TRUE(NextWindowEvent(w, 0));
  EXPECT_EQ(w.kind, K::KeyDown);
  EXPECT_EQ(w.key.key, Key::Enter);
  EXPECT_TRUE(w.key.alt && w.key.repeat && !w.key.shift && !w.key.ctrl);
  ASSERT_TRUE(NextWindowEvent(w, 0));
  EXPECT_EQ(w.kind, K::KeyUp);
  EXPECT_EQ(w.key.key, Key::Left);
  EXPECT_TRUE(w.key.shift && w.key.ctrl && !w.key.alt && !w.key.repeat);
  ASSERT_TRUE(NextWindowEvent(w, 0));
  EXPECT_EQ(w.kind, K::Other);  // the right button
  ASSERT_TRUE(NextWindowEvent(w, 0));
  EXPECT_EQ(w.kind, K::LeftDown);
  EXPECT_EQ(w.x, 3);
  EXPECT_EQ(w.y, 470);
  ASSERT_TRUE(NextWindowEvent(w, 0));
  EXPECT_EQ(w.kind, K::MouseMove);
  EXPECT_EQ(w.x, 9);
  ASSERT_TRUE(NextWindowEvent(w, 0));
  EXPECT_EQ(w.kind, K::Resized);
  EXPECT_EQ(w.x, 320);
  EXPECT_EQ(w.y, 200);
  ASSERT_TRUE(NextWindowEvent(w, 0));
  EXPECT_EQ(w.kind, K::Restored);
  ASSERT_TRUE(NextWindowEvent(w, 0));
  EXPECT_EQ(w.kind, K::Quit);
  // Nothing queued: back at once, or after the wait.
  EXPECT_FALSE(NextWindowEvent(w, 0));
  const Uint64 before = SDL_GetTicks64();
  EXPECT_FALSE(NextWindowEvent(w, 20));
  EXPECT_GE(SDL_GetTicks64() - before, 15u);
  SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

}  // namespace
}  // namespace stagwerk
