#include "chrome/StatusBar.h"

#include "platform/Gbk.h"
#include "platform/ScreenStyle.h"

namespace {

// Flat, as the toolkit's own status bars are: a line above it parts it from
// the page, and the panes keep the theme's padding.
void InstallStyle() {
  platform::AddScreenStyle(
      "box.vextramo-status { border-top: 1px solid @borders; padding: 1px 6px; }\n"
      "box.vextramo-status label { padding: 2px 0; }\n");
}

}  // namespace

CStatusBar::CStatusBar() : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL) {
  InstallStyle();
  get_style_context()->add_class("vextramo-status");
  set_spacing(12);
}

void CStatusBar::SetIndicators(const std::vector<std::string>& texts) {
  for (auto& p : panes_) remove(p->frame);
  panes_.clear();
  for (size_t i = 0; i < texts.size(); ++i) {
    auto pane = std::make_unique<Pane>();
    pane->label.set_text(texts[i]);
    pane->label.set_xalign(0);
    pane->label.set_ellipsize(Pango::ELLIPSIZE_END);
    if (i > 0) {
      // The pane keeps the width of its indicator text whatever it shows later.
      int chars = static_cast<int>(platform::GbkLength(texts[i]));
      pane->label.set_width_chars(chars);
      pane->label.set_max_width_chars(chars);
    }
    pane->frame.set_shadow_type(Gtk::SHADOW_NONE);
    pane->overlay.add(pane->label);
    pane->frame.add(pane->overlay);
    pack_start(pane->frame, i == 0, i == 0);
    pane->frame.show_all();
    panes_.push_back(std::move(pane));
  }
}

void CStatusBar::SetPaneText(int pane, const std::string& text) {
  if (pane < 0 || pane >= pane_count()) return;
  panes_[pane]->label.set_text(text);
}

std::string CStatusBar::GetPaneText(int pane) const {
  if (pane < 0 || pane >= pane_count()) return {};
  return panes_[pane]->label.get_text();
}

Gtk::Overlay* CStatusBar::PaneOverlay(int pane) {
  return pane >= 0 && pane < pane_count() ? &panes_[pane]->overlay : nullptr;
}

Gtk::Label* CStatusBar::PaneLabel(int pane) {
  return pane >= 0 && pane < pane_count() ? &panes_[pane]->label : nullptr;
}
