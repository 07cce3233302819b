// The downloads window: one row per download the user agreed to save, with
// its progress and a cancel button. It appears when a download starts and
// hides when closed; downloads go on meanwhile.
#pragma once

#include <gtkmm.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <vector>

#include "platform/I18n.h"
#include "platform/webcontrol/Download.h"

namespace platform {

class DownloadsWindow : public Gtk::Window {
 public:
  static DownloadsWindow& Get();

  // Takes on a download the engine has just started: asks for its
  // destination, then shows it here.
  void Start(WebKitDownload* download);

  const std::vector<std::unique_ptr<Download>>& downloads() const { return downloads_; }

 private:
  DownloadsWindow();
  void OnAccepted(Download* download);
  void Forget(Download* download);
  void ClearFinished();

  Gtk::Box box_{Gtk::ORIENTATION_VERTICAL, 6};
  Gtk::ScrolledWindow scroll_;
  Gtk::Box list_{Gtk::ORIENTATION_VERTICAL, 0};
  Gtk::ButtonBox buttons_{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Button clear_{_("清除列表")};
  std::vector<std::unique_ptr<Download>> downloads_;
};

}  // namespace platform
