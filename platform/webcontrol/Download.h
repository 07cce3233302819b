// One download of the engine: asks the user where to save it, then shows
// its name, progress and state with a cancel button, as a row of the
// downloads window. Nothing downloaded is opened or run.
#pragma once

#include <gtkmm.h>
#include <webkit2/webkit2.h>

#include <string>

#include "platform/I18n.h"

namespace platform {

class Download {
 public:
  enum class State { kChoosing, kRunning, kFinished, kFailed, kCancelled };

  explicit Download(WebKitDownload* download);
  ~Download();
  Download(const Download&) = delete;
  Download& operator=(const Download&) = delete;

  Gtk::Widget& row() { return row_; }
  State state() const { return state_; }
  // The file it is saved to, once chosen.
  const std::string& destination() const { return destination_; }
  // What the row shows.
  std::string name_text() const { return name_.get_text(); }
  std::string status_text() const { return status_.get_text(); }
  double fraction() const { return progress_.get_fraction(); }
  void Cancel();

  // The user chose a file: the download runs and wants its row shown.
  sigc::signal<void()>& signal_accepted() { return accepted_; }
  // The user refused to save it: the download is over before it began.
  sigc::signal<void()>& signal_refused() { return refused_; }

 private:
  static gboolean OnDecideDestination(WebKitDownload* download, gchar* suggested, gpointer self);
  static void OnProgress(GObject* download, GParamSpec*, gpointer self);
  static void OnFinished(WebKitDownload* download, gpointer self);
  static void OnFailed(WebKitDownload* download, GError* error, gpointer self);
  void ChooseDestination(const std::string& suggested);
  void ShowProgress();

  WebKitDownload* download_;
  State state_ = State::kChoosing;
  std::string destination_;
  Gtk::Box row_{Gtk::ORIENTATION_VERTICAL, 2};
  Gtk::Box top_{Gtk::ORIENTATION_HORIZONTAL, 6};
  Gtk::Label name_;
  Gtk::Label status_;
  Gtk::ProgressBar progress_;
  Gtk::Button cancel_{_("取消")};
  sigc::signal<void()> accepted_;
  sigc::signal<void()> refused_;
  sigc::connection choose_;
  Gtk::Dialog* dialog_ = nullptr;  // the destination dialog while it runs
};

}  // namespace platform
