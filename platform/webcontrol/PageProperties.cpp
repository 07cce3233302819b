/*
 * Lays out the facts as caption and value rows in a grid, inside a scroller whose height is capped
 * by the monitor's work area. The constructor does this once, from values gathered beforehand, so
 * the dialog does not follow later changes of the page. It formats the size itself through
 * SizeText, while the security text comes ready-made in the facts; SecurityText is the static
 * helper that builds such text from a certificate.
 */
#include "platform/webcontrol/PageProperties.h"

#include <algorithm>

#include "platform/I18n.h"
#include "platform/webcontrol/ErrorPage.h"

namespace platform {
namespace {

// Takes over a string GLib allocated: copies it, then frees it. Null gives "".
std::string Owned(gchar* text) {
  std::string out = text ? text : "";
  g_free(text);
  return out;
}

}  // namespace

PageProperties::PageProperties(Gtk::Window* parent, const Facts& facts)
    : Gtk::Dialog(_("属性"), true) {
  if (parent) set_transient_for(*parent);
  grid_.set_row_spacing(6);
  grid_.set_column_spacing(12);
  grid_.set_border_width(12);
  AddRow(0, _("标题："), facts.title.empty() ? _("(无标题)") : facts.title, "property-title");
  AddRow(1, _("地址："), facts.address, "property-address");
  AddRow(2, _("类型："), facts.mime.empty() ? _("未知") : facts.mime, "property-type");
  AddRow(3, _("大小："), SizeText(facts.size), "property-size");
  AddRow(4, _("连接："), facts.security, "property-security");
  // The values wrap at the width of the dialog; only the height can grow
  // past the screen, and then the values scroll.
  scroll_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  // Lets the scroller ask for the full height of the rows up to the cap set in FitWorkArea;
  // without it, it would ask for little more than its minimum.
  scroll_.set_propagate_natural_height(true);
  scroll_.add(grid_);
  get_content_area()->pack_start(scroll_, Gtk::PACK_EXPAND_WIDGET);
  add_button(_("确定"), Gtk::RESPONSE_OK);
  set_default_response(Gtk::RESPONSE_OK);
  FitWorkArea(parent);
  show_all_children();
}

void PageProperties::FitWorkArea(Gtk::Window* parent) {
  Glib::RefPtr<Gdk::Display> display = Gdk::Display::get_default();
  if (!display) return;
  Glib::RefPtr<Gdk::Monitor> monitor;
  // A parent not yet realized has no GDK window to locate. The primary monitor is tried next, and
  // since some displays (Wayland) name none, the first one after that.
  if (parent && parent->get_window())
    monitor = display->get_monitor_at_window(parent->get_window());
  if (!monitor) monitor = display->get_primary_monitor();
  if (!monitor && display->get_n_monitors() > 0) monitor = display->get_monitor(0);
  if (!monitor) return;
  Gdk::Rectangle area;
  monitor->get_workarea(area);
  // Room for the title bar, the button row and a margin above and below.
  constexpr int kChrome = 160;
  // A work area 768 high leaves 608 for the values; at 280 or less the floor of 120 applies.
  scroll_.set_max_content_height(std::max(120, area.get_height() - kChrome));
  // Width is held between 320 and 520: a work area 400 wide gives 352, one of 1024 gives 520. The
  // -1 leaves the height to the content.
  set_default_size(std::min(520, std::max(320, area.get_width() - 48)), -1);
}

void PageProperties::AddRow(int row, const char* caption, const std::string& value,
                            const char* name) {
  auto* left = Gtk::manage(new Gtk::Label(caption));
  left->set_xalign(0);
  left->set_valign(Gtk::ALIGN_START);
  auto* right = Gtk::manage(new Gtk::Label(value));
  right->set_name(name);
  right->set_xalign(0);
  right->set_hexpand(true);
  right->set_line_wrap(true);
  right->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  right->set_selectable(true);
  // A wrapping label asks for its height at its narrowest width; a floor on
  // that width keeps a long address from making the dialog screens tall.
  right->set_width_chars(36);
  right->set_max_width_chars(60);
  grid_.attach(*left, 0, row);
  grid_.attach(*right, 1, row);
}

std::string PageProperties::SizeText(long long size) {
  if (size < 0) return _("未知");
  std::string digits = std::to_string(size);
  std::string grouped;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in when the digits still to come are a multiple of three: in "12345" that is at
    // i = 2, giving "12,345". Testing i keeps "123" from starting with one.
    if (i && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return platform::Compose(ngettext("%1 字节", "%1 字节", static_cast<unsigned long>(size)), {grouped});
}

std::string PageProperties::SecurityText(const std::string& uri, GTlsCertificate* certificate,
                                         GTlsCertificateFlags errors) {
  if (!certificate) {
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    if (uri.rfind("file:", 0) == 0) return _("本地文件");
    return _("未加密的连接");
  }
  std::string text = _("已加密 (TLS)");
  std::string subject = Owned(g_tls_certificate_get_subject_name(certificate));
  std::string issuer = Owned(g_tls_certificate_get_issuer_name(certificate));
  if (!subject.empty()) text += "\n" + platform::Compose(_("颁发给：%1"), {subject});
  if (!issuer.empty()) text += "\n" + platform::Compose(_("颁发者：%1"), {issuer});
  if (GDateTime* until = g_tls_certificate_get_not_valid_after(certificate)) {
    text += "\n" + platform::Compose(_("有效期至：%1"), {Owned(g_date_time_format(until, "%Y-%m-%d"))});
    g_date_time_unref(until);
  }
  if (errors == 0) {
    text += "\n" + std::string(_("证书有效。"));
  } else {
    // The errors are a set of flags, so several problems can be listed, one to a line.
    for (const std::string& problem : ErrorPage::CertificateProblems(errors)) {
      text += "\n" + problem;
    }
  }
  return text;
}

}  // namespace platform
