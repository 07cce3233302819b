// The face of one tab of the browser tab strip: the caption, the busy lamp
// left of it (red while the tab's page loads, green otherwise, framed on the
// selected tab) and the blue caption while the pointer is over the tab. The
// label's text is the caption, so assistive technology reads it as the
// tab's name.
#pragma once

#include <gtkmm.h>

#include <functional>
#include <string>

class CBrowserTabLabel : public Gtk::Label {
 public:
  explicit CBrowserTabLabel(const std::string& caption);

  // The whole caption; the tab shows at most 63 bytes of it.
  void SetCaption(const std::string& caption);
  const std::string& caption() const { return caption_; }

  // Asked at each drawing: whether the tab's page loads, and whether the
  // tab is the selected one.
  void SetStateSource(std::function<bool()> busy, std::function<bool()> selected);
  void SetHover(bool hover);
  bool hover() const { return hover_; }
  // What the lamp showed when the tab was last drawn.
  bool drawn_busy() const { return drawn_busy_; }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  std::string caption_;
  std::function<bool()> busy_;
  std::function<bool()> selected_;
  bool hover_ = false;
  bool drawn_busy_ = false;
};
