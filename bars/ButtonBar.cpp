#include "bars/ButtonBar.h"

#include "platform/I18n.h"
#include "res/resource.h"

namespace {

// A 16 px icon with the padding the tool bar's buttons have.
constexpr int kButtonWidth = 26;
constexpr int kButtonHeight = 24;
constexpr int kSmallHeight = 16;
constexpr int kSpacing = 2;

}  // namespace

const std::vector<CButtonBar::ButtonInfo>& CButtonBar::Buttons() {
  // The tool tips keep the blanks they end with.
  static const std::vector<ButtonInfo> buttons = {
      {res::IDC_BAR_VIEW_SOURCE, "text-x-generic-symbolic", N_("查看源文件 "), false},
      {res::IDC_BAR_ORGANIZE_FAVORITES, "user-bookmarks-symbolic", N_("整理收藏夹       "), false},
      {res::IDC_BAR_MAIL_PAGE, "mail-send-symbolic", N_("邮寄当前页面内容  "), false},
      {res::IDC_BAR_MAIL_LINK, "mail-forward-symbolic", N_("邮寄当前页面链接  "), true},
      {res::IDC_BAR_OPEN, "document-open-symbolic", N_("打开"), false},
      {res::IDC_BAR_SAVE_GROUP, "folder-new-symbolic", N_("将分组项目另存为"), false},
      {res::IDC_BAR_SAVE_AS, "document-save-as-symbolic", N_("另存为 "), false},
      {res::IDC_BAR_PREVIOUS_TAB, "go-first-symbolic", N_("浏览上一个窗口      "), false},
      {res::IDC_BAR_NEXT_TAB, "go-last-symbolic", N_("浏览下一个窗口  "), false},
      {res::IDC_BAR_HOME, "go-home-symbolic", N_("主页     "), false},
  };
  return buttons;
}

CButtonBar::CButtonBar() : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL) {
  for (const ButtonInfo& info : Buttons()) {
    auto button = std::make_unique<CFlatButton>();
    button->SetIcon(info.icon);
    button->SetTooltipText(_(info.tooltip));
    button->set_size_request(kButtonWidth, info.small ? kSmallHeight : kButtonHeight);
    button->set_valign(Gtk::ALIGN_CENTER);
    const int id = info.id;
    button->signal_clicked().connect([this, id] { command_.emit(id); });
    row_.pack_start(*button, false, false);
    button->show();
    buttons_.emplace_back(id, std::move(button));
  }
  controls_.signal_command().connect([this](int id) { command_.emit(id); });

  row_.set_spacing(kSpacing);
  // Its buttons stand under the tool bar's: the tool bar's padding and
  // one button margin in from the start.
  row_.set_margin_start(5);
  row_.set_margin_top(1);
  row_.set_margin_bottom(1);
  pack_start(row_, false, false);
  pack_start(controls_, true, true);
  // The bar decides which of the two shows, whatever show_all() does to it.
  row_.set_no_show_all(true);
  controls_.set_no_show_all(true);
  row_.show();
  controls_.hide();
}

void CButtonBar::ShowButtons(bool show) {
  buttons_shown_ = show;
  row_.set_visible(show);
  controls_.set_visible(!show);
}

CFlatButton* CButtonBar::button(int id) {
  for (auto& [button_id, button] : buttons_) {
    if (button_id == id) return button.get();
  }
  return nullptr;
}
