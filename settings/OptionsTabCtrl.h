// The tab control of the options dialog: one tab per page, the pages in tab
// order (general, New button, start-up, address bar, confirmations). It owns
// the page objects, so their members last as long as the dialog.
#pragma once

#include <gtkmm.h>

#include <array>
#include <memory>
#include <string>

#include "settings/OptionsAddressBarPage.h"
#include "settings/OptionsPage.h"

class COptionsTabCtrl : public Gtk::Notebook {
 public:
  static constexpr int kPageCount = 5;

  COptionsTabCtrl();
  ~COptionsTabCtrl() override;

  // Puts the next page under a tab titled `title`; the pages beyond the
  // count are ignored, as is inserting again at a later opening.
  void InsertItem(int index, const std::string& title);
  // Each opening: makes the first page current and loads every page from
  // the store, in tab order.
  void CreatePages();
  // Writes every page that has a tab, in tab order, as one change: either
  // the store holds them all or it is as it was. Answers the store's first
  // failure (0 when written).
  long ApplyPages();

  int current_index() const { return current_; }
  COptionsPage& page(int index) { return *pages_[index]; }
  COptionsAddressBarPage& address_bar_page();

 private:
  void OnSwitchPage(Gtk::Widget* page, guint index);

  int current_ = 0;
  std::array<std::unique_ptr<COptionsPage>, kPageCount> pages_;
};
