// Turns the keys pressed in the main window into command ids by the
// accelerator table, wherever the focus is: in a page, an address box, the
// tab strip or the group tree. It sees each key before the focused widget,
// so a page cannot swallow the browser's keys; the editing keys that the
// table marks text-first (cut, copy, paste, undo, Esc) are offered to the
// focused widget first, and run their command only when it leaves them.
#pragma once

#include <gtkmm.h>

#include <functional>
#include <vector>

#include "res/Menus.h"

class CKeyRouter {
 public:
  // Runs a command id; false when nothing serves it.
  using Runner = std::function<bool(int)>;

  CKeyRouter(Gtk::Window& window, const std::vector<res::Accelerator>& table, Runner run);
  ~CKeyRouter();
  CKeyRouter(const CKeyRouter&) = delete;
  CKeyRouter& operator=(const CKeyRouter&) = delete;

  // The table entry a key press stands for, or null. Letters match in
  // either case, Shift+Tab is Tab with Shift, and a symbol typed with Shift
  // (Ctrl+Shift+= gives "+") matches the symbol's entry without Shift.
  static const res::Accelerator* Match(const std::vector<res::Accelerator>& table, guint keyval,
                                       guint state);

 private:
  bool OnKey(GdkEventKey* event);

  Gtk::Window& window_;
  const std::vector<res::Accelerator>& table_;
  Runner run_;
  sigc::connection key_;
};
