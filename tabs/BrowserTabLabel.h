// The face of one tab of the browser tab strip: the caption, the lamp left
// of it (red while the tab's page loads, green when it has loaded, grey for
// a tab that has not loaded yet; framed on the selected tab) and the blue
// caption while the pointer is over the tab. The label's text is the
// caption, so assistive technology reads it as the tab's name. It follows
// its tab's caption by itself.
#pragma once

#include <gtkmm.h>

#include <string>

#include "tabs/core/Tab.h"

class CBrowserTabLabel : public Gtk::Label {
 public:
  explicit CBrowserTabLabel(const CTab& tab);

  const std::string& caption() const { return tab_.caption(); }

  void SetSelected(bool selected);
  void SetHover(bool hover);
  bool hover() const { return hover_; }
  // Whether the tab's page loads now.
  bool busy() const;
  // What the lamp showed when the tab was last drawn.
  bool drawn_busy() const { return drawn_busy_; }

  struct Rect {
    int left, top, right, bottom;  // right and bottom are exclusive
  };
  struct Rgb {
    int r, g, b;
  };
  static constexpr Rgb kBusyLamp{255, 0, 0};
  static constexpr Rgb kIdleLamp{0, 200, 10};
  static constexpr Rgb kUnloadedLamp{160, 160, 160};
  // The lamp in the label's coordinates: nine pixels wide from x = 5, five
  // high, centred on the caption's line; the selected tab's lamp sits in a
  // sunken frame one pixel wider on each side.
  Rect LampRect() const;
  Rect LampFrameRect() const;

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  void ShowCaption();

  const CTab& tab_;
  sigc::connection caption_changed_;
  bool selected_ = false;
  bool hover_ = false;
  bool drawn_busy_ = false;
};
