#include "bars/AddressControls.h"

#include <gdk/gdkkeysyms.h>

#include <algorithm>

#include "history/CompletionSources.h"
#include "history/History.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "res/resource.h"

namespace {

constexpr const char* kTypedUrlsKey = "SOFTWARE\\MICROSOFT\\INTERNET EXPLORER\\TYPEDURLS";
// The widths and heights the layout works from.
struct Measure {
  int label_w, label_h;
  int box_min, box_nat, box_h;
  int go_w;
  int height;
  int box_left() const { return label_w + CAddressControls::kLabelGap; }
  // The width of everything but the box.
  int fixed() const { return box_left() + CAddressControls::kGoGap + go_w; }
};

Measure MeasureChildren(const Gtk::Label& label, const Gtk::ComboBoxText& box,
                        const CFlatButton& go) {
  Measure m{};
  int unused = 0, go_h = 0;
  label.get_preferred_width(unused, m.label_w);
  label.get_preferred_height(unused, m.label_h);
  box.get_preferred_width(m.box_min, m.box_nat);
  box.get_preferred_height(unused, m.box_h);
  go.get_preferred_width(unused, m.go_w);
  go.get_preferred_height(unused, go_h);
  m.height = std::max({m.label_h, m.box_h, go_h});
  return m;
}

}  // namespace

CAddressControls::CAddressControls() {
  Gtk::Entry* entry = box_.get_entry();
  entry->set_max_length(kMaxAddress);
  // The layout sets the box's width; the entry must not ask for more.
  entry->set_width_chars(4);
  // What is opened may join the sources (the typed addresses): the next
  // key starts a new session.
  entry->signal_activate().connect([this] {
    EndCompletion();
    Send(res::IDOK_ADDRESS);
  });
  box_.signal_changed().connect(sigc::mem_fun(*this, &CAddressControls::OnChanged));
  for (const std::string& address : TypedAddresses()) box_.append(address);

  entry->signal_changed().connect(sigc::mem_fun(*this, &CAddressControls::OnEntryChanged));
  entry->signal_insert_text().connect(
      [this](const Glib::ustring&, int* position) {
        grew_ = *position == static_cast<int>(box_.get_entry()->get_text_length());
      },
      true);
  entry->signal_delete_text().connect([this](int, int) { grew_ = false; });
  // Ahead of the combo box's own key handling, which steps through its list.
  entry->signal_event().connect(sigc::mem_fun(*this, &CAddressControls::OnEntryEvent), false);
  // Both end with the controls' children, after the popup is gone.
  entry_events_ = {
      entry->signal_focus_out_event().connect([this](GdkEventFocus*) {
        EndCompletion();
        return false;
      }),
      entry->signal_unmap().connect(sigc::mem_fun(*this, &CAddressControls::EndCompletion)),
  };
  popup_.signal_chosen().connect(sigc::mem_fun(*this, &CAddressControls::ChooseLine));

  go_.SetIcon("go-jump-symbolic");
  go_.signal_clicked().connect([this] {
    EndCompletion();
    Send(res::IDC_GO);
  });

  // The label names the box for assistive technology, as it does on screen.
  box_.get_accessible()->set_name(label_.get_text());
  entry->get_accessible()->set_name(label_.get_text());

  label_.set_xalign(0);
  // Padded from the bar's edges and from the bars above and below as the
  // toolkit pads its own rows.
  set_margin_start(kMargin);
  set_margin_end(kMargin);
  set_margin_top(3);
  set_margin_bottom(3);
  put(label_, 0, 0);
  put(box_, 0, 0);
  put(go_, 0, 0);
  label_.show();
  box_.show_all();
  go_.show();
}

CAddressControls::~CAddressControls() {
  pending_.disconnect();
  for (sigc::connection& c : entry_events_) c.disconnect();
}

