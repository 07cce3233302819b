/*
 * Runs the options dialog one modal round at a time: DoModal reloads the pages through the tab
 * control, blocks in RunModal, then hides the window and reduces the response to two results. The
 * apply button reaches OnOK, which ends the round only when ApplyPages answers 0. Esc inside a
 * page arrives at OnCancel through that page's cancel signal.
 */
#include "settings/OptionsDlg.h"

#include "platform/I18n.h"
#include "platform/MessageBox.h"
#include "platform/Modal.h"

COptionsDlg::COptionsDlg() : COptionsDlg(CUiBuilder("/org/vextramo/ui/OptionsDlg.ui")) {}

// The dialog object comes from the file; this class wraps it, and
// destroying it destroys the dialog.
COptionsDlg::COptionsDlg(CUiBuilder&& ui)
    : Gtk::Dialog(GTK_DIALOG(ui.object("options_dlg", GTK_TYPE_DIALOG))),
      ui_(std::move(ui)),
      tab_area_(ui_.get_widget<Gtk::Box>("tab_area")),
      apply_(ui_.get_widget<Gtk::Button>("apply_button")),
      exit_(ui_.get_widget<Gtk::Button>("exit_button")) {
  tab_area_.pack_start(tab_ctrl_, true, true);
  tab_ctrl_.show();
  apply_.signal_clicked().connect(sigc::mem_fun(*this, &COptionsDlg::OnOK));
  // The page objects exist as soon as tab_ctrl_ is constructed, so they can be connected here,
  // once, before any of them has a tab.
  for (int i = 0; i < COptionsTabCtrl::kPageCount; ++i) {
    tab_ctrl_.page(i).signal_cancel().connect(sigc::mem_fun(*this, &COptionsDlg::OnCancel));
  }
}

COptionsDlg::~COptionsDlg() = default;

const std::vector<std::string>& COptionsDlg::TabTitles() {
  // Translated at the first call and kept from then on. The order must match that of the tab
  // control's pages, since title i goes onto page i.
  static const std::vector<std::string> titles = {_("普通   "), _("浏览器按钮  "), _("启动   "),
                                                  _("地址栏设定 "), _("软件安全认证 ")};
  return titles;
}

int COptionsDlg::DoModal(Gtk::Window* owner) {
  if (owner) set_transient_for(*owner);
  OnInitDialog();
  int response = platform::RunModal(*this);
  hide();
  // Closing the window gives one of the toolkit's own negative codes, which becomes kCancel here.
  return response == kOk ? kOk : kCancel;
}

void COptionsDlg::OnInitDialog() {
  const std::vector<std::string>& titles = TabTitles();
  // From the second opening on the tabs exist and these calls do nothing. They must still precede
  // CreatePages, which loads only pages that have a tab.
  for (size_t i = 0; i < titles.size(); ++i) tab_ctrl_.InsertItem(static_cast<int>(i), titles[i]);
  tab_ctrl_.CreatePages();
  tab_ctrl_.grab_focus();
}

void COptionsDlg::OnOK() {
  if (long e = tab_ctrl_.ApplyPages()) {
    // Nothing was stored; the dialog stays with the user's choices, to be
    // applied again or left.
    platform::ShowStoreFailure(this, _("选项没有保存, 设置保持原样。"), e);
    return;
  }
  response(kOk);
}

void COptionsDlg::OnCancel() { response(kCancel); }
