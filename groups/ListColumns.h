// The list columns of the group dialogs: a header and a width measured as
// the width of a run of "X" characters in the list's font.
#pragma once

#include <gtkmm.h>

#include <string>

namespace groups {

inline void AddListColumn(Gtk::TreeView& list, const std::string& header,
                          const Gtk::TreeModelColumn<Glib::ustring>& column, int x_count) {
  int width = 0, height = 0;
  list.create_pango_layout(std::string(static_cast<size_t>(x_count), 'X'))
      ->get_pixel_size(width, height);
  auto* view_column = Gtk::make_managed<Gtk::TreeViewColumn>(header, column);
  view_column->set_sizing(Gtk::TREE_VIEW_COLUMN_FIXED);
  view_column->set_fixed_width(width);
  view_column->set_resizable(true);
  view_column->set_reorderable(true);
  list.append_column(*view_column);
}

}  // namespace groups
