#include "tabs/BrowserTabLabel.h"

#include "platform/ScreenStyle.h"
#include "tabs/core/TabStripModel.h"

namespace {

// The strip's look: tabs without padding of their own, so that a tab's
// label covers the tab's rectangle and the lamp sits where the label puts
// it; the caption in the text colour, blue under the pointer.
void InstallStyle() {
  platform::AddScreenStyle(
      "notebook.vextramo-tabs > header > tabs > tab { padding: 0; min-height: 0; min-width: 0; }\n"
      "label.vextramo-tab { padding: 3px 10px 3px 8px; color: @theme_fg_color; }\n"
      "label.vextramo-tab.vextramo-hover { color: rgb(0, 0, 255); }\n");
}

using Rect = CBrowserTabLabel::Rect;
using Rgb = CBrowserTabLabel::Rgb;

void Fill(const Cairo::RefPtr<Cairo::Context>& cr, const Rect& r, const Rgb& c) {
  cr->set_source_rgb(c.r / 255.0, c.g / 255.0, c.b / 255.0);
  cr->rectangle(r.left, r.top, r.right - r.left, r.bottom - r.top);
  cr->fill();
}

constexpr int kLampLeft = 5;
constexpr int kLampWidth = 9;
constexpr int kLampHeight = 5;

}  // namespace

CBrowserTabLabel::CBrowserTabLabel(const CTab& tab) : tab_(tab) {
  InstallStyle();
  get_style_context()->add_class("vextramo-tab");
  set_single_line_mode(true);
  ShowCaption();
  caption_changed_ = const_cast<CTab&>(tab).signal_caption_changed().connect(
      sigc::mem_fun(*this, &CBrowserTabLabel::ShowCaption));
}

void CBrowserTabLabel::ShowCaption() { set_text(CTabStripModel::DrawnCaption(tab_.caption())); }

bool CBrowserTabLabel::busy() const { return tab_.loaded() && tab_.page()->IsBusy(); }

void CBrowserTabLabel::SetSelected(bool selected) {
  if (selected == selected_) return;
  selected_ = selected;
  queue_draw();
}

void CBrowserTabLabel::SetHover(bool hover) {
  if (hover == hover_) return;
  hover_ = hover;
  // A change of colour only: the label is drawn again, nothing moves.
  if (hover) {
    get_style_context()->add_class("vextramo-hover");
  } else {
    get_style_context()->remove_class("vextramo-hover");
  }
  queue_draw();
}

Rect CBrowserTabLabel::LampRect() const {
  // The middle of the caption's line, in whole pixels, so the lamp's edges
  // fall on pixel edges at every scale.
  // The layout's offsets are in the coordinates of the window the label
  // draws on; the lamp is drawn in the label's own.
  auto* self = const_cast<CBrowserTabLabel*>(this);
  int x = 0, y = 0;
  self->get_layout_offsets(x, y);
  Pango::Rectangle ink, logical;
  self->get_layout()->get_pixel_extents(ink, logical);
  int middle = y - get_allocation().get_y() + logical.get_y() + logical.get_height() / 2;
  int top = middle - kLampHeight / 2;
  return {kLampLeft, top, kLampLeft + kLampWidth, top + kLampHeight};
}

Rect CBrowserTabLabel::LampFrameRect() const {
  Rect lamp = LampRect();
  return {lamp.left - 1, lamp.top - 1, lamp.right + 1, lamp.bottom + 1};
}

bool CBrowserTabLabel::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  Gtk::Label::on_draw(cr);
  drawn_busy_ = busy();
  cr->save();
  if (selected_) {
    // A sunken frame: shadow along the top and left, light along the
    // bottom and right.
    const Rect f = LampFrameRect();
    Fill(cr, {f.left, f.top, f.right - 1, f.top + 1}, {128, 128, 128});
    Fill(cr, {f.left, f.top, f.left + 1, f.bottom - 1}, {128, 128, 128});
    Fill(cr, {f.left, f.bottom - 1, f.right, f.bottom}, {255, 255, 255});
    Fill(cr, {f.right - 1, f.top, f.right, f.bottom}, {255, 255, 255});
  }
  Fill(cr, LampRect(), !tab_.loaded() ? kUnloadedLamp : drawn_busy_ ? kBusyLamp : kIdleLamp);
  cr->restore();
  return true;
}
