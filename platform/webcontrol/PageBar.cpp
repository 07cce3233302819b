/*
 * Numbers the caller's buttons by their place in the list and uses that number as the GTK response
 * id, so one handler can tell them from the close button.
 */
#include "platform/webcontrol/PageBar.h"

namespace platform {

PageBar::PageBar(const std::string& name, Gtk::MessageType type,
                 const std::vector<std::string>& buttons, bool closable) {
  set_name(name);
  set_message_type(type);
  set_show_close_button(closable);
  text_.set_xalign(0);
  text_.set_line_wrap(true);
  dynamic_cast<Gtk::Container&>(*get_content_area()).add(text_);
  for (size_t i = 0; i < buttons.size(); ++i)
    buttons_.push_back(add_button(buttons[i], static_cast<int>(i)));
  text_.show();
}

Gtk::Button* PageBar::button(int index) {
  return index >= 0 && static_cast<size_t>(index) < buttons_.size() ? buttons_[index] : nullptr;
}

void PageBar::on_response(int response) {
  if (response == Gtk::RESPONSE_CLOSE) {
    hide();
    return;
  }
  // GTK's predefined response ids are negative, so this lets through just the caller's buttons.
  if (response >= 0) pressed_.emit(response);
}

}  // namespace platform
