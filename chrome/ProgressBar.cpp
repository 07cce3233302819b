/*
 * Lays a progress bar over one pane of a status bar, to the right of an optional message. Create
 * must succeed first; until then the other calls that act on the bar do nothing. Each change of
 * the pane's allocation or of the message goes through Resize, which measures the text, gets the
 * place from BarRect and moves the bar from an idle callback. Clear only hides the bar, and a
 * later SetPos shows it again.
 */
#include "chrome/ProgressBar.h"

#include "platform/I18n.h"

#include <algorithm>

CProgressBar::CProgressBar(CStatusBar* status_bar) : status_bar_(status_bar) {}

// Both callbacks capture this, so they are cut before the object goes.
CProgressBar::~CProgressBar() {
  resize_.disconnect();
  place_.disconnect();
  Clear();
}

// With a 200x20 pane, a 60 px message, 4 px blanks and size 50, left is 60 + 16 = 76, right is 200
// - 62 = 138, and a tenth comes off top and bottom: (76, 2, 62, 16). A message wider than the pane
// gives width 0.
Gdk::Rectangle CProgressBar::BarRect(int pane_width, int pane_height, int message_width,
                                     int blank_width, bool has_message, int size) {
  int left = 0, right = pane_width, top = 0, bottom = pane_height;
  if (has_message) left += message_width + 4 * blank_width;
  right -= (100 - size) * (right - left) / 100;
  if (right < left) right = left;
  int tenth = (bottom - top) / 10;
  top += tenth;
  bottom -= tenth;
  return Gdk::Rectangle(left, top, right - left, bottom - top);
}

// With a bar already there, the arguments are ignored and the result is true.
bool CProgressBar::Create(const std::string& message, int size, int maximum, bool smooth, int pane) {
  if (!status_bar_ || bar_) return bar_ != nullptr;
  Gtk::Overlay* overlay = status_bar_->PaneOverlay(pane);
  if (!overlay) return false;
  layer_ = Gtk::make_managed<Gtk::Fixed>();
  bar_ = Gtk::make_managed<Gtk::ProgressBar>();
  // The bar takes exactly the place it is given, however narrow.
  auto css = Gtk::CssProvider::create();
  css->load_from_data(
      "progressbar, progressbar trough, progressbar progress { min-width: 0; min-height: 0; }");
  bar_->get_style_context()->add_provider(css, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  if (!smooth) bar_->set_pulse_step(0.1);
  layer_->put(*bar_, 0, 0);
  overlay->add_overlay(*layer_);
  overlay->set_overlay_pass_through(*layer_, true);
  layer_->show();
  // This also shows the bar, through SetPos.
  SetRange(0, maximum, 1);
  SetStep(1);
  message_ = message;
  size_ = std::clamp(size, 0, 100);
  pane_ = pane;
  // Must be read before Resize below writes the message into the pane.
  previous_text_ = status_bar_->GetPaneText(pane);
  resize_ = overlay->signal_size_allocate().connect([this](Gtk::Allocation&) { Resize(); });
  Resize();
  return true;
}

// The position is clamped again: 80 of 0..100 becomes 50 when the range shrinks to 0..50.
bool CProgressBar::SetRange(int lower, int upper, int step) {
  if (!bar_) return false;
  lower_ = lower;
  upper_ = upper;
  step_ = step;
  SetPos(position_);
  return true;
}

double CProgressBar::fraction() const {
  if (upper_ <= lower_) return 0;
  return double(std::clamp(position_, lower_, upper_) - lower_) / (upper_ - lower_);
}

void CProgressBar::SetPos(int position) {
  if (!bar_) return;
  bar_->show();
  // std::clamp needs ordered bounds, so an empty or reversed range pins the position to lower_.
  position_ = upper_ > lower_ ? std::clamp(position, lower_, upper_) : lower_;
  bar_->set_fraction(fraction());
}

void CProgressBar::SetStep(int step) {
  if (!bar_) return;
  bar_->show();
  step_ = step;
}

void CProgressBar::Clear() {
  if (!bar_) return;
  bar_->hide();
  if (status_bar_) status_bar_->SetPaneText(pane_, pane_ != 0 ? previous_text_ : _("准备就绪"));
}

void CProgressBar::SetMessage(const std::string& message) {
  if (!bar_ || message == message_) return;
  message_ = message;
  if (status_bar_) status_bar_->SetPaneText(pane_, message_.empty() ? previous_text_ : message_);
  Resize();
}

bool CProgressBar::Resize() {
  if (!bar_ || !status_bar_) return false;
  Gtk::Label* label = status_bar_->PaneLabel(pane_);
  Gtk::Overlay* overlay = status_bar_->PaneOverlay(pane_);
  if (!label || !overlay) return false;
  // After Clear the bar is hidden, and a resize must not put the message back over the restored
  // text.
  if (bar_->get_visible() && !message_.empty()) status_bar_->SetPaneText(pane_, message_);
  int message_width = 0, blank_width = 0, h = 0;
  label->create_pango_layout(message_)->get_pixel_size(message_width, h);
  label->create_pango_layout(" ")->get_pixel_size(blank_width, h);
  Gdk::Rectangle r = BarRect(overlay->get_allocated_width(), overlay->get_allocated_height(),
                             message_width, blank_width, !message_.empty(), size_);
  // Placing the bar can cause another allocation and so another Resize; an unchanged rectangle
  // queues nothing, which ends the cycle.
  if (r.get_x() != last_rect_.get_x() || r.get_y() != last_rect_.get_y() ||
      r.get_width() != last_rect_.get_width() || r.get_height() != last_rect_.get_height()) {
    // Moving the bar from inside the layer's own allocation would loop; do
    // it once the allocation is done.
    last_rect_ = r;
    // A newer place replaces one still waiting.
    place_.disconnect();
    place_ = Glib::signal_idle().connect([this, r] {
      layer_->move(*bar_, r.get_x(), r.get_y());
      bar_->set_size_request(r.get_width(), r.get_height());
      return false;
    });
  }
  return true;
}
