// Every modal dialog of the program runs through RunModal, so that a test can
// take the part of the user: its responder is called once the dialog is on
// screen, acts on the dialog's widgets as a person would (types, clicks) and
// records what was shown.
#pragma once

#include <gtkmm.h>

#include <functional>
#include <string>
#include <vector>

namespace platform {

// Runs the dialog modally and returns its response id.
int RunModal(Gtk::Dialog& dialog);

using ModalResponder = std::function<void(Gtk::Dialog&)>;
// Installs the responder that answers every dialog from now on (an empty
// function restores the user). Returns the previous one.
ModalResponder SetModalResponder(ModalResponder responder);

// Helpers for responders: the first widget of type T below `root` for which
// `match` holds (every T when `match` is empty), or null.
template <typename T>
T* FindWidget(Gtk::Widget& root, const std::function<bool(T&)>& match = {}) {
  if (auto* w = dynamic_cast<T*>(&root); w && (!match || match(*w))) return w;
  if (auto* c = dynamic_cast<Gtk::Container*>(&root)) {
    for (Gtk::Widget* child : c->get_children()) {
      if (T* found = FindWidget<T>(*child, match)) return found;
    }
  }
  return nullptr;
}
// The button whose label, without its mnemonic underscore, is `label`.
Gtk::Button* FindButton(Gtk::Widget& root, const std::string& label);

}  // namespace platform
