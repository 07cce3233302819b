/*
 * Edits the start page, the search page and the script window setting, and deletes website data by
 * kind. The constructor lays out the fields and fills them from WebControlSettings; nothing is
 * written back until Run gets OK and calls Store. The clear buttons do not wait for that: each
 * passes a set of data types to WebEngine through Clear, and cancelling does not undo it. The
 * engine answers through a callback, which alive_ protects against the dialog being gone by then.
 */
#include "platform/webcontrol/InternetOptionsDialog.h"

#include "platform/I18n.h"
#include "platform/MessageBox.h"
#include "platform/Modal.h"
#include "platform/webcontrol/WebControl.h"
#include "platform/webcontrol/WebControlSettings.h"
#include "platform/webcontrol/WebEngine.h"

namespace platform {
namespace {

// What the history button deletes. Cookies and the memory and disk caches are left out because
// they have their own buttons. Joining the flags gives a plain integer, hence the cast back to the
// enum where it is used.
constexpr unsigned kHistoryData =
    WEBKIT_WEBSITE_DATA_SESSION_STORAGE | WEBKIT_WEBSITE_DATA_LOCAL_STORAGE |
    WEBKIT_WEBSITE_DATA_WEBSQL_DATABASES | WEBKIT_WEBSITE_DATA_INDEXEDDB_DATABASES |
    WEBKIT_WEBSITE_DATA_OFFLINE_APPLICATION_CACHE |
    WEBKIT_WEBSITE_DATA_SERVICE_WORKER_REGISTRATIONS | WEBKIT_WEBSITE_DATA_DOM_CACHE |
    WEBKIT_WEBSITE_DATA_HSTS_CACHE | WEBKIT_WEBSITE_DATA_ITP |
    WEBKIT_WEBSITE_DATA_DEVICE_ID_HASH_SALT;

// What the user typed, as an address; `fallback` when nothing was typed.
std::string AddressOr(const std::string& typed, const char* fallback) {
  std::string address = NormalizeTypedAddress(typed);
  // The test is on the normalized address, so input that normalizes to nothing gets the fallback
  // as well.
  return address.empty() ? fallback : address;
}

}  // namespace

InternetOptionsDialog::InternetOptionsDialog(Gtk::Window* parent, const std::string& current)
    : Gtk::Dialog(_("Internet 选项"), true), current_(current) {
  if (parent) set_transient_for(*parent);
  set_default_size(460, -1);

  home_.set_name("home-page");
  // The captions beside the fields name them for assistive technology.
  home_.get_accessible()->set_name(_("主页地址"));
  search_.get_accessible()->set_name(_("搜索页"));
  home_.set_hexpand(true);
  search_.set_name("search-page");
  home_grid_.set_row_spacing(6);
  home_grid_.set_column_spacing(6);
  home_grid_.set_border_width(8);
  home_grid_.attach(home_caption_, 0, 0);
  // The arguments are column, row, width and height: the entry spans columns 1 and 2, above the
  // two buttons that take one column each.
  home_grid_.attach(home_, 1, 0, 2, 1);
  home_grid_.attach(use_current_, 1, 1);
  home_grid_.attach(use_blank_, 2, 1);
  home_grid_.attach(search_caption_, 0, 2);
  home_grid_.attach(search_, 1, 2, 2, 1);
  home_caption_.set_xalign(0);
  search_caption_.set_xalign(0);
  home_frame_.add(home_grid_);

  clear_status_.set_name("clear-status");
  clear_status_.set_xalign(0);
  clear_buttons_.pack_start(clear_cookies_, Gtk::PACK_SHRINK);
  clear_buttons_.pack_start(clear_cache_, Gtk::PACK_SHRINK);
  clear_buttons_.pack_start(clear_history_, Gtk::PACK_SHRINK);
  history_box_.set_border_width(8);
  history_box_.pack_start(clear_buttons_, Gtk::PACK_SHRINK);
  history_box_.pack_start(clear_status_, Gtk::PACK_SHRINK);
  history_frame_.add(history_box_);

  script_windows_.set_border_width(8);
  script_frame_.add(script_windows_);

  box_.set_border_width(12);
  box_.pack_start(home_frame_, Gtk::PACK_SHRINK);
  box_.pack_start(history_frame_, Gtk::PACK_SHRINK);
  box_.pack_start(script_frame_, Gtk::PACK_SHRINK);
  get_content_area()->pack_start(box_, Gtk::PACK_EXPAND_WIDGET);
  add_button(_("取消"), Gtk::RESPONSE_CANCEL);
  add_button(_("确定"), Gtk::RESPONSE_OK);
  set_default_response(Gtk::RESPONSE_OK);

  home_.set_text(WebControlSettings::StartPage());
  search_.set_text(WebControlSettings::SearchPage());
  script_windows_.set_active(WebControlSettings::ScriptWindows());
  // With no current address the button would only empty the field, and Store turns an empty field
  // into the default page.
  use_current_.set_sensitive(!current_.empty());
  use_current_.signal_clicked().connect([this] { home_.set_text(current_); });
  use_blank_.signal_clicked().connect([this] { home_.set_text("about:blank"); });
  clear_cookies_.signal_clicked().connect(
      [this] { Clear(WEBKIT_WEBSITE_DATA_COOKIES, _("已删除 Cookie")); });
  clear_cache_.signal_clicked().connect([this] {
    Clear(static_cast<WebKitWebsiteDataTypes>(WEBKIT_WEBSITE_DATA_MEMORY_CACHE |
                                              WEBKIT_WEBSITE_DATA_DISK_CACHE),
          _("已删除临时文件"));
  });
  clear_history_.signal_clicked().connect(
      [this] { Clear(static_cast<WebKitWebsiteDataTypes>(kHistoryData), _("已删除历史记录")); });
  show_all_children();
}

void InternetOptionsDialog::Clear(WebKitWebsiteDataTypes types, const std::string& done_text) {
  // Counts the deletions under way, since the buttons stay enabled and several may overlap. With
  // two running, the first success takes the count from 2 to 1 and leaves the label alone; the
  // second takes it to 0 and shows its own text.
  ++clearing_;
  clear_status_.set_text(_("正在删除..."));
  // Held weakly so that the callback does not prolong the token's life: it expires when the
  // dialog, its only strong owner, is destroyed.
  std::weak_ptr<int> alive = alive_;
  WebEngine::Get().ClearData(types, [this, alive, done_text](bool ok) {
    // Must stay ahead of any use of a member, because `this` dangles once the token has expired.
    if (alive.expired()) return;
    --clearing_;
    if (!ok) {
      clear_status_.set_text(_("删除失败"));
    } else if (clearing_ == 0) {
      clear_status_.set_text(done_text);
    }
  });
}

int InternetOptionsDialog::Run() {
  int answer = RunModal(*this);
  hide();
  // Other answers, such as Cancel or closing the dialog, drop the edits.
  if (answer == Gtk::RESPONSE_OK) Store();
  return answer;
}

void InternetOptionsDialog::Store() {
  // Both addresses go through AddressOr, so clearing a field and pressing OK restores its default
  // instead of storing an empty address.
  if (!WebControlSettings::Save(
          AddressOr(home_.get_text(), WebControlSettings::kDefaultStartPage),
          AddressOr(search_.get_text(), WebControlSettings::kDefaultSearchPage),
          script_windows_.get_active())) {
    // The dialog is already hidden by now, so the message is attached to the window it was opened
    // over.
    MessageBox(get_transient_for(), _("无法保存 Internet 选项。"), "", mb::kOk | mb::kIconExclamation);
  }
}

}  // namespace platform
