// The base of the program's main window: what the application object needs
// of it, whatever the window holds.
#pragma once

#include <gtkmm.h>

class CFrameWnd : public Gtk::Window {
 public:
  ~CFrameWnd() override = default;
  // A later start handed over an address (the store's hand-off value).
  virtual void OnHandOff() = 0;
  // A later start asks the window to draw the user's attention.
  virtual void FlashOnce();
  // The start page is under way: the window does what it put off to show
  // sooner.
  virtual void FinishStart() {}
  // The system asks the program to end (a logout, a shutdown, `kill`): the
  // window closes as the user would close it, without asking.
  virtual void EndAtOnce() { closed_.emit(); }
  // Emitted when the window has been closed for good and the program may end.
  sigc::signal<void()>& signal_closed() { return closed_; }

 protected:
  CFrameWnd();

 private:
  sigc::signal<void()> closed_;
};
