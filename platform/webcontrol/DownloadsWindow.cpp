/*
 * Keeps the list of downloads and shows the accepted ones as rows of a single shared window. Start
 * lists a download at once, without a row; its accepted signal then adds the row and raises the
 * window, while its refused signal leads to Forget, which removes the entry. Clearing the list
 * ends in Forget too.
 */
#include "platform/webcontrol/DownloadsWindow.h"

#include "platform/I18n.h"

#include <algorithm>

namespace platform {

DownloadsWindow& DownloadsWindow::Get() {
  // Built on the first call and not deleted, so references handed out stay valid.
  static DownloadsWindow* window = new DownloadsWindow();
  return *window;
}

DownloadsWindow::DownloadsWindow() {
  set_title(_("下载"));
  set_default_size(520, 320);
  scroll_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroll_.add(list_);
  box_.set_border_width(6);
  box_.pack_start(scroll_, Gtk::PACK_EXPAND_WIDGET);
  buttons_.set_layout(Gtk::BUTTONBOX_END);
  buttons_.pack_start(clear_);
  box_.pack_start(buttons_, Gtk::PACK_SHRINK);
  add(box_);
  box_.show_all();
  clear_.signal_clicked().connect([this] { ClearFinished(); });
  // Closing only hides it: the downloads go on.
  signal_delete_event().connect([this](GdkEventAny*) {
    hide();
    // True stops GTK's default handling, which would destroy the window.
    return true;
  });
}

void DownloadsWindow::Start(WebKitDownload* download) {
  auto item = std::make_unique<Download>(download);
  Download* raw = item.get();
  raw->signal_accepted().connect([this, raw] { OnAccepted(raw); });
  // Dropped on the next turn of the loop, out of the download's own handler.
  raw->signal_refused().connect(
      [this, raw] { Glib::signal_idle().connect_once([this, raw] { Forget(raw); }); });
  downloads_.push_back(std::move(item));
}

void DownloadsWindow::OnAccepted(Download* download) {
  list_.pack_start(download->row(), Gtk::PACK_SHRINK);
  download->row().show_all();
  present();
}

void DownloadsWindow::Forget(Download* download) {
  auto found = std::find_if(downloads_.begin(), downloads_.end(),
                            [download](const auto& d) { return d.get() == download; });
  // The pointer is only compared until it is found, so a request for an entry already erased ends
  // here.
  if (found == downloads_.end()) return;
  // The row is a member of the download, so it leaves the list box before the erase destroys it. A
  // download that was not accepted has no parent.
  if (download->row().get_parent()) list_.remove(download->row());
  downloads_.erase(found);
}

void DownloadsWindow::ClearFinished() {
  // Collected first because Forget erases from downloads_, which would upset a loop running over
  // it.
  std::vector<Download*> done;
  for (const auto& d : downloads_) {
    if (d->state() != Download::State::kRunning && d->state() != Download::State::kChoosing) {
      done.push_back(d.get());
    }
  }
  for (Download* d : done) Forget(d);
}

}  // namespace platform
