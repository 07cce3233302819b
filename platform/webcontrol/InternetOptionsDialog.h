// The Internet options dialog of the control: home page, search page,
// clearing cookies, temporary files and history, and whether scripts may
// open windows by themselves. The clear buttons act at once; the rest is
// stored in the control's settings when the user presses OK.
#pragma once

#include <gtkmm.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "platform/I18n.h"

namespace platform {

class InternetOptionsDialog : public Gtk::Dialog {
 public:
  // `current` is the address of the page it was opened from.
  InternetOptionsDialog(Gtk::Window* parent, const std::string& current);
  // Runs the dialog through RunModal; OK stores and applies the settings.
  int Run();

 private:
  void Clear(WebKitWebsiteDataTypes types, const std::string& done_text);
  void Store();

  std::string current_;
  Gtk::Box box_{Gtk::ORIENTATION_VERTICAL, 12};
  Gtk::Frame home_frame_{_("主页")};
  Gtk::Grid home_grid_;
  Gtk::Label home_caption_{_("地址：")};
  Gtk::Entry home_;
  Gtk::Button use_current_{_("使用当前页")};
  Gtk::Button use_blank_{_("使用空白页")};
  Gtk::Label search_caption_{_("搜索页：")};
  Gtk::Entry search_;
  Gtk::Frame history_frame_{_("浏览历史记录")};
  Gtk::Box history_box_{Gtk::ORIENTATION_VERTICAL, 6};
  Gtk::Box clear_buttons_{Gtk::ORIENTATION_HORIZONTAL, 6};
  Gtk::Button clear_cookies_{_("删除 Cookie")};
  Gtk::Button clear_cache_{_("删除临时文件")};
  Gtk::Button clear_history_{_("删除历史记录")};
  Gtk::Label clear_status_;
  Gtk::Frame script_frame_{_("脚本")};
  Gtk::CheckButton script_windows_{_("允许所有网站的脚本自动打开新窗口")};
  int clearing_ = 0;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace platform
