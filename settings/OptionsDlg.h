// Tools > Vextramo 选项: the settings of the store on five pages. Each
// opening loads every page from the store; 应用 writes every page back, in
// tab order, and closes; 退出, Esc and the close box close without writing.
// The frame keeps one dialog for the run, so the pages' members (the tab
// title width among them) last from one opening to the next. The dialog is
// laid out in res/ui/OptionsDlg.ui, its pages in files of their own.
#pragma once

#include <gtkmm.h>

#include <string>
#include <vector>

#include "chrome/UiBuilder.h"
#include "settings/OptionsTabCtrl.h"

class COptionsDlg : public Gtk::Dialog {
 public:
  static constexpr int kOk = 1;
  static constexpr int kCancel = 2;

  COptionsDlg();
  ~COptionsDlg() override;
  COptionsDlg(const COptionsDlg&) = delete;
  COptionsDlg& operator=(const COptionsDlg&) = delete;

  // Shows the dialog modally; kOk after 应用, kCancel otherwise.
  int DoModal(Gtk::Window* owner = nullptr);

  // Applying shows (true) or hides (false) the address bar's Go button.
  sigc::signal<void(bool)>& signal_show_go_button() {
    return tab_ctrl_.address_bar_page().signal_show_go_button();
  }

  // The tab titles, in tab order.
  static const std::vector<std::string>& TabTitles();

  COptionsTabCtrl& tab_ctrl() { return tab_ctrl_; }
  Gtk::Button& apply_button() { return apply_; }
  Gtk::Button& exit_button() { return exit_; }

 private:
  explicit COptionsDlg(CUiBuilder&& ui);
  void OnInitDialog();
  void OnOK();
  void OnCancel();

  CUiBuilder ui_;
  Gtk::Box& tab_area_;
  Gtk::Button& apply_;
  Gtk::Button& exit_;
  COptionsTabCtrl tab_ctrl_;
};
