// The About box: a captionless dialog whose web control shows the
// "vextramoabout.gif" picture, with its button in a row of its own below
// the picture. A click anywhere on the dialog outside the control, or its
// button, closes it.
#pragma once

#include <gtkmm.h>

#include <string>

#include "tabs/WebBrowser2.h"

class CAboutDlg : public Gtk::Dialog {
 public:
  // The size of the picture the control shows.
  static constexpr int kPictureWidth = 427;
  static constexpr int kPictureHeight = 297;

  // `picture` is the path of the picture file.
  explicit CAboutDlg(const std::string& picture, Gtk::Window* owner = nullptr);

  CWebBrowser2& browser() { return browser_; }
  Gtk::Button& ok_button() { return *ok_; }

 protected:
  bool on_button_press_event(GdkEventButton* event) override;

 private:
  CWebBrowser2 browser_;
  Gtk::Button* ok_ = nullptr;
};
