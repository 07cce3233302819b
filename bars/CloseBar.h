// The close bar: the busy animation, which plays while the current page
// loads, above two small buttons that close the current tab or all tabs.
// It reports commands and never acts on tabs itself.
#pragma once

#include <gtkmm.h>

#include <string>

#include "chrome/FlatButton.h"
#include "platform/Animation.h"

class CCloseBar : public Gtk::Box {
 public:
  // Without a clip: the animation stays empty until OpenClip().
  CCloseBar();
  // Opens "bb.avi" as platform::FindDataFile finds it from `app_dir`.
  explicit CCloseBar(const std::string& app_dir);

  // Loads the busy clip from `path`. A missing or bad clip leaves the
  // animation empty (false); starting and stopping it then do nothing.
  bool OpenClip(const std::string& path);

  // Plays the animation in a loop; starting it while it plays changes nothing.
  void StartAnimation() { animation_.Play(); }
  // Stops it at its first frame.
  void StopAnimation() { animation_.Stop(); }
  bool playing() const { return animation_.playing(); }

  // res::IDC_CLOSE_TAB and res::IDC_CLOSE_ALL from the two buttons.
  sigc::signal<void(int)>& signal_command() { return command_; }

  platform::Animation& animation() { return animation_; }
  CFlatButton& close_tab_button() { return close_tab_; }
  CFlatButton& close_all_button() { return close_all_; }

 private:
  sigc::signal<void(int)> command_;
  platform::Animation animation_;
  Gtk::Box row_{Gtk::ORIENTATION_HORIZONTAL};
  CFlatButton close_tab_;
  CFlatButton close_all_;
};
