// File > Open: asks for an address to open, typed into its box or found on
// disk with its browse button. The dialog is laid out in
// res/ui/OpenAddressDlg.ui.
#pragma once

#include <gtkmm.h>

#include <string>
#include <utility>
#include <vector>

#include "chrome/UiBuilder.h"

class COpenAddressDlg : public Gtk::Dialog {
 public:
  COpenAddressDlg();
  ~COpenAddressDlg() override;
  COpenAddressDlg(const COpenAddressDlg&) = delete;
  COpenAddressDlg& operator=(const COpenAddressDlg&) = delete;

  // Shows the dialog with `address` in its box. OK (or Enter) stores the
  // box's text into `address` and returns 1; Cancel, Esc and closing return
  // 2 and leave `address` as it was, or at the file last chosen by browsing.
  int DoModal(Gtk::Window* owner = nullptr);

  // The address the dialog shows and returns.
  std::string address;

  Gtk::Entry& address_edit() { return edit_; }
  Gtk::Button& ok_button() { return ok_; }
  Gtk::Button& cancel_button() { return cancel_; }
  Gtk::Button& browse_button() { return browse_; }

  // The file types the browse chooser offers, in order, the first selected:
  // each name and its patterns.
  static const std::vector<std::pair<std::string, std::vector<std::string>>>& BrowseFilters();

 private:
  explicit COpenAddressDlg(CUiBuilder&& ui);
  void OnBrowse();

  CUiBuilder ui_;
  Gtk::Entry& edit_;
  Gtk::Button& ok_;
  Gtk::Button& cancel_;
  Gtk::Button& browse_;
};
