// The main window's document. It holds no data; its title is empty, so the
// window's caption is the title followed by " - " and nothing more.
#pragma once

#include <string>

#include "res/Strings.h"

class CMorlentDoc {
 public:
  const std::string& title() const { return title_; }
  // The caption the frame shows: the window title, " - ", the document title.
  std::string FrameCaption() const { return std::string(res::kWindowTitle) + " - " + title_; }

 private:
  std::string title_;
};
