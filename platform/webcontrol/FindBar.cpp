/*
 * Runs a text search in a web view from a row of widgets. Typing, the buttons and the keys all
 * lead to Search, which compares the request with the last one and either starts a new search or
 * steps to another match. The find controller answers later through signals, which set the status
 * text. The remembered text links these steps: closing the bar or changing the page clears it,
 * which makes the next search a new one.
 */
#include "platform/webcontrol/FindBar.h"

#include "platform/I18n.h"

#include <gdk/gdkkeysyms.h>

namespace platform {

FindBar::FindBar(WebKitWebView* view)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 6),
      view_(view),
      finder_(webkit_web_view_get_find_controller(view)) {
  set_border_width(3);
  status_.set_name("find-status");
  entry_.set_width_chars(24);
  entry_.get_accessible()->set_name(_("查找"));
  pack_start(caption_, Gtk::PACK_SHRINK);
  pack_start(entry_, Gtk::PACK_SHRINK);
  pack_start(previous_, Gtk::PACK_SHRINK);
  pack_start(next_, Gtk::PACK_SHRINK);
  pack_start(match_case_, Gtk::PACK_SHRINK);
  pack_start(status_, Gtk::PACK_SHRINK);
  pack_end(close_, Gtk::PACK_SHRINK);
  show_all_children();
  // A page's show_all() must not bring the bar up.
  set_no_show_all(true);

  entry_.signal_changed().connect([this] { Search(false); });
  entry_.signal_activate().connect([this] { Search(false); });
  // Connected to run before the entry's own key handling, and returning true ends the handling
  // there. Shift+Enter thus searches backwards without also reaching the entry as an ordinary key.
  entry_.signal_key_press_event().connect(
      [this](GdkEventKey* key) {
        if (key->keyval == GDK_KEY_Escape) {
          Close();
          return true;
        }
        if ((key->keyval == GDK_KEY_Return || key->keyval == GDK_KEY_KP_Enter) &&
            (key->state & GDK_SHIFT_MASK)) {
          Search(true);
          return true;
        }
        return false;
      },
      false);
  next_.signal_clicked().connect([this] { Search(false); });
  previous_.signal_clicked().connect([this] { Search(true); });
  match_case_.signal_toggled().connect([this] { Search(false); });
  close_.signal_clicked().connect([this] { Close(); });

  g_signal_connect(finder_, "failed-to-find-text", G_CALLBACK(OnFailed), this);
  g_signal_connect(finder_, "counted-matches", G_CALLBACK(OnCounted), this);
}

// The controller belongs to the view, which outlives the bar. Its handlers hold a plain pointer to
// this object and would be called on freed memory if they stayed connected.
FindBar::~FindBar() { g_signal_handlers_disconnect_by_data(finder_, this); }

void FindBar::Open() {
  show();
  entry_.grab_focus();
  entry_.select_region(0, -1);
  // After Close the remembered text is empty, so this starts a new search for the text left in the
  // entry. If the bar was open already with the same search, it moves to the next match.
  if (!entry_.get_text().empty()) Search(false);
}

void FindBar::Close() {
  webkit_find_controller_search_finish(finder_);
  searched_.clear();
  status_.set_text("");
  hide();
  gtk_widget_grab_focus(GTK_WIDGET(view_));
}

void FindBar::PageChanged() {
  searched_.clear();
  status_.set_text("");
}

WebKitFindOptions FindBar::Options() const {
  unsigned options = WEBKIT_FIND_OPTIONS_WRAP_AROUND;
  if (!match_case_.get_active()) options |= WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE;
  return static_cast<WebKitFindOptions>(options);
}

void FindBar::Search(bool backwards) {
  std::string text = entry_.get_text();
  if (text.empty()) {
    webkit_find_controller_search_finish(finder_);
    searched_.clear();
    status_.set_text("");
    return;
  }
  bool match_case = match_case_.get_active();
  // Both the text and the case setting must be unchanged for a step. Toggling the case box
  // therefore starts a new search with the same text.
  if (text == searched_ && match_case == searched_match_case_) {
    // The same search again: move to the next or previous match.
    if (backwards) {
      webkit_find_controller_search_previous(finder_);
    } else {
      webkit_find_controller_search_next(finder_);
    }
    return;
  }
  searched_ = text;
  searched_match_case_ = match_case;
  unsigned options = Options();
  if (backwards) options |= WEBKIT_FIND_OPTIONS_BACKWARDS;
  webkit_find_controller_search(finder_, text.c_str(), options, G_MAXUINT);
  // Searching does not report a total, so the count is asked for separately. It uses the options
  // without the direction, which does not affect the number, and G_MAXUINT sets no practical
  // limit.
  webkit_find_controller_count_matches(finder_, text.c_str(), Options(), G_MAXUINT);
}

void FindBar::ShowNotFound() { status_.set_text(platform::Compose(_("找不到“%1”"), {searched_})); }

void FindBar::OnFailed(WebKitFindController*, gpointer self) {
  static_cast<FindBar*>(self)->ShowNotFound();
}

void FindBar::OnCounted(WebKitFindController*, guint count, gpointer self) {
  auto* bar = static_cast<FindBar*>(self);
  // A count can arrive after Close or PageChanged has cleared the text. It belongs to a search
  // that is over, and showing it would refill the emptied status.
  if (bar->searched_.empty()) return;
  if (count == 0) {
    bar->ShowNotFound();
  } else {
    bar->status_.set_text(
        platform::Compose(ngettext("%1 个匹配", "%1 个匹配", count), {std::to_string(count)}));
  }
}

}  // namespace platform
