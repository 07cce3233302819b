// Takes the user's part in a run of dialogs: each dialog that comes up,
// nested ones included, is answered by the next step, in order. Message
// boxes are recorded by their text, other dialogs by their title.
#pragma once

#include <gtest/gtest.h>
#include <gtkmm.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/Modal.h"

namespace test {

class DialogScript {
 public:
  using Step = std::function<void(Gtk::Dialog&)>;

  explicit DialogScript(std::vector<Step> steps) : steps_(std::move(steps)) {
    previous_ = platform::SetModalResponder([this](Gtk::Dialog& d) { Answer(d); });
  }
  ~DialogScript() { platform::SetModalResponder(previous_); }
  DialogScript(const DialogScript&) = delete;
  DialogScript& operator=(const DialogScript&) = delete;

  // What came up, in order.
  const std::vector<std::string>& shown() const { return shown_; }
  bool done() const { return next_ == steps_.size(); }

  // Presses the button labelled `label` (mnemonic marks left out).
  static void Press(Gtk::Dialog& dialog, const std::string& label) {
    Gtk::Button* button = platform::FindButton(dialog, label);
    ASSERT_NE(button, nullptr) << label << " in " << dialog.get_title();
    ASSERT_TRUE(button->is_sensitive()) << label << " in " << dialog.get_title();
    button->clicked();
  }
  static Step Pressing(const std::string& label) {
    return [label](Gtk::Dialog& d) { Press(d, label); };
  }

 private:
  void Answer(Gtk::Dialog& dialog) {
    auto* box = dynamic_cast<Gtk::MessageDialog*>(&dialog);
    shown_.push_back(box ? box->property_text().get_value() : dialog.get_title());
    if (next_ >= steps_.size()) {
      ADD_FAILURE() << "no step for " << shown_.back();
      dialog.response(Gtk::RESPONSE_DELETE_EVENT);
      return;
    }
    steps_[next_++](dialog);
  }

  std::vector<Step> steps_;
  size_t next_ = 0;
  std::vector<std::string> shown_;
  platform::ModalResponder previous_;
};

}  // namespace test
