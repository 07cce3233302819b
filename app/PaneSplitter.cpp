/*
 * Lets one child of a two-child paned widget be hidden and brought back. CreateStatic must run
 * first, as it fills columns_; HideColumn then records the column's index and width, and
 * ShowColumn uses both to put the handle back. HideColumn counts the columns as created, while
 * GetPane and ColumnWidth count only the shown ones.
 */
#include "app/PaneSplitter.h"

CPaneSplitter::CPaneSplitter() : Gtk::Paned(Gtk::ORIENTATION_HORIZONTAL) {
  set_wide_handle(false);
}

void CPaneSplitter::CreateStatic(Gtk::Widget& left, int left_width, Gtk::Widget& right) {
  columns_ = {&left, &right};
  pack1(left, false, false);
  pack2(right, true, false);
  set_position(left_width);
}

int CPaneSplitter::ColumnWidth(int column) const {
  Gtk::Widget* pane = GetPane(0, column);
  if (!pane) return 0;
  // Before the first allocation the left column's width is the position.
  if (pane == columns_[0] && pane->get_allocated_width() <= 1) return get_position();
  return pane->get_allocated_width();
}

void CPaneSplitter::HideColumn(int column) {
  if (hidden_ >= 0 || column < 0 || column > 1 || !columns_[column]) return;
  kept_width_ = column == 0 ? get_position() : ColumnWidth(1);
  Gtk::Widget* pane = columns_[column];
  Gtk::Widget* other = columns_[1 - column];
  // The active pane moves to the next column when its own goes away.
  if (auto* top = dynamic_cast<Gtk::Window*>(get_toplevel())) {
    Gtk::Widget* focus = top->get_focus();
    if (focus && (focus == pane || focus->is_ancestor(*pane))) {
      if (!other->child_focus(Gtk::DIR_TAB_FORWARD)) other->grab_focus();
    }
  }
  hidden_ = column;
  pane->hide();
}

void CPaneSplitter::ShowColumn() {
  if (hidden_ < 0) return;
  int column = hidden_;
  hidden_ = -1;
  columns_[column]->show();
  if (column == 0) {
    set_position(kept_width_);
  } else {
    int handle = 0;
    get_style_property("handle-size", handle);
    // The position is the left column's width, so the kept right width is converted: 1000 pixels
    // in all, 300 kept and a 5 pixel handle give 695.
    set_position(get_allocated_width() - kept_width_ - handle);
  }
}

Gtk::Widget* CPaneSplitter::GetPane(int row, int column) const {
  if (row != 0 || column < 0 || column >= column_count()) return nullptr;
  // Only column 0 gets past the check while one is hidden.
  if (hidden_ == 0) return columns_[1];
  return columns_[column];
}
