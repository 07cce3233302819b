/*
 * The default constructor builds the whole bar, and the other one delegates to it before opening
 * the clip, so the buttons and their signal work whether or not a clip loads.
 */
#include "bars/CloseBar.h"

#include "platform/I18n.h"
#include "platform/Paths.h"
#include "res/resource.h"

namespace {

constexpr int kButtonWidth = 22;
constexpr int kButtonHeight = 22;

}  // namespace

CCloseBar::CCloseBar() : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  set_spacing(1);
  // Apart from the bars to its right, as a band of its own.
  set_margin_start(4);
  set_margin_end(4);
  animation_.set_halign(Gtk::ALIGN_CENTER);
  pack_start(animation_, true, true);

  struct Button {
    CFlatButton& button;
    int id;
    const char* icon;
    const char* tooltip;
  };
  for (const Button& b :
       {Button{close_tab_, res::IDC_CLOSE_TAB, "window-close-symbolic", _("关闭当前浏览窗口 ")},
        Button{close_all_, res::IDC_CLOSE_ALL, "edit-clear-all-symbolic", _("关闭全部窗口  ")}}) {
    b.button.SetIcon(b.icon);
    b.button.SetTooltipText(b.tooltip);
    b.button.set_size_request(kButtonWidth, kButtonHeight);
    // Copied for the handler, because `b` is gone after the loop while the handler lives on with
    // the button.
    const int id = b.id;
    b.button.signal_clicked().connect([this, id] { command_.emit(id); });
    row_.pack_start(b.button, false, false);
  }
  row_.set_halign(Gtk::ALIGN_CENTER);
  pack_start(row_, false, false);
  // Only the contents are shown here; the bar itself stays hidden until its owner shows it.
  animation_.show();
  row_.show_all();
}

CCloseBar::CCloseBar(const std::string& app_dir) : CCloseBar() {
  OpenClip(platform::FindDataFile(app_dir, "bb.avi"));
}

bool CCloseBar::OpenClip(const std::string& path) { return animation_.Open(path); }
