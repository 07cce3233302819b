#include "platform/webcontrol/PageBar.h"

#include <algorithm>

#include "platform/I18n.h"

namespace platform {
namespace {

// The bar's own close button: the one button below `widget` that is not
// among the bar's buttons. The toolkit gives it an icon and no name.
Gtk::Button* CloseButton(Gtk::Widget& widget, const std::vector<Gtk::Button*>& ours) {
  if (auto* b = dynamic_cast<Gtk::Button*>(&widget)) {
    return std::find(ours.begin(), ours.end(), b) == ours.end() ? b : nullptr;
  }
  if (auto* c = dynamic_cast<Gtk::Container*>(&widget)) {
    for (Gtk::Widget* child : c->get_children()) {
      if (Gtk::Button* found = CloseButton(*child, ours)) return found;
    }
  }
  return nullptr;
}

}  // namespace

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
  if (closable) {
    // Named for screen readers, and told of to the pointer's user.
    if (Gtk::Button* close = CloseButton(*this, buttons_)) {
      close->get_accessible()->set_name(_("关闭"));
      close->set_tooltip_text(_("关闭"));
    }
  }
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
