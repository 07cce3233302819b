// Texts of the program's string table.
#pragma once

namespace res {

// The main window's title (the first field of string 128).
constexpr const char* kWindowTitle = "Vextramo";
// The application title, the caption of message boxes that give none.
constexpr const char* kAppTitle = "Morlent";
// String 105: sets the width of status pane 1.
constexpr const char* kIndicatorPane1 = "                                ";
// The root of the group tree.
constexpr const char* kGroupTreeRoot = "Tab Groups";

}  // namespace res
