/*
 * Adds a style sheet to the default screen once, remembering it by the pointer passed in, so a
 * repeated call ends after one set lookup.
 */
#include "platform/ScreenStyle.h"

#include <gtkmm.h>

#include <set>

namespace platform {

void AddScreenStyle(const char* css) {
  static std::set<const char*> added;
  if (!added.insert(css).second) return;
  auto provider = Gtk::CssProvider::create();
  provider->load_from_data(css);
  Gtk::StyleContext::add_provider_for_screen(Gdk::Screen::get_default(), provider,
                                             GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

}  // namespace platform
