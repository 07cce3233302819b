#include "chrome/FrameToolBar.h"

#include "platform/ScreenStyle.h"
#include "res/Menus.h"
#include "res/StringTable.h"

namespace {

// A classic flat tool bar in the theme's own colours: 16 px symbolic icons
// on buttons that show their face only under the pointer, as compact as
// the button bar beneath it, with the separators kept short.
void InstallStyle() {
  platform::AddScreenStyle(
      "toolbar.vextramo-flat { padding: 2px 4px; }\n"
      "toolbar.vextramo-flat button { padding: 4px 5px; margin: 0 1px; min-width: 0; min-height: "
      "0; }\n"
      "toolbar.vextramo-flat separator { margin: 5px 4px; }\n");
}

}  // namespace

CFrameToolBar::CFrameToolBar() {
  InstallStyle();
  set_toolbar_style(Gtk::TOOLBAR_ICONS);
  set_icon_size(Gtk::ICON_SIZE_SMALL_TOOLBAR);
  set_show_arrow(true);
  get_style_context()->add_class("vextramo-flat");
}

void CFrameToolBar::LoadToolBar(const std::vector<int>& ids) {
  for (int id : ids) {
    if (id == 0) {
      append(*Gtk::make_managed<Gtk::SeparatorToolItem>());
      continue;
    }
    auto* button = Gtk::make_managed<Gtk::ToolButton>();
    if (const char* icon = res::ToolBarIcon(id)) button->set_icon_name(icon);
    std::string tip = res::ToolTip(id);
    if (tip.empty()) tip = res::Prompt(id);
    button->set_tooltip_text(tip);
    button->set_label(tip);
    button->signal_clicked().connect([this, id] { command_.emit(id); });
    append(*button);
    // The status prompt shows while the pointer is over the button.
    if (Gtk::Widget* inner = button->get_child()) {
      std::string prompt = res::Prompt(id);
      inner->signal_enter_notify_event().connect(
          [this, prompt](GdkEventCrossing*) {
            prompt_.emit(prompt);
            return false;
          },
          false);
      inner->signal_leave_notify_event().connect(
          [this](GdkEventCrossing*) {
            prompt_end_.emit();
            return false;
          },
          false);
    }
    buttons_[id] = button;
  }
  show_all();
}

Gtk::ToolButton* CFrameToolBar::Button(int id) const {
  auto it = buttons_.find(id);
  return it == buttons_.end() ? nullptr : it->second;
}
