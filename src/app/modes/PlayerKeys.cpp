#include "app/modes/PlayerKeys.h"

namespace stagwerk {

KeyAction ActionFor(const KeyPress& key) {
  const auto play = [](PlaybackCommand c) { return KeyAction{c, std::nullopt}; };
  const auto window = [](WindowCommand c) { return KeyAction{std::nullopt, c}; };
  switch (key.key) {
    case Key::Left:
      if (key.ctrl) return key.repeat ? KeyAction{} : play(PlaybackCommand::PreviousMarker);
      return play(key.shift ? PlaybackCommand::Back10 : PlaybackCommand::Back1);
    case Key::Right:
      if (key.ctrl) return key.repeat ? KeyAction{} : play(PlaybackCommand::NextMarker);
      return play(key.shift ? PlaybackCommand::Forward10 : PlaybackCommand::Forward1);
    case Key::Comma: return play(PlaybackCommand::StepBack);
    case Key::Period: return play(PlaybackCommand::StepForward);
    default: break;
  }
  if (key.repeat) return {};
  switch (key.key) {
    case Key::Space: return play(PlaybackCommand::TogglePause);
    case Key::PageUp: return play(PlaybackCommand::PreviousEntry);
    case Key::PageDown: return play(PlaybackCommand::NextEntry);
    case Key::Home: return play(PlaybackCommand::Home);
    case Key::LeftBracket: return play(PlaybackCommand::Slower);
    case Key::RightBracket: return play(PlaybackCommand::Faster);
    case Key::Backspace: return play(PlaybackCommand::NormalSpeed);
    case Key::L: return play(PlaybackCommand::Loop);
    case Key::M: return play(PlaybackCommand::ToggleMarker);
    case Key::K: return window(WindowCommand::KeyCamera);
    case Key::F: return window(WindowCommand::ToggleFullscreen);
    case Key::Enter:
      if (key.alt) return window(WindowCommand::ToggleFullscreen);
      return {};
    case Key::Tab: return window(WindowCommand::ToggleOverlay);
    default: return {};
  }
}

}  // namespace stagwerk
