// Shared pieces of the widget tests: a store of their own, pumping the main
// loop, and a responder that records the message boxes shown.
#pragma once

#include <gtest/gtest.h>
#include <gtkmm.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/Modal.h"
#include "platform/Registry.h"
#include "settings/SettingsStore.h"
#include "tests/unit/TempDir.h"

namespace test {

inline void Pump(int ms = 0) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  do {
    while (Gtk::Main::events_pending()) Gtk::Main::iteration(false);
    if (ms) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  } while (std::chrono::steady_clock::now() < until);
}

inline bool PumpUntil(const std::function<bool()>& done, int timeout_ms = 10000) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// Delivers a key press and release to a window as the display would, so it
// takes the toolkit's whole way: accelerators, capture, the focus widget.
inline void SendKey(Gtk::Window& window, guint keyval, GdkModifierType state = GdkModifierType(0)) {
  GdkDisplay* display = gdk_display_get_default();
  GdkKeymapKey* keys = nullptr;
  gint n = 0;
  gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), keyval, &keys, &n);
  for (GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
    GdkEvent* event = gdk_event_new(type);
    event->key.window = GDK_WINDOW(g_object_ref(window.get_window()->gobj()));
    event->key.send_event = TRUE;
    event->key.time = GDK_CURRENT_TIME;
    event->key.keyval = keyval;
    event->key.state = type == GDK_KEY_PRESS ? state : GdkModifierType(state);
    if (n > 0) event->key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
    gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(display)));
    gtk_main_do_event(event);
    gdk_event_free(event);
  }
  g_free(keys);
  Pump();
}

// What a message box showed, and the button the responder pressed.
struct ShownBox {
  std::string caption;
  std::string text;
  std::vector<std::string> buttons;
};

// Answers every dialog by pressing the button labelled `press` (or closing
// it when that button is missing) and records message boxes.
class BoxRecorder {
 public:
  explicit BoxRecorder(std::string press = "确定") : press_(std::move(press)) {
    previous_ = platform::SetModalResponder([this](Gtk::Dialog& d) { Answer(d); });
  }
  ~BoxRecorder() { platform::SetModalResponder(previous_); }
  void Press(std::string label) { press_ = std::move(label); }
  const std::vector<ShownBox>& shown() const { return shown_; }

 private:
  void Answer(Gtk::Dialog& dialog) {
    ShownBox box;
    box.caption = dialog.get_title();
    if (auto* m = dynamic_cast<Gtk::MessageDialog*>(&dialog)) box.text = m->property_text().get_value();
    Gtk::Button* pressed = nullptr;
    platform::FindWidget<Gtk::Button>(dialog, [&](Gtk::Button& b) {
      box.buttons.push_back(b.get_label());
      if (!pressed && platform::FindButton(b, press_) == &b) pressed = &b;
      return false;
    });
    shown_.push_back(box);
    if (pressed) {
      pressed->clicked();
    } else {
      dialog.response(Gtk::RESPONSE_DELETE_EVENT);
    }
  }
  std::string press_;
  std::vector<ShownBox> shown_;
  platform::ModalResponder previous_;
};

// A store of the test's own, installed for its life.
class ScopedStore {
 public:
  explicit ScopedStore(bool seeded = true) {
    auto store = platform::Registry::Open(dir_.path() + "/registry.db", nullptr,
                                          seeded ? platform::Registry::Seeder(settings::SeedDefaults)
                                                 : platform::Registry::Seeder());
    previous_ = platform::InstallStore(std::move(store));
  }
  ~ScopedStore() { platform::InstallStore(std::move(previous_)); }

 private:
  TempDir dir_;
  std::unique_ptr<platform::Registry> previous_;
};

// The text a menu item shows, without its mnemonic mark: the label of an
// item, or the text label of the picture, text and shortcut row of items
// that stand for a command.
inline std::string MenuItemText(Gtk::MenuItem& item) {
  Gtk::Widget* child = item.get_child();
  if (auto* row = dynamic_cast<Gtk::Box*>(child)) {
    for (Gtk::Widget* part : row->get_children()) {
      auto* label = dynamic_cast<Gtk::Label*>(part);
      if (label && !label->get_style_context()->has_class("accelerator")) return label->get_text();
    }
    return {};
  }
  if (auto* label = dynamic_cast<Gtk::Label*>(child)) return label->get_text();
  return {};
}

// Opens a menu of a menu bar, or a submenu of an open menu, as the
// mnemonic key of its item does, and waits until it is on screen.
inline bool OpenMenu(Gtk::Menu& menu) {
  auto* item = dynamic_cast<Gtk::MenuItem*>(menu.get_attach_widget());
  if (!item) return false;
  item->mnemonic_activate(false);
  bool shown = PumpUntil([&] { return menu.get_mapped(); }, 3000);
  Pump(30);
  return shown;
}

// The height an open menu's items ask for: its window is as tall when
// every item shows, with no scroll arrows.
inline int NaturalHeight(Gtk::Menu& menu) {
  GtkRequisition minimum, natural;
  gtk_widget_get_preferred_size(GTK_WIDGET(menu.gobj()), &minimum, &natural);
  return natural.height;
}

}  // namespace test
