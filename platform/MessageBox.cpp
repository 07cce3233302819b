#include "platform/MessageBox.h"

#include "platform/ErrorText.h"
#include "platform/I18n.h"
#include "platform/Modal.h"

#include <cstdio>

namespace platform {
namespace {

Gtk::MessageType IconOf(unsigned type) {
  switch (type & 0xf0) {
    case mb::kIconStop:
      return Gtk::MESSAGE_ERROR;
    case mb::kIconQuestion:
      return Gtk::MESSAGE_QUESTION;
    case mb::kIconExclamation:
      return Gtk::MESSAGE_WARNING;
    case mb::kIconInformation:
      return Gtk::MESSAGE_INFO;
    default:
      return Gtk::MESSAGE_OTHER;
  }
}

}  // namespace

int MessageBox(Gtk::Window* owner, const std::string& text, const std::string& caption,
               unsigned type) {
  const std::string& title = caption.empty() ? std::string(kDefaultCaption) : caption;
  if (!gdk_display_get_default()) {
    // No display to show it on (a later start from a terminal without one):
    // the terminal is the only place left to tell the user.
    std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
    return (type & 0xf) == mb::kYesNo ? id::kNo : (type & 0xf) == mb::kOk ? id::kOk : id::kCancel;
  }
  Gtk::MessageDialog dialog(text, false, IconOf(type), Gtk::BUTTONS_NONE, true);
  if (owner) dialog.set_transient_for(*owner);
  dialog.set_title(title);
  // A name or address without spaces in the text (a long file or group
  // name) may break anywhere, so that the box never grows past the screen
  // and its buttons stay in reach.
  if (Gtk::Box* area = dialog.get_message_area()) {
    for (Gtk::Widget* child : area->get_children()) {
      if (auto* label = dynamic_cast<Gtk::Label*>(child)) label->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
    }
  }
  // The toolkit names a message box after its kind ("Information"); the
  // caption is what the user sees and what a screen reader should read.
  dialog.get_accessible()->set_name(title);
  int dismissed = id::kCancel;
  switch (type & 0xf) {
    case mb::kOkCancel:
      dialog.add_button(_("确定"), id::kOk);
      dialog.add_button(_("取消"), id::kCancel);
      dialog.set_default_response(id::kOk);
      break;
    case mb::kYesNoCancel:
      dialog.add_button(_("是(_Y)"), id::kYes);
      dialog.add_button(_("否(_N)"), id::kNo);
      dialog.add_button(_("取消"), id::kCancel);
      dialog.set_default_response(id::kYes);
      break;
    case mb::kYesNo:
      dialog.add_button(_("是(_Y)"), id::kYes);
      dialog.add_button(_("否(_N)"), id::kNo);
      dialog.set_default_response(id::kYes);
      dismissed = id::kNo;
      break;
    default:
      dialog.add_button(_("确定"), id::kOk);
      dialog.set_default_response(id::kOk);
      dismissed = id::kOk;
      break;
  }
  int response = RunModal(dialog);
  return response > 0 ? response : dismissed;
}

void ShowStoreFailure(Gtk::Window* owner, const std::string& what, long code) {
  MessageBox(owner, FailureText(what, StoreErrorText(code)), _(kFailureCaption),
             mb::kOk | mb::kIconStop);
}

void ShowEnumError(long code) {
  MessageBox(nullptr, ErrorText(code), "", mb::kOk | mb::kIconInformation);
}

}  // namespace platform
