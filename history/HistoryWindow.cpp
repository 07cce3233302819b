/*
 * Shows the history as a tree of days with their pages, and opens, deletes or clears what is
 * chosen. Refresh fills the tree from the store's ListByDay, and the handlers work from the values
 * kept in the rows, not from the store. Each row carries a page id and the bounds of its day; an
 * id of 0 marks a day row, which DeleteVisits reads as "all pages". Changes in the store come back
 * through OnHistoryChanged, which delays the next Refresh. The store may be null, and the list
 * then stays empty.
 */
#include "history/HistoryWindow.h"

#include <gdk/gdkkeysyms.h>

#include "history/History.h"
#include "platform/I18n.h"

namespace {

constexpr int64_t kHour = 3600;
constexpr int64_t kDay = 24 * kHour;

// "YYYY-MM-DD" as a local date.
GDateTime* LocalDate(const std::string& day) {
  // Null for text that is not three numbers or names no real day, such as month 13. The caller
  // owns the result and must unref it.
  int y = 0, m = 0, d = 0;
  if (std::sscanf(day.c_str(), "%d-%d-%d", &y, &m, &d) != 3) return nullptr;
  GTimeZone* zone = g_time_zone_new_local();
  GDateTime* date = g_date_time_new(zone, y, m, d, 0, 0, 0);
  g_time_zone_unref(zone);
  return date;
}

// Uses the same form as the store's day strings, so DayText can compare them as text. A time
// outside GLib's range gives "", which equals no day.
std::string LocalDay(int64_t when) {
  GDateTime* t = g_date_time_new_from_unix_local(when);
  if (!t) return {};
  gchar* text = g_date_time_format(t, "%Y-%m-%d");
  std::string out = text ? text : "";
  g_free(text);
  g_date_time_unref(t);
  return out;
}

std::string ClockTime(int64_t when) {
  GDateTime* t = g_date_time_new_from_unix_local(when);
  if (!t) return {};
  gchar* text = g_date_time_format(t, "%H:%M");
  std::string out = text ? text : "";
  g_free(text);
  g_date_time_unref(t);
  return out;
}

}  // namespace

// The position in this list is the row number of range_box, so both must keep the same order. A
// span of 0 stands for the whole history.
const std::vector<int64_t>& CHistoryWindow::ClearRanges() {
  static const std::vector<int64_t> ranges = {kHour, kDay, 7 * kDay, 28 * kDay, 0};
  return ranges;
}

// The builder has to exist before the Gtk::Window base, which is made from one of its objects, so
// it is created here and handed on.
CHistoryWindow::CHistoryWindow(history::HistoryStore* store)
    : CHistoryWindow(CUiBuilder("/org/vextramo/ui/HistoryWindow.ui"), store) {}

// The widgets are looked up through ui_ once the builder has moved into it. Members are
// initialised in the order of their declaration, so ui_ must be declared before them.
CHistoryWindow::CHistoryWindow(CUiBuilder&& ui, history::HistoryStore* store)
    : Gtk::Window(GTK_WINDOW(ui.object("history_window", GTK_TYPE_WINDOW))),
      ui_(std::move(ui)),
      store_(store),
      rows_(Gtk::TreeStore::create(columns_)),
      list_(ui_.get_widget<Gtk::TreeView>("history_view")),
      search_(ui_.get_widget<Gtk::SearchEntry>("search_entry")),
      off_label_(ui_.get_widget<Gtk::Label>("off_label")),
      open_button_(ui_.get_widget<Gtk::Button>("open_button")),
      delete_button_(ui_.get_widget<Gtk::Button>("delete_button")),
      range_box_(ui_.get_widget<Gtk::ComboBoxText>("range_box")),
      clear_button_(ui_.get_widget<Gtk::Button>("clear_button")) {
  list_.set_model(rows_);
  AddColumns();
  list_.get_selection()->set_mode(Gtk::SELECTION_MULTIPLE);
  list_.get_selection()->signal_changed().connect(
      sigc::mem_fun(*this, &CHistoryWindow::OnSelectionChanged));
  list_.signal_row_activated().connect(sigc::mem_fun(*this, &CHistoryWindow::OnRowActivated));
  // The false connects ahead of the default handler, so Delete arrives here before the tree view
  // handles the key.
  list_.signal_key_press_event().connect(sigc::mem_fun(*this, &CHistoryWindow::OnListKey), false);
  search_.signal_search_changed().connect(sigc::mem_fun(*this, &CHistoryWindow::Refresh));
  open_button_.signal_clicked().connect(sigc::mem_fun(*this, &CHistoryWindow::OpenSelected));
  delete_button_.signal_clicked().connect(sigc::mem_fun(*this, &CHistoryWindow::DeleteSelected));
  clear_button_.signal_clicked().connect(sigc::mem_fun(*this, &CHistoryWindow::ClearRange));
  // Closing only hides the window: the frame keeps it for the run.
  signal_delete_event().connect([this](GdkEventAny*) {
    // Returning true stops GTK from destroying the window after the hide.
    hide();
    return true;
  });
  signal_key_press_event().connect(
      [this](GdkEventKey* event) {
        // Connected ahead of the default handler, so Escape hides the window even while the search
        // entry has the focus.
        if (event->keyval != GDK_KEY_Escape) return false;
        hide();
        return true;
      },
      false);
  if (store_) {
    subscription_ = store_->Subscribe(sigc::mem_fun(*this, &CHistoryWindow::OnHistoryChanged));
  }
  // Nothing is selected yet, so this greys out both buttons.
  OnSelectionChanged();
}

