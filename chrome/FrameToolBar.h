// The main window's tool bar: flat buttons with the desktop's icons, built
// from the tool bar table, each with its tool tip; a button reports its
// command id and, while the pointer is over it, its status prompt, and says
// when the pointer has left it, so the status bar can show the page's text
// again.
#pragma once

#include <gtkmm.h>

#include <map>
#include <string>
#include <vector>

class CFrameToolBar : public Gtk::Toolbar {
 public:
  CFrameToolBar();

  // One button per id, a separator for 0.
  void LoadToolBar(const std::vector<int>& ids);
  Gtk::ToolButton* Button(int id) const;

  sigc::signal<void(int)>& signal_command() { return command_; }
  sigc::signal<void(const std::string&)>& signal_prompt() { return prompt_; }
  sigc::signal<void()>& signal_prompt_end() { return prompt_end_; }

 private:
  std::map<int, Gtk::ToolButton*> buttons_;
  sigc::signal<void(int)> command_;
  sigc::signal<void(const std::string&)> prompt_;
  sigc::signal<void()> prompt_end_;
};
