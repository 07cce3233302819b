// 转到 → 历史记录: the pages visited, newest first under a line per day,
// with a search box; opens the chosen pages, deletes the chosen pages of a
// day or whole days, and clears the last hour, day, week, four weeks or
// everything. It follows the history as it changes. Laid out in
// res/ui/HistoryWindow.ui.
#pragma once

#include <gtkmm.h>

#include <cstdint>
#include <string>
#include <vector>

#include "chrome/UiBuilder.h"
#include "history/HistoryStore.h"

class CHistoryWindow : public Gtk::Window {
 public:
  // Lines the window lists at most: the newest, or the newest that match
  // what is searched for.
  static constexpr size_t kMaxLines = 5000;
  static constexpr size_t kMaxFoundLines = 500;
  // The clear box's ranges in seconds back from now, in its order; 0 is
  // everything.
  static const std::vector<int64_t>& ClearRanges();

  // Shows `store`, which outlives the window; null shows nothing.
  explicit CHistoryWindow(history::HistoryStore* store);
  ~CHistoryWindow() override;
  CHistoryWindow(const CHistoryWindow&) = delete;
  CHistoryWindow& operator=(const CHistoryWindow&) = delete;

  // Lists the history anew and brings the window to front, over `owner`.
  void Present(Gtk::Window* owner);
  // Reads the history into the list now.
  void Refresh();

  // The user opens a page.
  sigc::signal<void(const std::string&)>& signal_open() { return open_; }

  // The text a day's line shows, e.g. "今天 - 2024年5月2日 星期四".
  static std::string DayText(const std::string& day, int64_t now);

  struct Columns : Gtk::TreeModelColumnRecord {
    Gtk::TreeModelColumn<Glib::ustring> title;  // the page's title, or its address; the day's text
    Gtk::TreeModelColumn<Glib::ustring> address;
    Gtk::TreeModelColumn<Glib::ustring> time;  // of the last visit that day
    Gtk::TreeModelColumn<gint64> page_id;      // 0 on a day's line
    Gtk::TreeModelColumn<gint64> day_start;
    Gtk::TreeModelColumn<gint64> day_end;
    Columns() {
      add(title);
      add(address);
      add(time);
      add(page_id);
      add(day_start);
      add(day_end);
    }
  };
  const Columns& columns() const { return columns_; }
  Glib::RefPtr<Gtk::TreeStore> rows() { return rows_; }
  Gtk::TreeView& list() { return list_; }
  Gtk::SearchEntry& search_entry() { return search_; }
  Gtk::Button& open_button() { return open_button_; }
  Gtk::Button& delete_button() { return delete_button_; }
  Gtk::ComboBoxText& range_box() { return range_box_; }
  Gtk::Button& clear_button() { return clear_button_; }
  Gtk::Label& off_label() { return off_label_; }

  // The button actions.
  void OpenSelected();
  void DeleteSelected();
  void ClearRange();

 private:
  explicit CHistoryWindow(CUiBuilder&& ui, history::HistoryStore* store);
  void AddColumns();
  void OnSelectionChanged();
  void OnRowActivated(const Gtk::TreeModel::Path& path, Gtk::TreeViewColumn* column);
  bool OnListKey(GdkEventKey* event);
  void OnHistoryChanged();

  CUiBuilder ui_;
  history::HistoryStore* store_;
  int subscription_ = 0;
  Columns columns_;
  Glib::RefPtr<Gtk::TreeStore> rows_;
  Gtk::TreeView& list_;
  Gtk::SearchEntry& search_;
  Gtk::Label& off_label_;
  Gtk::Button& open_button_;
  Gtk::Button& delete_button_;
  Gtk::ComboBoxText& range_box_;
  Gtk::Button& clear_button_;
  sigc::connection pending_refresh_;
  sigc::signal<void(const std::string&)> open_;
};