// The timer and the subscription both hold `this`, so they must end with the window. The store has
// to outlive it.
CHistoryWindow::~CHistoryWindow() {
  pending_refresh_.disconnect();
  if (store_) store_->Unsubscribe(subscription_);
}

void CHistoryWindow::AddColumns() {
  struct Column {
    const char* header;
    const Gtk::TreeModelColumn<Glib::ustring>* column;
    int width;
  };
  for (const Column& c :
       {Column{_("标题"), &columns_.title, 340}, Column{_("地址"), &columns_.address, 300},
        Column{_("时间"), &columns_.time, 60}}) {
    auto* view_column = Gtk::make_managed<Gtk::TreeViewColumn>(c.header, *c.column);
    // Fixed columns are not measured against their rows, which keeps a long list cheap; text that
    // does not fit is cut with an ellipsis.
    view_column->set_sizing(Gtk::TREE_VIEW_COLUMN_FIXED);
    view_column->set_fixed_width(c.width);
    view_column->set_resizable(true);
    if (auto* text = dynamic_cast<Gtk::CellRendererText*>(view_column->get_first_cell())) {
      text->property_ellipsize() = Pango::ELLIPSIZE_END;
    }
    list_.append_column(*view_column);
  }
}

// GLib counts weekdays from 1 for Monday to 7 for Sunday, so Sunday takes index 6. N_ just marks
// the names in the static table, and _ translates them at use. A day that cannot be parsed is
// returned unchanged.
std::string CHistoryWindow::DayText(const std::string& day, int64_t now) {
  static const char* const kWeekdays[] = {N_("星期一"), N_("星期二"), N_("星期三"), N_("星期四"),
                                          N_("星期五"), N_("星期六"), N_("星期日")};
  GDateTime* date = LocalDate(day);
  if (!date) return day;
  // Year, month, day of the month, day of the week.
  std::string text = platform::Compose(_("%1年%2月%3日 %4"),
                                       {std::to_string(g_date_time_get_year(date)),
                                        std::to_string(g_date_time_get_month(date)),
                                        std::to_string(g_date_time_get_day_of_month(date)),
                                        _(kWeekdays[g_date_time_get_day_of_week(date) - 1])});
  g_date_time_unref(date);
  if (day == LocalDay(now)) return platform::Compose(_("今天 - %1"), {text});
  if (day == LocalDay(now - kDay)) return platform::Compose(_("昨天 - %1"), {text});
  return text;
}

// Changes are ignored while the window is hidden, so the list is read again before it is shown.
void CHistoryWindow::Present(Gtk::Window* owner) {
  if (owner) set_transient_for(*owner);
  Refresh();
  present();
  search_.grab_focus();
}

