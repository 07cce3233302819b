/*
 * Hosts one replaceable web control as the bin's child and turns Ctrl+N and the control's zoom
 * requests into command ids on one signal. Before the control is swapped, given up or destroyed,
 * its widget leaves the bin and the zoom connection is dropped. The key handler sits on the
 * toplevel window instead, and moves along when the widget hierarchy changes.
 */
#include "tabs/WebBrowser2.h"

#include "res/resource.h"

CWebBrowser2::CWebBrowser2() {
  signal_hierarchy_changed().connect([this](Gtk::Widget*) { WatchToplevel(); });
}

CWebBrowser2::~CWebBrowser2() {
  window_keys_.disconnect();
  zoom_request_.disconnect();
  if (control_) remove();
}

void CWebBrowser2::WatchToplevel() {
  window_keys_.disconnect();
  if (auto* window = dynamic_cast<Gtk::Window*>(get_toplevel())) {
    // The false connects ahead of the window's default handler, which would otherwise pass the key
    // to the focused widget first.
    window_keys_ = window->signal_key_press_event().connect(
        sigc::mem_fun(*this, &CWebBrowser2::OnWindowKey), false);
  }
}

bool CWebBrowser2::OnWindowKey(GdkEventKey* event) {
  auto* window = dynamic_cast<Gtk::Window*>(get_toplevel());
  Gtk::Widget* focus = window ? window->get_focus() : nullptr;
  if (!focus || !focus->is_ancestor(*this)) return false;  // not for this control
  bool ctrl = event->state & GDK_CONTROL_MASK;
  bool other = event->state & (GDK_SHIFT_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK);
  if (ctrl && !other && (event->keyval == GDK_KEY_n || event->keyval == GDK_KEY_N)) {
    command_.emit(res::ID_FILE_NEW_BLANK);
    return true;  // consumed: the control never sees it
  }
  return false;
}

bool CWebBrowser2::CreateControl() {
  auto control = platform::CreateWebControl();
  if (!control) return false;
  ReplaceControl(std::move(control));
  return true;
}

void CWebBrowser2::ReplaceControl(std::unique_ptr<platform::WebControl> control) {
  if (control_) remove();
  zoom_request_.disconnect();
  control_ = std::move(control);
  if (control_) {
    add(control_->widget());
    control_->widget().show();
    // Ctrl and the wheel arrive as the zoom commands.
    zoom_request_ = control_->signal_zoom_request().connect([this](int step) {
      command_.emit(step > 0 ? res::ID_VIEW_ZOOM_IN : res::ID_VIEW_ZOOM_OUT);
    });
  }
  control_changed_.emit();
}

std::unique_ptr<platform::WebControl> CWebBrowser2::TakeControl() {
  if (control_) remove();
  zoom_request_.disconnect();
  // The move leaves control_ null. Unlike ReplaceControl, this emits no signal_control_changed.
  return std::move(control_);
}
