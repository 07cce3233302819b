// Puts the favorites into the "收藏(&F)" menu: one item per shown link,
// one submenu per folder, in the order they were read.
#pragma once

#include <gtkmm.h>

#include <functional>
#include <vector>

#include "favorites/Favorites.h"

// Appends `entries` to `menu`; choosing a link's item runs its id.
void FillFavoritesMenu(Gtk::Menu& menu, const std::vector<favorites::Entry>& entries,
                       const std::function<void(int)>& run);
