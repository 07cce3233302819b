#include "tabs/BrowserTabLabel.h"

#include "platform/ScreenStyle.h"
#include "tabs/core/TabStripModel.h"

namespace {

// The strip's look: tabs without padding of their own, so that a tab's
// label covers the tab's rectangle and the lamp sits where the tab's
// rectangle puts it; the caption in the text colour, blue under the pointer.
void InstallStyle() {
  platform::AddScreenStyle(
      "notebook.vextramo-tabs > header > tabs > tab { padding: 0; min-height: 0; min-width: 0; }\n"
      "label.vextramo-tab { padding: 3px 10px 3px 8px; color: @theme_fg_color; }\n"
      "label.vextramo-tab.vextramo-hover { color: rgb(0, 0, 255); }\n");
}

void Fill(const Cairo::RefPtr<Cairo::Context>& cr, const CTabStripModel::Rect& r,
          const CTabStripModel::Rgb& c) {
  cr->set_source_rgb(c.r / 255.0, c.g / 255.0, c.b / 255.0);
  cr->rectangle(r.left, r.top, r.right - r.left, r.bottom - r.top);
  cr->fill();
}

}  // namespace

CBrowserTabLabel::CBrowserTabLabel(const std::string& caption) {
  InstallStyle();
  get_style_context()->add_class("vextramo-tab");
  set_single_line_mode(true);
  SetCaption(caption);
}

void CBrowserTabLabel::SetCaption(const std::string& caption) {
  caption_ = caption;
  set_text(CTabStripModel::DrawnCaption(caption));
}

void CBrowserTabLabel::SetStateSource(std::function<bool()> busy, std::function<bool()> selected) {
  busy_ = std::move(busy);
  selected_ = std::move(selected);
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

bool CBrowserTabLabel::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  Gtk::Label::on_draw(cr);
  drawn_busy_ = busy_ && busy_();
  bool selected = selected_ && selected_();
  cr->save();
  if (selected) {
    // A sunken frame: shadow along the top and left, light along the
    // bottom and right.
    const CTabStripModel::Rect& f = CTabStripModel::kLampFrame;
    Fill(cr, {f.left, f.top, f.right - 1, f.top + 1}, {128, 128, 128});
    Fill(cr, {f.left, f.top, f.left + 1, f.bottom - 1}, {128, 128, 128});
    Fill(cr, {f.left, f.bottom - 1, f.right, f.bottom}, {255, 255, 255});
    Fill(cr, {f.right - 1, f.top, f.right, f.bottom}, {255, 255, 255});
  }
  Fill(cr, CTabStripModel::kLamp,
       drawn_busy_ ? CTabStripModel::kBusyLamp : CTabStripModel::kIdleLamp);
  cr->restore();
  return true;
}