std::vector<std::string> CAddressControls::TypedAddresses() {
  std::vector<std::string> list{"address"};
  if (platform::HasStore()) {
    platform::Registry& store = platform::Store();
    platform::Key key;
    if (store.CreateKey(platform::Hive::CurrentUser, kTypedUrlsKey, &key) ==
        platform::reg::kSuccess) {
      for (uint32_t index = 0;; ++index) {
        std::string name, data;
        // Read whole, however long: an address typed once must not cost a
        // message box at every start, nor be left out of the list.
        long e = store.EnumValue(key, index, &name, &data);
        if (e == platform::reg::kNoMoreItems) break;
        if (e == platform::reg::kSuccess) {
          list.push_back(std::move(data));
          continue;
        }
        platform::ShowEnumError(e);
        // Any error concerns the key or the file and would answer every
        // further index the same way.
        break;
      }
    }
  }
  std::vector<std::pair<std::string, std::string>> folded;
  folded.reserve(list.size());
  for (std::string& s : list) folded.emplace_back(platform::Registry::Fold(s), std::move(s));
  std::stable_sort(folded.begin(), folded.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  list.clear();
  for (auto& [fold, s] : folded) list.push_back(std::move(s));
  return list;
}

void CAddressControls::OnChanged() {
  // Typing or setting the text leaves no active row; only a row the user
  // chose, from the list or with the arrow keys, is a choice.
  if (box_.get_active_row_number() >= 0) Send(res::IDOK_ADDRESS);
}

void CAddressControls::Send(int command) {
  // What was typed is being opened: the page's address may replace it.
  edited_ = false;
  command_.emit(command);
}

bool CAddressControls::typing() const { return edited_ && box_.get_entry()->is_focus(); }

void CAddressControls::ShowPageAddress(const std::string& text) {
  shown_ = text;  // what Esc puts back
  if (!typing()) SetAddressText(text);
}

void CAddressControls::SetAddressText(const std::string& text) {
  shown_ = text;
  edited_ = false;
  EndCompletion();
  chosen_.clear();
  host_.reset();
  SetTextQuietly(text);
}

void CAddressControls::SetTextQuietly(const std::string& text) {
  quiet_ = true;
  box_.get_entry()->set_text(text);
  quiet_ = false;
}

std::string CAddressControls::GetEditText() const { return box_.get_entry()->get_text(); }

std::string CAddressControls::GetSelectedText() const {
  const std::string shown = GetEditText();
  if (!chosen_.empty() && shown == chosen_) return chosen_;
  if (host_ && shown == host_->text) return host_->address;
  if (box_.get_active_row_number() < 0) return {};
  Glib::ustring text;
  box_.get_active()->get_value(0, text);
  return text;
}

void CAddressControls::OnEntryChanged() {
  if (quiet_) return;
  edited_ = true;
  chosen_.clear();
  host_.reset();
  // An entry chosen from the drop-down list is no typing.
  if (box_.get_active_row_number() >= 0) {
    popup_.Close();
    return;
  }
  if (!pending_.connected()) {
    pending_ = Glib::signal_idle().connect([this] {
      Complete();
      return false;
    });
  }
}

void CAddressControls::Complete() {
  Gtk::Entry& entry = *box_.get_entry();
  typed_ = entry.get_text();
  if (typed_.empty()) {
    popup_.Close();
    return;
  }
  if (!completer_.in_session()) completer_.BeginSession(history::OtherCandidates());
  history::Completer::Answer answer =
      completer_.Complete(typed_, history::Now(), history::Installed());
  int start = 0, end = 0;
  const bool at_end = !entry.get_selection_bounds(start, end) &&
                      entry.get_position() == static_cast<int>(entry.get_text_length());
  if (grew_ && at_end && answer.host && answer.host->text.size() > typed_.size()) {
    host_ = answer.host;
    SetTextQuietly(host_->text);
    entry.select_region(static_cast<int>(Glib::ustring(typed_).length()), -1);
  }
  if (answer.lines.empty()) {
    popup_.Close();
  } else {
    popup_.ShowLines(box_, answer.lines);
  }
}

bool CAddressControls::OnEntryEvent(GdkEvent* event) {
  if (event->type != GDK_KEY_PRESS) return false;
  switch (event->key.keyval) {
    case GDK_KEY_Down:
    case GDK_KEY_KP_Down:
      if (!popup_.showing()) return false;
      MoveHighlight(1);
      return true;
    case GDK_KEY_Up:
    case GDK_KEY_KP_Up:
      if (!popup_.showing()) return false;
      MoveHighlight(-1);
      return true;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
      if (popup_.showing() && popup_.highlighted() >= 0) {
        ChooseLine(popup_.highlighted());
        return true;
      }
      popup_.Close();
      return false;  // the box's own Enter
    case GDK_KEY_Escape:
      if (!popup_.showing() && !host_) {
        // With no list open, Esc undoes the typing: the box shows the
        // page's address again, selected for the next try. Unchanged text
        // leaves the key to the frame (Stop).
        if (!edited_ || GetEditText() == shown_) return false;
        SetAddressText(shown_);
        box_.get_entry()->select_region(0, -1);
        return true;
      }
      popup_.Close();
      // The completed part goes; what was typed stays.
      if (host_ && GetEditText() == host_->text) SetTextQuietly(typed_);
      host_.reset();
      box_.get_entry()->set_position(-1);
      return true;
    default:
      return false;
  }
}

void CAddressControls::MoveHighlight(int step) {
  // Past either end the box shows what was typed again.
  const int count = popup_.line_count();
  int next = popup_.highlighted() + step;
  if (next < -1) next = count - 1;
  if (next >= count) next = -1;
  popup_.Highlight(next);
  if (next < 0) {
    chosen_.clear();
    SetTextQuietly(host_ ? host_->text : typed_);
  } else {
    chosen_ = popup_.line(next).address;
    SetTextQuietly(chosen_);
  }
  box_.get_entry()->set_position(-1);
}

void CAddressControls::ChooseLine(int index) {
  if (index < 0 || index >= popup_.line_count()) return;
  chosen_ = popup_.line(index).address;
  SetTextQuietly(chosen_);
  EndCompletion();
  Send(res::IDOK_ADDRESS);
}

void CAddressControls::EndCompletion() {
  pending_.disconnect();
  popup_.Close();
  completer_.EndSession();
}

void CAddressControls::ShowGoButton(bool show) { go_.set_child_visible(show); }

void CAddressControls::on_size_allocate(Gtk::Allocation& allocation) {
  set_allocation(allocation);
  const Measure m = MeasureChildren(label_, box_, go_);
  const int x = allocation.get_x(), y = allocation.get_y();
  const int w = allocation.get_width(), h = allocation.get_height();
  auto centred = [&](int height) { return y + std::max(0, (h - height) / 2); };

  Gtk::Allocation label(x, centred(m.label_h), m.label_w, std::min(m.label_h, h));
  label_.size_allocate(label);

  const int box_w = std::max(m.box_min, w - m.fixed());
  Gtk::Allocation box(x + m.box_left(), centred(m.box_h), box_w, std::min(m.box_h, h));
  box_.size_allocate(box);

  // Go follows the box's right end and is as tall as the box.
  Gtk::Allocation go(x + m.box_left() + box_w + kGoGap, centred(m.box_h), m.go_w,
                     std::min(m.box_h, h));
  go_.size_allocate(go);
  go_.set_child_visible(true);
}

void CAddressControls::get_preferred_width_vfunc(int& minimum, int& natural) const {
  const Measure m = MeasureChildren(label_, box_, go_);
  minimum = m.box_min + m.fixed();
  natural = std::max(minimum, m.box_nat + m.fixed());
}

void CAddressControls::get_preferred_height_vfunc(int& minimum, int& natural) const {
  minimum = natural = MeasureChildren(label_, box_, go_).height;
}

void CAddressControls::get_preferred_width_for_height_vfunc(int, int& minimum, int& natural) const {
  get_preferred_width_vfunc(minimum, natural);
}

void CAddressControls::get_preferred_height_for_width_vfunc(int, int& minimum, int& natural) const {
  get_preferred_height_vfunc(minimum, natural);
}
