// The program's one top-level window: the menu bar, the split client area
// (the group tree on the left, the tab view on the right) and the status bar.
// Every command that acts on pages reaches them through the tab view.
#pragma once

#include <gtkmm.h>

#include <string>

#include "app/FrameWnd.h"
#include "app/MorlentDoc.h"
#include "app/PaneSplitter.h"
#include "app/TwoView.h"
#include "groups/OneView.h"

class CMainFrame : public CFrameWnd {
 public:
  CMainFrame();
  ~CMainFrame() override;

  // The tab view: column 1 while the group pane is shown, column 0 while it
  // is hidden.
  CTwoView* GetTabView();
  // Shows the text in status pane 0 at once.
  void SetStatusText(const std::string& text);
  std::string status_text() const { return status_pane0_.get_text(); }

  // Runs a command id as a menu, tool bar button or accelerator would.
  // Returns false when no handler serves the id.
  bool OnCommand(int id);

  void OnHandOff() override;

  bool group_pane_shown() const { return group_pane_shown_; }
  CPaneSplitter& splitter() { return splitter_; }
  COneView& group_tree() { return one_view_; }
  Gtk::MenuBar& menu_bar() { return menu_bar_; }

 protected:
  bool on_delete_event(GdkEventAny* event) override;

 private:
  struct CommandEntry {
    int id;
    void (CMainFrame::*handler)();
  };
  static const CommandEntry kCommands[];

  void BuildMenus();
  void BuildStatusBar();
  void ApplyStartupLayout();
  // Closes the window when the shutdown setting allows it.
  void OnClose();

  void OnViewGroupPane();
  void OnAppExit();

  CMorlentDoc doc_;
  Gtk::Box layout_{Gtk::ORIENTATION_VERTICAL};
  Gtk::MenuBar menu_bar_;
  Glib::RefPtr<Gtk::AccelGroup> accel_group_;
  CPaneSplitter splitter_;
  COneView one_view_;
  CTwoView two_view_;
  Gtk::Box status_bar_{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Frame status_frame0_, status_frame1_;
  Gtk::Label status_pane0_, status_pane1_;
  bool group_pane_shown_ = true;
};
