// The application object: starts the program, makes sure one instance runs
// per store, hands the addresses of a later start to the running instance,
// and shows the main window maximized.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/FrameWnd.h"
#include "platform/FontWarmUp.h"
#include "platform/SingleInstance.h"

class CMorlentApp {
 public:
  using FrameFactory = std::function<std::unique_ptr<CFrameWnd>()>;

  // `start_ahead`, when given, is called by Run once this process is to
  // show the window and the toolkit has started: it begins loading on
  // threads what the window will need.
  explicit CMorlentApp(FrameFactory make_frame, std::function<void()> start_ahead = {});
  ~CMorlentApp();

  // The one application object of the process, or null.
  static CMorlentApp* Get() { return instance_; }

  // The single-instance test, before the toolkit or the store is touched:
  // a later start hands its addresses (the arguments, without the program
  // name) to the running instance in one request. Returns the exit code to
  // end with (1 for a later start, 0 after --help), or -1 when this process
  // is to become the running instance.
  int CheckForRunningInstance(const std::vector<std::string>& args);
  // Starts the program: the single-instance test unless it has been made,
  // then the store and the main window. The toolkit must be initialised.
  // Returns -1 when the main window is up and the main loop should run;
  // otherwise the exit code to end with.
  int InitInstance(const std::vector<std::string>& args);
  // Both, then the main loop until the window closes.
  int Run(int argc, char** argv);

  // The current directory at start, with a slash appended.
  const std::string& app_dir() const { return app_dir_; }
  // The first address given on the command line, or "".
  const std::string& command_line_address() const { return command_line_address_; }
  CFrameWnd* main_window() const { return frame_.get(); }
  // Makes the fonts found while the toolkit started the ones text is laid
  // out with; the window calls it before it makes its content.
  void AdoptFonts();

 private:
  void OpenStore();
  // A later start: hands the addresses over. Returns true when the running
  // instance has gone meanwhile and this process became it.
  bool HandOver();
  // Opens `addresses` in new tabs, one after the other, through the store's
  // hand-off value as a hand-off does, and asks for the user's attention.
  void OnHandOff(const std::vector<std::string>& addresses, bool flash);

  static CMorlentApp* instance_;
  FrameFactory make_frame_;
  std::function<void()> start_ahead_;
  std::string app_dir_;
  std::vector<std::string> addresses_;
  std::string command_line_address_;
  std::unique_ptr<platform::SingleInstance> single_;
  bool single_checked_ = false;
  // Why the single-instance lock could not be used, shown once the toolkit runs.
  std::string single_error_;
  // Finds the fonts while the toolkit starts; taken before the window is made.
  std::unique_ptr<platform::FontWarmUp> fonts_;
  std::unique_ptr<CFrameWnd> frame_;
  // The system asked the program to end.
  bool ending_ = false;
};
