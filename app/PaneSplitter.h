// The main window's split client area: one row of two columns (the group
// tree on the left, the tab view on the right), one of which can be hidden
// and shown again at its old place and width.
//
// Panes are addressed by their place among the shown columns, so while the
// left column is hidden the tab view is pane (0, 0).
#pragma once

#include <gtkmm.h>

#include <array>

class CPaneSplitter : public Gtk::Paned {
 public:
  CPaneSplitter();

  // Puts the two panes in place; the left one starts `left_width` pixels wide.
  void CreateStatic(Gtk::Widget& left, int left_width, Gtk::Widget& right);

  // Hides one column; at most one is hidden at a time. When the focus is in
  // that column it moves to the other one.
  void HideColumn(int column);
  // Shows the hidden column again with the width it had.
  void ShowColumn();

  int hidden_column() const { return hidden_; }
  int column_count() const { return hidden_ < 0 ? 2 : 1; }
  // The pane at a row and shown column, or null.
  Gtk::Widget* GetPane(int row, int column) const;
  // The current width of a shown column.
  int ColumnWidth(int column) const;

 private:
  std::array<Gtk::Widget*, 2> columns_{};
  int hidden_ = -1;
  int kept_width_ = 0;
};
