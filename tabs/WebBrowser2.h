// The system's thin wrapper over one web control. It holds the control and
// its widget and filters the keys that must not reach it: Ctrl+N asks the
// main window for a new blank tab instead of letting the engine open a
// window. The page calls the control itself.
#pragma once

#include <gtkmm.h>

#include <memory>

#include "platform/webcontrol/WebControl.h"

class CWebBrowser2 : public Gtk::Bin {
 public:
  CWebBrowser2();
  ~CWebBrowser2() override;

  // Makes the control (through the installed factory). Returns false when
  // there is no control to be had.
  bool CreateControl();
  // Takes another control in place of the current one (a window that a page
  // opened lands in this tab).
  void ReplaceControl(std::unique_ptr<platform::WebControl> control);
  // Gives up the control (and its widget) without destroying it.
  std::unique_ptr<platform::WebControl> TakeControl();

  platform::WebControl* control() const { return control_.get(); }

  // A command for the main window (Ctrl+N: 2807).
  sigc::signal<void(int)>& signal_command() { return command_; }
  // The control was replaced; its events must be bound anew.
  sigc::signal<void()>& signal_control_changed() { return control_changed_; }

 private:
  // Keys reach the window first; the ones meant for this control are looked
  // at there, before the engine sees them.
  void WatchToplevel();
  bool OnWindowKey(GdkEventKey* event);

  std::unique_ptr<platform::WebControl> control_;
  sigc::connection window_keys_;
  sigc::connection zoom_request_;
  sigc::signal<void(int)> command_;
  sigc::signal<void()> control_changed_;
};
