#include "app/FrameWnd.h"

#include "app/MorlentApp.h"

CFrameWnd::CFrameWnd() {
  // The window's theme is loaded (made with the window itself) while the
  // fonts are found; its content needs them.
  if (CMorlentApp* app = CMorlentApp::Get()) app->AdoptFonts();
  // The attention request ends when the user comes to the window.
  signal_focus_in_event().connect(
      [this](GdkEventFocus*) {
        set_urgency_hint(false);
        return false;
      },
      false);
}

void CFrameWnd::FlashOnce() { set_urgency_hint(true); }