// Rebuilds the whole tree, which drops the selection. A waiting timer is cancelled first, because
// this read already covers its changes.
void CHistoryWindow::Refresh() {
  pending_refresh_.disconnect();
  off_label_.set_visible(!history::Enabled());
  rows_->clear();
  if (!store_) return;
  const int64_t now = history::Now();
  Gtk::TreeModel::Row day_row;
  std::string day;
  const history::Query search = history::ParseQuery(search_.get_text().raw());
  for (const auto& line : store_->ListByDay(search, search.empty() ? kMaxLines : kMaxFoundLines)) {
    // The store returns the lines of a day together, so a change of day is enough to start a new
    // parent row.
    if (!day_row || line.day != day) {
      day = line.day;
      day_row = *rows_->append();
      day_row[columns_.title] = DayText(day, now);
      // Together with the day's bounds, this makes deleting the row remove all visits of that day.
      day_row[columns_.page_id] = 0;
      day_row[columns_.day_start] = line.day_start;
      day_row[columns_.day_end] = line.day_end;
    }
    Gtk::TreeModel::Row row = *rows_->append(day_row.children());
    row[columns_.title] = line.title.empty() ? line.address : line.title;
    row[columns_.address] = line.address;
    row[columns_.time] = ClockTime(line.last_visit);
    row[columns_.page_id] = line.page_id;
    row[columns_.day_start] = line.day_start;
    row[columns_.day_end] = line.day_end;
  }
  list_.expand_all();
  OnSelectionChanged();
}

// The first change starts a 300 ms timer and later ones are absorbed until it fires, so ten
// changes within that time cost one read. The timer is not restarted, so a steady stream of visits
// still refreshes the list.
void CHistoryWindow::OnHistoryChanged() {
  // Pages load one after another; the list is read once they pause.
  if (!get_visible() || pending_refresh_.connected()) return;
  pending_refresh_ = Glib::signal_timeout().connect(
      [this] {
        Refresh();
        return false;
      },
      300);
}

// Opening needs at least one page among the selected rows, while deleting works on day rows too.
void CHistoryWindow::OnSelectionChanged() {
  bool page = false, any = false;
  list_.get_selection()->selected_foreach_iter([&](const Gtk::TreeModel::iterator& it) {
    any = true;
    page = page || (*it)[columns_.page_id] != 0;
  });
  open_button_.set_sensitive(page);
  delete_button_.set_sensitive(any);
}

// The addresses are gathered before the first signal, so a handler that changes the rows cannot
// disturb the walk over the selection. Day rows are skipped.
void CHistoryWindow::OpenSelected() {
  std::vector<std::string> addresses;
  list_.get_selection()->selected_foreach_iter([&](const Gtk::TreeModel::iterator& it) {
    if ((*it)[columns_.page_id] != 0)
      addresses.push_back(Glib::ustring((*it)[columns_.address]).raw());
  });
  for (const std::string& address : addresses) open_.emit(address);
}

// The targets are copied out first, so the deletions do not depend on rows still being there. A
// page row removes that page's visits of its own day and no others. If a day and one of its pages
// are both selected, the second deletion finds nothing left.
void CHistoryWindow::DeleteSelected() {
  if (!store_) return;
  struct Target {
    int64_t page_id, from, to;
  };
  std::vector<Target> targets;
  list_.get_selection()->selected_foreach_iter([&](const Gtk::TreeModel::iterator& it) {
    targets.push_back(
        {(*it)[columns_.page_id], (*it)[columns_.day_start], (*it)[columns_.day_end]});
  });
  for (const Target& t : targets) store_->DeleteVisits(t.page_id, t.from, t.to);
  Refresh();
}

void CHistoryWindow::ClearRange() {
  const int index = range_box_.get_active_row_number();
  if (index < 0 || index >= static_cast<int>(ClearRanges().size())) return;
  const int64_t span = ClearRanges()[index];
  // The whole history goes through history::ClearAll and not store_, so it is called even when
  // store_ is null.
  if (span == 0) {
    history::ClearAll();
  } else if (store_) {
    const int64_t now = history::Now();
    // The end is exclusive, so now + 1 takes in visits of the current second: one hour at 10000
    // clears from 6400 up to and including 10000.
    store_->DeleteRange(now - span, now + 1);
  }
  Refresh();
}

// A page row is opened; a day row has no address and folds or unfolds instead.
void CHistoryWindow::OnRowActivated(const Gtk::TreeModel::Path& path, Gtk::TreeViewColumn*) {
  Gtk::TreeModel::iterator it = rows_->get_iter(path);
  if (!it) return;
  if ((*it)[columns_.page_id] != 0) {
    open_.emit(Glib::ustring((*it)[columns_.address]).raw());
  } else if (list_.row_expanded(path)) {
    list_.collapse_row(path);
  } else {
    list_.expand_row(path, false);
  }
}

bool CHistoryWindow::OnListKey(GdkEventKey* event) {
  // Returning false passes other keys on to the tree view, which needs them for moving around.
  if (event->keyval != GDK_KEY_Delete && event->keyval != GDK_KEY_KP_Delete) return false;
  DeleteSelected();
  return true;
}
