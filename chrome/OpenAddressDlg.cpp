/*
 * Asks for an address in a modal dialog whose widgets come from a builder file. DoModal carries
 * the text from `address` into the entry, blocks until a response arrives, and on OK carries it
 * back. Meanwhile the browse button can run a file chooser on top, which writes its pick to both
 * places.
 */
#include "chrome/OpenAddressDlg.h"

#include "platform/I18n.h"
#include "platform/Modal.h"

namespace {

// GTK's own response ids are negative, such as the one for closing the window, so these positive
// ones cannot collide with them.
constexpr int kOk = 1;
constexpr int kCancel = 2;

}  // namespace

// The Gtk::Dialog base wraps an object out of the builder, so the builder must exist before the
// base does; delegating hands it in as an argument.
COpenAddressDlg::COpenAddressDlg() : COpenAddressDlg(CUiBuilder("/org/vextramo/ui/OpenAddressDlg.ui")) {}

// The dialog object comes from the file; this class wraps it, as a derived
// widget from a builder does, and destroying it destroys the dialog.
COpenAddressDlg::COpenAddressDlg(CUiBuilder&& ui)
    : Gtk::Dialog(GTK_DIALOG(ui.object("open_address_dlg", GTK_TYPE_DIALOG))),
      ui_(std::move(ui)),
      edit_(ui_.get_widget<Gtk::Entry>("address_edit")),
      ok_(ui_.get_widget<Gtk::Button>("ok_button")),
      cancel_(ui_.get_widget<Gtk::Button>("cancel_button")),
      browse_(ui_.get_widget<Gtk::Button>("browse_button")) {
  set_default_response(kOk);
  browse_.signal_clicked().connect(sigc::mem_fun(*this, &COpenAddressDlg::OnBrowse));
}

COpenAddressDlg::~COpenAddressDlg() = default;

const std::vector<std::pair<std::string, std::vector<std::string>>>& COpenAddressDlg::BrowseFilters() {
  // N_ only marks the names; OnBrowse translates them when it fills the chooser.
  static const std::vector<std::pair<std::string, std::vector<std::string>>> filters = {
      {N_("HTML 文件  (*.htm;*.html)"), {"*.htm", "*.html"}},
      {N_("文本文件   (*.txt)"), {"*.txt"}},
      {N_("GIF 文件  (*.gif)"), {"*.gif"}},
      {N_("JPEG 文件  (*.jpg;*.jpeg)"), {"*.jpg", "*.jpeg"}},
      {N_("PNG 文件  (*.png)"), {"*.png"}},
      {N_("ART 文件  (*.art)"), {"*.art"}},
      {N_("AU 文件  (*.au)"), {"*.au"}},
      {N_("AIFF 文件  (*.aiff)"), {"*.aiff"}},
      {N_("XBM 文件  (*.xbm)"), {"*.xbm"}},
      {N_("所有文件  (*.*)"), {"*"}},
  };
  return filters;
}

int COpenAddressDlg::DoModal(Gtk::Window* owner) {
  if (owner) set_transient_for(*owner);
  edit_.set_text(address);
  edit_.grab_focus();
  int response = platform::RunModal(*this);
  hide();
  if (response != kOk) return kCancel;
  address = edit_.get_text();
  return kOk;
}

void COpenAddressDlg::OnBrowse() {
  Gtk::FileChooserDialog chooser(*this, _("打开"), Gtk::FILE_CHOOSER_ACTION_OPEN);
  chooser.add_button(_("取消"), Gtk::RESPONSE_CANCEL);
  chooser.add_button(_("打开"), Gtk::RESPONSE_ACCEPT);
  chooser.set_default_response(Gtk::RESPONSE_ACCEPT);
  Glib::RefPtr<Gtk::FileFilter> first;
  for (const auto& [name, patterns] : BrowseFilters()) {
    auto filter = Gtk::FileFilter::create();
    filter->set_name(_(name.c_str()));
    for (const std::string& pattern : patterns) filter->add_pattern(pattern);
    chooser.add_filter(filter);
    if (!first) first = filter;
  }
  chooser.set_filter(first);
  if (platform::RunModal(chooser) != Gtk::RESPONSE_ACCEPT) return;
  std::string path = chooser.get_filename();
  // A chosen file without a local path gives an empty name.
  if (path.empty()) return;
  // The chosen file is the answer at once, even if the dialog is cancelled.
  address = path;
  // OK reads the entry back into `address`, so without this the old text would replace the chosen
  // file.
  edit_.set_text(path);
}
