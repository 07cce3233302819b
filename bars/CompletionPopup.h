// The list that drops down under an address box while the user types:
// one line per suggestion, its title and its address, with the parts that
// match what was typed in bold. It never takes the keyboard focus; the
// address box moves its highlight and a click on a line chooses it.
#pragma once

#include <gtkmm.h>

#include <string>
#include <vector>

#include "history/Completion.h"

class CCompletionPopup : public Gtk::Window {
 public:
  CCompletionPopup();
  ~CCompletionPopup() override;
  CCompletionPopup(const CCompletionPopup&) = delete;
  CCompletionPopup& operator=(const CCompletionPopup&) = delete;

  // Shows `lines` just under `under`, as wide as it; no line highlighted.
  void ShowLines(Gtk::Widget& under, const std::vector<history::Completion>& lines);
  void Close();
  bool showing() const { return get_visible(); }

  int line_count() const { return static_cast<int>(lines_.size()); }
  const history::Completion& line(int index) const { return lines_[index]; }
  // The highlighted line, -1 for none.
  int highlighted() const { return highlighted_; }
  void Highlight(int index);

  // A line was clicked.
  sigc::signal<void(int)>& signal_chosen() { return chosen_; }

  // A text as markup, the marked parts in bold.
  static std::string Markup(const std::string& text, const std::vector<history::Span>& marks);

  struct Columns : Gtk::TreeModelColumnRecord {
    Gtk::TreeModelColumn<Glib::ustring> title;    // markup
    Gtk::TreeModelColumn<Glib::ustring> address;  // markup
    Columns() {
      add(title);
      add(address);
    }
  };
  const Columns& columns() const { return columns_; }
  Glib::RefPtr<Gtk::ListStore> rows() { return rows_; }
  Gtk::TreeView& view() { return view_; }

 private:
  bool OnPress(GdkEventButton* event);

  Columns columns_;
  Glib::RefPtr<Gtk::ListStore> rows_;
  Gtk::Frame frame_;
  Gtk::TreeView view_;
  std::vector<history::Completion> lines_;
  int highlighted_ = -1;
  sigc::signal<void(int)> chosen_;
};
