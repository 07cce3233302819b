/*
 * Supplies what the options pages share: the loaded widgets, Esc handling, check boxes with three
 * states, and a writer that leaves a single value under an option key. Derived pages bind their
 * boxes in the constructor and call WriteSetting from OnOK.
 */
#include "settings/OptionsPage.h"

#include <gdk/gdkkeysyms.h>

#include <algorithm>

#include "settings/SettingsStore.h"

COptionsPage::COptionsPage(const std::string& resource, const std::string& root_id)
    : ui_(resource), root_(ui_.get_widget<Gtk::Widget>(root_id)) {
  // The false connects ahead of the widget's default handler, and OnKeyPress answers true for Esc
  // so that the key travels no further.
  root_.signal_key_press_event().connect(sigc::mem_fun(*this, &COptionsPage::OnKeyPress), false);
}

COptionsPage::~COptionsPage() = default;

bool COptionsPage::OnKeyPress(GdkEventKey* event) {
  if (event->keyval != GDK_KEY_Escape) return false;
  OnCancel();
  return true;
}

Gtk::CheckButton& COptionsPage::BindCheck(const std::string& id) {
  auto& box = ui_.get_widget<Gtk::CheckButton>(id);
  // The toolkit does not drop the inconsistent flag on a click; without this, GetCheck would go on
  // answering 2.
  box.signal_toggled().connect([&box] { box.set_inconsistent(false); });
  return box;
}

// Null while the page is not inside a window, because get_toplevel then gives a widget that is no
// Gtk::Window.
Gtk::Window* COptionsPage::Owner() { return dynamic_cast<Gtk::Window*>(root_.get_toplevel()); }

int COptionsPage::GetCheck(const Gtk::CheckButton& box) {
  if (box.get_inconsistent()) return 2;
  return box.get_active() ? 1 : 0;
}

void COptionsPage::SetCheck(Gtk::CheckButton& box, int state) {
  box.set_active(state == 1);
  // After set_active: the toggle it may cause clears the mixed state.
  box.set_inconsistent(state == 2);
}

long COptionsPage::WriteSetting(const char* option_key, const std::string& token,
                                const std::string& data) {
  std::vector<std::string> old_names = settings::OldNames(option_key);
  // Adds whatever the key really holds to the known tokens. With "0" and "5" present under a
  // two-token option, the list becomes "0", "1", "5".
  for (const std::string& name : settings::OptionValueNames(option_key)) {
    if (std::find(old_names.begin(), old_names.end(), name) == old_names.end())
      old_names.push_back(name);
  }
  return settings::WriteOption(option_key, old_names, token, data);
}
