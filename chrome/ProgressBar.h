// A progress bar that lives in one pane of the status bar and shows how far
// the current tab's page has loaded. It is created on first use and then
// stays for the window's life.
#pragma once

#include <gtkmm.h>

#include <string>

#include "chrome/StatusBar.h"

class CProgressBar {
 public:
  explicit CProgressBar(CStatusBar* status_bar);
  ~CProgressBar();

  // Lays the bar over `pane`, after `message`, taking `size` percent of the
  // rest of the pane. False when there is no status bar or no such pane.
  bool Create(const std::string& message, int size, int maximum, bool smooth, int pane);
  bool SetRange(int lower, int upper, int step);
  void SetPos(int position);
  void SetStep(int step);
  // Hides the bar and gives the pane its earlier text back.
  void Clear();
  // Shows `message` in the bar's pane, the bar right of it ("" gives the
  // whole pane back to the bar and the pane its earlier text).
  void SetMessage(const std::string& message);
  const std::string& message() const { return message_; }
  // Places the bar by the rule below; false when it does not exist.
  bool Resize();

  bool exists() const { return bar_ != nullptr; }
  bool visible() const { return bar_ && bar_->get_visible(); }
  int position() const { return position_; }
  int lower() const { return lower_; }
  int upper() const { return upper_; }
  double fraction() const;
  const Gdk::Rectangle& last_rect() const { return last_rect_; }

  // Where the bar goes in a pane of `pane_width` by `pane_height`: right of
  // the message and four blanks when there is a message, `size` percent of
  // the remaining width, one tenth of the height off at the top and bottom.
  static Gdk::Rectangle BarRect(int pane_width, int pane_height, int message_width,
                                int blank_width, bool has_message, int size);

 private:
  CStatusBar* status_bar_;
  Gtk::Fixed* layer_ = nullptr;
  Gtk::ProgressBar* bar_ = nullptr;
  std::string message_;
  std::string previous_text_;
  int size_ = 100;
  int pane_ = 0;
  int lower_ = 0, upper_ = 100, step_ = 1, position_ = 0;
  Gdk::Rectangle last_rect_{0, 0, 0, 0};
  sigc::connection resize_;
  sigc::connection place_;
};
