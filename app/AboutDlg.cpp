#include "app/AboutDlg.h"

CAboutDlg::CAboutDlg(const std::string& picture, Gtk::Window* owner) {
  set_decorated(false);
  set_resizable(false);
  set_modal(true);
  if (owner) set_transient_for(*owner);
  // The control covers the dialog but for a rim that takes the clicks
  // which close it.
  set_default_size(427, 297);
  add_events(Gdk::BUTTON_PRESS_MASK);
  browser_.set_size_request(415, 285);
  browser_.set_margin_start(6);
  browser_.set_margin_end(6);
  browser_.set_margin_top(6);
  browser_.set_margin_bottom(6);
  layout_.add(browser_);
  ok_ = Gtk::make_managed<Gtk::Button>("确定");
  ok_->set_halign(Gtk::ALIGN_END);
  ok_->set_valign(Gtk::ALIGN_START);
  ok_->signal_clicked().connect([this] { response(Gtk::RESPONSE_OK); });
  layout_.add_overlay(*ok_);
  get_content_area()->pack_start(layout_, true, true);
  get_content_area()->set_border_width(0);
  show_all_children();
  if (browser_.CreateControl()) browser_.control()->Navigate("file://" + picture);
}

bool CAboutDlg::on_button_press_event(GdkEventButton* event) {
  // Presses inside the control go to the page; those that reach the dialog
  // itself close it.
  if (event->button == 1 || event->button == 3) response(Gtk::RESPONSE_OK);
  return Gtk::Dialog::on_button_press_event(event);
}
