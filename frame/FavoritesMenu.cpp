/*
 * Turns the favorites tree into menu items, calling itself for each shown folder with the same
 * `run`, so that a link at any depth reports its id in the same way. Hidden entries are skipped.
 */
#include "frame/FavoritesMenu.h"

#include "frame/MenuBuilder.h"

void FillFavoritesMenu(Gtk::Menu& menu, const std::vector<favorites::Entry>& entries,
                       const std::function<void(int)>& run) {
  for (const favorites::Entry& entry : entries) {
    if (!entry.shown) continue;
    // Names are shown as they are: no mnemonic is taken from them.
    Gtk::MenuItem* item = CMenuBuilder::MakeNameItem(entry.text, entry.folder ? 0 : entry.id);
    if (entry.folder) {
      auto* submenu = Gtk::make_managed<Gtk::Menu>();
      FillFavoritesMenu(*submenu, entry.children, run);
      item->set_submenu(*submenu);
    } else {
      // A copy for the handler, which runs when the entry may be long gone.
      int id = entry.id;
      item->signal_activate().connect([run, id] { run(id); });
    }
    menu.append(*item);
    item->show();
  }
}
