/*
 * Takes one WebKit download from the choice of a destination to its end and shows it in a row of
 * widgets. The engine's signals drive it: "decide-destination" queues ChooseDestination on the
 * main loop, which moves state_ from kChoosing to kRunning, and "finished" or "failed" then
 * settles the outcome. state_ is checked before a signal changes the row, since "failed" can
 * arrive while the dialog is open. accepted_ reports a chosen destination, refused_ an end before
 * one.
 */
#include "platform/webcontrol/Download.h"

#include <glib/gstdio.h>

#include "platform/I18n.h"
#include "platform/Modal.h"
#include "platform/webcontrol/WebEngine.h"

namespace platform {
namespace {

std::string SizeText(guint64 bytes) {
  gchar* text = g_format_size(bytes);
  std::string out = text;
  g_free(text);
  return out;
}

Gtk::Window* OwnerOf(WebKitDownload* download) {
  // Null when the download has no web view or the view is in no window; the dialog then opens
  // without a parent.
  WebKitWebView* view = webkit_download_get_web_view(download);
  if (!view) return nullptr;
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
  if (!GTK_IS_WINDOW(top)) return nullptr;
  return Glib::wrap(GTK_WINDOW(top));
}

}  // namespace

Download::Download(WebKitDownload* download) : download_(WEBKIT_DOWNLOAD(g_object_ref(download))) {
  name_.set_xalign(0);
  name_.set_ellipsize(Pango::ELLIPSIZE_MIDDLE);
  status_.set_xalign(0);
  top_.pack_start(name_, Gtk::PACK_EXPAND_WIDGET);
  top_.pack_end(cancel_, Gtk::PACK_SHRINK);
  row_.pack_start(top_, Gtk::PACK_SHRINK);
  row_.pack_start(progress_, Gtk::PACK_SHRINK);
  row_.pack_start(status_, Gtk::PACK_SHRINK);
  row_.set_border_width(6);
  cancel_.signal_clicked().connect([this] { Cancel(); });

  g_signal_connect(download_, "decide-destination", G_CALLBACK(OnDecideDestination), this);
  g_signal_connect(download_, "notify::estimated-progress", G_CALLBACK(OnProgress), this);
  g_signal_connect(download_, "finished", G_CALLBACK(OnFinished), this);
  g_signal_connect(download_, "failed", G_CALLBACK(OnFailed), this);
}

Download::~Download() {
  // The idle callback and the signal handlers hold a bare pointer to this object, so both go
  // before the cancel, whose signals would otherwise reach it during destruction. The reference is
  // dropped last because the lines above still use download_.
  choose_.disconnect();
  g_signal_handlers_disconnect_by_data(download_, this);
  if (state_ == State::kChoosing || state_ == State::kRunning) webkit_download_cancel(download_);
  g_object_unref(download_);
}

void Download::Cancel() {
  // state_ is left alone here: the engine answers with "failed", and OnFailed records the outcome.
  if (state_ == State::kRunning || state_ == State::kChoosing) webkit_download_cancel(download_);
}

gboolean Download::OnDecideDestination(WebKitDownload*, gchar* suggested, gpointer self) {
  // Answered later: the dialog runs a loop of its own, which is better not
  // nested inside the engine's signal. The download waits meanwhile.
  auto* d = static_cast<Download*>(self);
  std::string name = suggested ? suggested : "";
  d->choose_ = Glib::signal_idle().connect([d, name] {
    d->ChooseDestination(name);
    return false;
  });
  return TRUE;
}

void Download::ChooseDestination(const std::string& suggested) {
  // Only the last path component is offered, so "docs/a.txt" gives "a.txt"; an empty name, "/" or
  // "." gives "download".
  gchar* base = g_path_get_basename(suggested.empty() ? "download" : suggested.c_str());
  std::string name =
      (base && *base && std::string(base) != "/" && std::string(base) != ".") ? base : "download";
  g_free(base);
  std::string folder = WebEngine::DownloadDir();
  g_mkdir_with_parents(folder.c_str(), 0700);

  Gtk::FileChooserDialog dialog(_("保存文件"), Gtk::FILE_CHOOSER_ACTION_SAVE);
  if (Gtk::Window* owner = OwnerOf(download_)) dialog.set_transient_for(*owner);
  dialog.add_button(_("取消(_C)"), Gtk::RESPONSE_CANCEL);
  dialog.add_button(_("保存(_S)"), Gtk::RESPONSE_ACCEPT);
  dialog.set_default_response(Gtk::RESPONSE_ACCEPT);
  dialog.set_do_overwrite_confirmation(true);
  dialog.set_current_folder(folder);
  dialog.set_current_name(name);
  // Set only while the modal loop runs, so OnFailed can end the dialog from inside it.
  dialog_ = &dialog;
  int answer = RunModal(dialog);
  dialog_ = nullptr;
  std::string path = answer == Gtk::RESPONSE_ACCEPT ? dialog.get_filename() : std::string();
  dialog.hide();
  // OnFailed may have run inside that loop, leaving refused_ to be emitted here; a path picked
  // meanwhile is ignored.
  if (state_ != State::kChoosing) {  // the engine gave up meanwhile
    refused_.emit();
    return;
  }
  if (path.empty()) {
    // Set before the cancel, so OnFailed finds neither kChoosing nor kRunning and does not emit
    // refused_ a second time.
    state_ = State::kCancelled;
    webkit_download_cancel(download_);
    refused_.emit();
    return;
  }
  destination_ = path;
  state_ = State::kRunning;
  gchar* display = g_filename_display_basename(path.c_str());
  name_.set_text(display);
  g_free(display);
  status_.set_text(_("正在下载..."));
  // The chooser has asked about replacing an existing file already.
  webkit_download_set_allow_overwrite(download_, TRUE);
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  webkit_download_set_destination(download_, uri);
  g_free(uri);
  accepted_.emit();
}

void Download::OnProgress(GObject*, GParamSpec*, gpointer self) {
  static_cast<Download*>(self)->ShowProgress();
}

void Download::ShowProgress() {
  if (state_ != State::kRunning) return;
  progress_.set_fraction(webkit_download_get_estimated_progress(download_));
  guint64 received = webkit_download_get_received_data_length(download_);
  // Stays 0 without a response or a known length; the text then shows only the amount received.
  guint64 total = 0;
  if (WebKitURIResponse* response = webkit_download_get_response(download_)) {
    total = webkit_uri_response_get_content_length(response);
  }
  std::string text = total > 0 ? platform::Compose(_("已下载 %1 / %2"), {SizeText(received), SizeText(total)})
                               : platform::Compose(_("已下载 %1"), {SizeText(received)});
  status_.set_text(text);
}

void Download::OnFinished(WebKitDownload*, gpointer self) {
  auto* d = static_cast<Download*>(self);
  // "finished" follows "failed" too.
  if (d->state_ != State::kRunning) return;
  d->state_ = State::kFinished;
  d->progress_.set_fraction(1.0);
  d->status_.set_text(platform::Compose(
      _("完成 (%1)"), {SizeText(webkit_download_get_received_data_length(d->download_))}));
  d->cancel_.set_sensitive(false);
}

void Download::OnFailed(WebKitDownload*, GError* error, gpointer self) {
  auto* d = static_cast<Download*>(self);
  // A user's cancel also arrives as an error; its code keeps the row from calling it a failure.
  bool cancelled =
      g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER);
  if (d->state_ == State::kChoosing) {
    // Ended before a destination was chosen. A running dialog is closed and
    // reports the refusal when its loop has returned.
    d->state_ = State::kCancelled;
    // A chooser still queued would otherwise open for a download that has already ended.
    d->choose_.disconnect();
    if (d->dialog_) {
      d->dialog_->response(Gtk::RESPONSE_CANCEL);
    } else {
      d->refused_.emit();
    }
    return;
  }
  if (d->state_ != State::kRunning) return;
  d->state_ = cancelled ? State::kCancelled : State::kFailed;
  d->status_.set_text(cancelled ? std::string(_("已取消"))
                                : platform::Compose(_("失败：%1"), {error->message}));
  d->cancel_.set_sensitive(false);
}

}  // namespace platform
