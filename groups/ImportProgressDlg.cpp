#include "groups/ImportProgressDlg.h"

#include "platform/I18n.h"
#include "platform/Modal.h"

namespace {

// The dialog's answer once the job has ended.
constexpr int kEnded = 1;
// How often the bar follows the job.
constexpr unsigned kTickMs = 100;

}  // namespace

CImportProgressDlg::CImportProgressDlg()
    : CImportProgressDlg(CUiBuilder("/org/vextramo/ui/ImportProgressDlg.ui")) {}

// The dialog object comes from the file; this class wraps it, and
// destroying it destroys the dialog.
CImportProgressDlg::CImportProgressDlg(CUiBuilder&& ui)
    : Gtk::Dialog(GTK_DIALOG(ui.object("import_progress_dlg", GTK_TYPE_DIALOG))),
      ui_(std::move(ui)),
      text_(ui_.get_widget<Gtk::Label>("text_label")),
      bar_(ui_.get_widget<Gtk::ProgressBar>("progress_bar")),
      cancel_(ui_.get_widget<Gtk::Button>("cancel_button")) {
  cancel_.signal_clicked().connect(sigc::mem_fun(*this, &CImportProgressDlg::OnCancel));
}

CImportProgressDlg::~CImportProgressDlg() = default;

void CImportProgressDlg::Run(Gtk::Window* owner, const std::string& text,
                             platform::Worker::Job job) {
  ended_ = false;
  worker_.Start(std::move(job), sigc::mem_fun(*this, &CImportProgressDlg::OnJobEnded));
  if (Wait(kShowAfterMs)) return;
  if (owner) set_transient_for(*owner);
  text_.set_text(text);
  bar_.set_fraction(worker_.progress());
  cancel_.set_sensitive(true);
  cancel_.grab_focus();
  sigc::connection tick = Glib::signal_timeout().connect(
      [this] {
        bar_.set_fraction(worker_.progress());
        return true;
      },
      kTickMs);
  shown_ = true;
  // Ends with the job, or with Esc or the window's close box, which cancel
  // it as 取消 does.
  platform::RunModal(*this);
  shown_ = false;
  tick.disconnect();
  hide();
  if (!ended_) {
    OnCancel();
    Wait(0);
  }
}

bool CImportProgressDlg::Wait(unsigned ms) {
  // An invisible widget holds every pointer and key event of the program's
  // windows meanwhile, as a modal dialog would.
  GtkWidget* holder = gtk_invisible_new();
  gtk_widget_show(holder);
  gtk_grab_add(holder);
  wait_ = Glib::MainLoop::create();
  sigc::connection timeout;
  if (ms) {
    timeout = Glib::signal_timeout().connect(
        [this] {
          wait_->quit();
          return false;
        },
        ms);
  }
  if (!ended_) wait_->run();
  timeout.disconnect();
  wait_.reset();
  gtk_grab_remove(holder);
  gtk_widget_destroy(holder);
  return ended_;
}

void CImportProgressDlg::OnCancel() {
  worker_.Cancel();
  cancel_.set_sensitive(false);
  text_.set_text(_("正在取消..."));
}

void CImportProgressDlg::OnJobEnded() {
  ended_ = true;
  if (wait_) wait_->quit();
  if (shown_) response(kEnded);
}
