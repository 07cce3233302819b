/*
 * Runs dialogs through one process-wide responder slot; when it is filled, an idle callback
 * holding its own copy answers the dialog from inside its loop.
 */
#include "platform/Modal.h"

namespace platform {
namespace {

ModalResponder& Responder() {
  static ModalResponder responder;
  return responder;
}

std::string WithoutMnemonic(const std::string& label) {
  std::string out;
  for (size_t i = 0; i < label.size(); ++i) {
    // The underscore goes and the character after it stays: "_Open" gives "Open", "a__b" gives
    // "a_b", and a trailing underscore is kept.
    if (label[i] == '_' && i + 1 < label.size()) ++i;
    out += label[i];
  }
  return out;
}

}  // namespace

ModalResponder SetModalResponder(ModalResponder responder) {
  std::swap(Responder(), responder);
  return responder;
}

int RunModal(Gtk::Dialog& dialog) {
  if (ModalResponder responder = Responder()) {
    // Answer once the dialog's own loop runs, as a person would after it appeared.
    Glib::signal_idle().connect_once([responder, &dialog] { responder(dialog); });
  }
  return dialog.run();
}

Gtk::Button* FindButton(Gtk::Widget& root, const std::string& label) {
  return FindWidget<Gtk::Button>(root, [&](Gtk::Button& b) {
    return WithoutMnemonic(b.get_label()) == WithoutMnemonic(label);
  });
}

}  // namespace platform
