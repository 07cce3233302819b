#include "app/AboutDlg.h"

#include "platform/I18n.h"

CAboutDlg::CAboutDlg(const std::string& picture, Gtk::Window* owner) {
  set_decorated(false);
  set_resizable(false);
  set_modal(true);
  if (owner) set_transient_for(*owner);
  add_events(Gdk::BUTTON_PRESS_MASK);
  // The control takes the picture's size; the rim around it and the button
  // row below take the clicks that close the box.
  browser_.set_size_request(kPictureWidth, kPictureHeight);
  Gtk::Box* content = get_content_area();
  content->set_border_width(0);
  content->set_spacing(0);
  set_border_width(6);
  content->pack_start(browser_, true, true);
  ok_ = add_button(_("确定"), Gtk::RESPONSE_OK);
  if (Gtk::Widget* buttons = ok_->get_parent()) buttons->set_margin_top(6);
  set_default_response(Gtk::RESPONSE_OK);
  show_all_children();
  if (browser_.CreateControl()) browser_.control()->Navigate("file://" + picture);
}

bool CAboutDlg::on_button_press_event(GdkEventButton* event) {
  // Presses inside the control go to the page; those that reach the dialog
  // itself close it.
  if (event->button == 1 || event->button == 3) response(Gtk::RESPONSE_OK);
  return Gtk::Dialog::on_button_press_event(event);
}
