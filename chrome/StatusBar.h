// The main window's status bar: a row of panes, the first one stretching and
// showing messages, each other one as wide as the text it was made with.
// A control (the progress bar) can be laid over a pane.
#pragma once

#include <gtkmm.h>

#include <memory>
#include <string>
#include <vector>

class CStatusBar : public Gtk::Box {
 public:
  CStatusBar();

  // One pane per text; pane 0 stretches, the others keep the width of their
  // text in the status bar's font.
  void SetIndicators(const std::vector<std::string>& texts);
  int pane_count() const { return static_cast<int>(panes_.size()); }
  void SetPaneText(int pane, const std::string& text);
  std::string GetPaneText(int pane) const;
  // The layer over a pane's text where a control can be placed; its origin
  // is the pane's top left corner.
  Gtk::Overlay* PaneOverlay(int pane);
  // The pane's text label, for measuring in the status bar's font.
  Gtk::Label* PaneLabel(int pane);

 private:
  struct Pane {
    Gtk::Frame frame;
    Gtk::Overlay overlay;
    Gtk::Label label;
  };
  std::vector<std::unique_ptr<Pane>> panes_;
};
