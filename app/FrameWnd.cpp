#include "app/FrameWnd.h"

CFrameWnd::CFrameWnd() {
  // The attention request ends when the user comes to the window.
  signal_focus_in_event().connect(
      [this](GdkEventFocus*) {
        set_urgency_hint(false);
        return false;
      },
      false);
}

void CFrameWnd::FlashOnce() { set_urgency_hint(true); }
