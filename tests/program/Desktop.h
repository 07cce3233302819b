// A desktop of its own for tests of the whole program: the built binary is
// started as a user starts it and looked at from outside, through the
// accessibility tree, the way a screen reader or a desktop automation tool
// sees it.
//
// How it works:
//  - Once per test process, on the first Desktop, a session is set up under a
//    temporary folder: a private session bus (dbus-daemon --fork, on a socket
//    path, never an abstract socket, since the web engine's sandboxed
//    processes cannot reach an abstract one), and the accessibility bus
//    launcher started by us with --launch-immediately. The launcher is started
//    without DISPLAY, so it does not publish its bus on the X root window,
//    which every process of a shared test display would otherwise pick up; the
//    address is handed over in AT_SPI_BUS_ADDRESS to this process and to the
//    programs instead. The registry daemon is started by the accessibility
//    bus when first asked for. This process reads the tree with libatspi,
//    which can attach to one accessibility bus per process only, so the
//    session lasts until the process exits.
//  - Each Desktop has a fresh HOME, XDG_CONFIG_HOME, XDG_DATA_HOME,
//    XDG_CACHE_HOME and XDG_RUNTIME_DIR (mode 0700), set in this process's
//    environment for its life, so the programs it starts and the test itself
//    (platform::StoreFile()) see the same files. NO_AT_BRIDGE and GTK_A11Y are
//    unset so the toolkit exposes its widgets. The language is fixed the same
//    way: LC_ALL=C.UTF-8, and LANGUAGE the one asked for or none.
//  - Nothing outlives the test. This process is a child subreaper, so what the
//    programs leave behind (the web engine's processes) and what the buses
//    start become its children once orphaned. A Desktop ends its programs and
//    every such leftover when it is destroyed; the session ends its buses at
//    exit. A small watchdog process, forked at the start, kills every process
//    it was told of if this process dies without cleaning up (a crash, a
//    timeout's SIGKILL).
//
// Reads go to the accessibility tree each time (no cache), so a read after
// WaitUntil() sees the program as it is now. Queries look at the program whose
// window WaitForWindow() found last.
#pragma once

#include <atspi/atspi.h>
#include <glib.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace test {

// One node of the accessibility tree, holding a reference. Every read answers
// a neutral value (empty name, no children, no state) when the node or its
// program has gone.
class Accessible {
 public:
  Accessible() = default;
  // Takes over the reference of `adopted`.
  explicit Accessible(AtspiAccessible* adopted) : node_(adopted) {}
  Accessible(const Accessible& other);
  Accessible& operator=(const Accessible& other);
  Accessible(Accessible&& other) noexcept;
  Accessible& operator=(Accessible&& other) noexcept;
  ~Accessible();

  explicit operator bool() const { return node_ != nullptr; }
  AtspiAccessible* get() const { return node_; }

  std::string name() const;
  // What it says beyond its name: a control's tip.
  std::string description() const;
  AtspiRole role() const;
  std::string role_name() const;
  bool Has(AtspiStateType state) const;
  bool showing() const { return Has(ATSPI_STATE_SHOWING); }
  bool selected() const { return Has(ATSPI_STATE_SELECTED); }
  std::vector<Accessible> children() const;

  // The first node at or below this one, depth first, that `match` accepts.
  // Does not look below nodes for which `descend` answers false.
  Accessible Find(const std::function<bool(const Accessible&)>& match,
                  const std::function<bool(const Accessible&)>& descend = {}) const;
  // The first node below this one of `role` and, unless empty, named `name`.
  Accessible Find(AtspiRole role, const std::string& name = "") const;

  // Runs the action named `action` (the first action when empty) through the
  // Action interface. False when there is no such action or it was refused.
  bool DoAction(const std::string& action = "") const;
  // Chooses child `index` through the Selection interface (a tab list's
  // page), as a screen reader does. False without that interface or when
  // it was refused.
  bool SelectChild(int index) const;

  // An indented outline of this node and what is below it, for messages.
  std::string Outline(int max_depth = 12) const;

 private:
  AtspiAccessible* node_ = nullptr;
};

// A started program. `ended` and `exit_code` are filled in by the main loop,
// which WaitUntil() and WaitEnded() run.
struct Program {
  GPid pid = 0;
  bool ended = false;
  int exit_code = -1;  // the exit status, or 128 + the signal that ended it
  guint watch = 0;
};

class Desktop {
 public:
  // The programs speak the interface's source language, whatever the
  // environment of the tests says; with `language` set (LANGUAGE, under a
  // UTF-8 locale) they speak that one.
  explicit Desktop(const std::string& language = "");
  ~Desktop();
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;

  // False when the session could not be set up; error() says why. Every test
  // should ASSERT_TRUE(desktop.ok()) << desktop.error() first.
  bool ok() const { return ok_; }
  const std::string& error() const { return error_; }

  const std::string& home() const { return home_; }
  const std::string& config_home() const { return config_home_; }
  const std::string& runtime_dir() const { return runtime_dir_; }

  // Starts the built program with `args`, as `vextramo ARGS...`.
  Program& Start(const std::vector<std::string>& args = {});
  bool WaitEnded(Program& program, int timeout_ms = 20000);
  // Waits until `program` shows its main window ("Vextramo - ..."); from then
  // on the queries below look at that program.
  bool WaitForWindow(Program& program, int timeout_ms = 20000);
  // Waits until `program` shows a window named `name` other than its main
  // window (a message box it shows before it), and answers it; from then on
  // the queries below look at that program.
  Accessible WaitForTopLevel(Program& program, const std::string& name, int timeout_ms = 20000);

  // Runs the main loop until `done` holds; false when `timeout_ms` passed first.
  static bool WaitUntil(const std::function<bool()>& done, int timeout_ms = 10000);

  // The program's accessible application and its showing main window.
  Accessible App() const;
  Accessible Window() const;

  // The tab strip: the page tabs' captions in order, and the index of the
  // selected one (-1 when none is).
  std::vector<std::string> TabCaptions() const;
  int TabCount() const { return static_cast<int>(TabCaptions().size()); }
  int SelectedTab() const;
  bool TabStripShowing() const;
  // The group tree, the tree whose root row is "Tab Groups".
  bool GroupTreeShowing() const;

  // Activates a menu item through its action, found by the captions on the
  // way to it: {"查看(V)", "分组栏(G)"}.
  bool PressMenuItem(const std::vector<std::string>& path) const;
  // Chooses the tab at `index`, as clicking its caption does.
  bool PressTab(int index) const;

  // A window of the program other than the main window, showing, whose name
  // is `name`; any such window when `name` is empty.
  Accessible TopLevel(const std::string& name = "") const;
  // Clicks the middle of a node on the screen with mouse button `button`,
  // as the user's pointer would.
  static bool Click(const Accessible& node, unsigned button = 1);

  // The outline of the main window (or the application when it has none).
  std::string Outline() const;

 private:
  Accessible TabList() const;
  void EndPrograms();
  void RestoreEnvironment();

  bool ok_ = false;
  std::string error_;
  std::string root_;
  std::string home_;
  std::string config_home_;
  std::string runtime_dir_;
  std::vector<std::pair<std::string, std::unique_ptr<std::string>>> saved_env_;
  std::deque<std::unique_ptr<Program>> programs_;
  GPid watched_ = 0;
};

}  // namespace test
