// The program's one top-level window: the menu bar, the split client area
// (the group tree on the left, the tab view on the right) and the status bar
// with its progress bar. Every command that acts on pages reaches them
// through the tab view; the pages' reports arrive through the tab strip.
#pragma once

#include <gtkmm.h>

#include <string>

#include "app/FrameWnd.h"
#include "app/MorlentDoc.h"
#include "app/PaneSplitter.h"
#include "app/TwoView.h"
#include "chrome/ProgressBar.h"
#include "chrome/StatusBar.h"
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
  std::string status_text() const { return status_bar_.GetPaneText(0); }

  // Runs a command id as a menu, tool bar button or accelerator would.
  // Returns false when no handler serves the id.
  bool OnCommand(int id);

  void OnHandOff() override;
  // Reports of the current page, through the tab strip.
  void OnBusyReport(bool busy);
  void OnAddressReport(const std::string& address);
  void OnProgressReport(long position, long maximum);

  bool group_pane_shown() const { return group_pane_shown_; }
  bool busy_animation() const { return busy_animation_; }
  const std::string& address_text() const { return address_text_; }
  CPaneSplitter& splitter() { return splitter_; }
  COneView& group_tree() { return one_view_; }
  Gtk::MenuBar& menu_bar() { return menu_bar_; }
  CStatusBar& status_bar() { return status_bar_; }
  CProgressBar& progress_bar() { return progress_bar_; }

 protected:
  bool on_delete_event(GdkEventAny* event) override;

 private:
  struct CommandEntry {
    int id;
    void (CMainFrame::*handler)();
  };
  static const CommandEntry kCommands[];

  void BuildMenus();
  void ApplyStartupLayout();
  // Closes the window when the shutdown setting allows it.
  void OnClose();

  void OnViewGroupPane();
  void OnAppExit();
  void OnAppAbout();
  void OnFileNewBlank();

  CMorlentDoc doc_;
  Gtk::Box layout_{Gtk::ORIENTATION_VERTICAL};
  Gtk::MenuBar menu_bar_;
  Glib::RefPtr<Gtk::AccelGroup> accel_group_;
  CPaneSplitter splitter_;
  COneView one_view_;
  CTwoView two_view_;
  CStatusBar status_bar_;
  CProgressBar progress_bar_{&status_bar_};
  bool group_pane_shown_ = true;
  bool busy_animation_ = false;
  std::string address_text_;
};
