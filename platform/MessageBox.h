// Message boxes: a modal message dialog with the caption, icon and buttons
// asked for, run through RunModal.
#pragma once

#include <gtkmm.h>

#include <string>

#include "platform/I18n.h"

namespace platform {

// Buttons and icons, combined with |.
namespace mb {
constexpr unsigned kOk = 0x0;
constexpr unsigned kOkCancel = 0x1;
constexpr unsigned kYesNoCancel = 0x3;
constexpr unsigned kYesNo = 0x4;
constexpr unsigned kIconStop = 0x10;
constexpr unsigned kIconQuestion = 0x20;
constexpr unsigned kIconExclamation = 0x30;
constexpr unsigned kIconInformation = 0x40;
}  // namespace mb

// Answers.
namespace id {
constexpr int kOk = 1;
constexpr int kCancel = 2;
constexpr int kYes = 6;
constexpr int kNo = 7;
}  // namespace id

// The caption of boxes that do not give one.
constexpr const char* kDefaultCaption = "Morlent";

// Shows `text` and returns the button pressed (id::kCancel, or id::kNo for
// yes/no boxes, when the box is closed without a button). `owner` may be null.
int MessageBox(Gtk::Window* owner, const std::string& text, const std::string& caption = "",
               unsigned type = mb::kOk);

// Shows the system's text for a store error code, with the default caption,
// no owner, an information icon and an OK button.
void ShowEnumError(long code);

// The caption of the boxes that tell of a change that did not happen.
constexpr const char* kFailureCaption = N_("Vextramo 错误");
// Tells the user that a change to the store did not happen: `what` says
// what was not saved, the store's error code gives the cause. Stop icon, OK.
void ShowStoreFailure(Gtk::Window* owner, const std::string& what, long code);

}  // namespace platform
