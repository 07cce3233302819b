/*
 * Lists suggestions in a popup window and reports a click by its line number. ShowLines copies the
 * suggestions and rebuilds the rows in the same order, so one index serves lines_, the rows,
 * Highlight and signal_chosen. The highlight lives both in highlighted_ and in the view's
 * selection, which have to change together. A click only emits its index; closing is left to the
 * listener.
 */
#include "bars/CompletionPopup.h"

#include "platform/I18n.h"

#include <algorithm>

namespace {

Gtk::TreeViewColumn* MarkupColumn(const char* title,
                                  const Gtk::TreeModelColumn<Glib::ustring>& column,
                                  Pango::EllipsizeMode ellipsize) {
  auto* renderer = Gtk::make_managed<Gtk::CellRendererText>();
  renderer->property_ellipsize() = ellipsize;
  auto* view_column = Gtk::make_managed<Gtk::TreeViewColumn>(title);
  view_column->pack_start(*renderer, true);
  view_column->add_attribute(renderer->property_markup(), column);
  view_column->set_expand(true);
  // Fixed-height mode takes only columns of fixed sizing, so this must be set before the column is
  // appended.
  view_column->set_sizing(Gtk::TREE_VIEW_COLUMN_FIXED);
  return view_column;
}

}  // namespace

CCompletionPopup::CCompletionPopup()
    : Gtk::Window(Gtk::WINDOW_POPUP), rows_(Gtk::ListStore::create(columns_)) {
  set_type_hint(Gdk::WINDOW_TYPE_HINT_COMBO);
  view_.set_model(rows_);
  view_.set_headers_visible(false);
  view_.set_enable_search(false);
  view_.set_can_focus(false);
  // Lines of one height, whatever script their text is in.
  view_.set_fixed_height_mode(true);
  view_.append_column(*MarkupColumn(_("标题"), columns_.title, Pango::ELLIPSIZE_END));
  view_.append_column(*MarkupColumn(_("地址"), columns_.address, Pango::ELLIPSIZE_MIDDLE));
  view_.get_selection()->set_mode(Gtk::SELECTION_SINGLE);
  view_.get_accessible()->set_name(_("地址建议"));
  // Runs before the view's own handler, which OnPress then keeps from changing the selection by
  // returning true.
  view_.signal_button_press_event().connect(sigc::mem_fun(*this, &CCompletionPopup::OnPress),
                                            false);
  frame_.set_shadow_type(Gtk::SHADOW_OUT);
  frame_.add(view_);
  add(frame_);
  frame_.show_all();
}

CCompletionPopup::~CCompletionPopup() = default;

std::string CCompletionPopup::Markup(const std::string& text,
                                     const std::vector<history::Span>& marks) {
  std::string out;
  size_t at = 0;
  for (const history::Span& mark : marks) {
    // Spans are byte offsets in rising order. In "example", 0 to 2 makes "ex" bold; a following 1
    // to 4 is skipped, as 1 is below 2.
    if (mark.begin < at || mark.end > text.size()) continue;
    // Cut first, then escaped: escaping lengthens text and would shift the offsets.
    out += Glib::Markup::escape_text(text.substr(at, mark.begin - at));
    out +=
        "<b>" + Glib::Markup::escape_text(text.substr(mark.begin, mark.end - mark.begin)) + "</b>";
    at = mark.end;
  }
  return out + Glib::Markup::escape_text(text.substr(at));
}

void CCompletionPopup::ShowLines(Gtk::Widget& under,
                                 const std::vector<history::Completion>& lines) {
  lines_ = lines;
  highlighted_ = -1;
  rows_->clear();
  for (const history::Completion& line : lines_) {
    Gtk::TreeModel::Row row = *rows_->append();
    // A page without a title shows its address in the title's place.
    row[columns_.title] = line.title.empty() ? Markup(line.address, line.address_marks)
                                             : Markup(line.title, line.title_marks);
    row[columns_.address] = line.title.empty() ? "" : Markup(line.address, line.address_marks);
  }
  view_.get_selection()->unselect_all();
  Gtk::Window* top = dynamic_cast<Gtk::Window*>(under.get_toplevel());
  // Without a realized top window there is no position to compute, so the rows are filled but the
  // popup isn't shown.
  if (!top || !top->get_window()) return;
  set_transient_for(*top);
  int ox = 0, oy = 0, wx = 0, wy = 0;
  top->get_window()->get_origin(ox, oy);
  under.translate_coordinates(*top, 0, 0, wx, wy);
  const int width = std::max(under.get_allocated_width(), 200);
  set_size_request(width, -1);
  // GTK raises the height of 1 to what the lines need, so a shorter list also shrinks the popup.
  resize(width, 1);
  // A window at (100, 50) with the box at (60, 30), 28 high, puts the popup at (160, 108).
  move(ox + wx, oy + wy + under.get_allocated_height());
  show();
}

// lines_ is kept, so line() still answers after closing.
void CCompletionPopup::Close() {
  hide();
  highlighted_ = -1;
  view_.get_selection()->unselect_all();
}

void CCompletionPopup::Highlight(int index) {
  // Of five lines, 4 is the last; 5 or -1 clears the highlight.
  highlighted_ = index >= 0 && index < line_count() ? index : -1;
  if (highlighted_ < 0) {
    view_.get_selection()->unselect_all();
    return;
  }
  Gtk::TreeModel::Path path;
  path.push_back(highlighted_);
  view_.get_selection()->select(path);
  view_.scroll_to_row(path);
}

bool CCompletionPopup::OnPress(GdkEventButton* event) {
  if (event->button != 1) return true;
  Gtk::TreeModel::Path path;
  Gtk::TreeViewColumn* column = nullptr;
  int cx = 0, cy = 0;
  if (!view_.get_path_at_pos(static_cast<int>(event->x), static_cast<int>(event->y), path, column,
                             cx, cy) ||
      path.empty()) {
    return true;
  }
  chosen_.emit(path[0]);
  return true;
}
