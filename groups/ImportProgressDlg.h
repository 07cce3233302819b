// The import's waiting: a step of it (reading the file, writing the store)
// runs on a worker thread while the window takes no input, so the window
// keeps drawing. A step that takes more than half a second shows this
// dialog with its progress and a 取消 button. The dialog is laid out in
// res/ui/ImportProgressDlg.ui.
#pragma once

#include <gtkmm.h>

#include <string>

#include "chrome/UiBuilder.h"
#include "platform/Worker.h"

class CImportProgressDlg : public Gtk::Dialog {
 public:
  // How long a step runs before the dialog shows.
  static constexpr unsigned kShowAfterMs = 500;

  CImportProgressDlg();
  ~CImportProgressDlg() override;
  CImportProgressDlg(const CImportProgressDlg&) = delete;
  CImportProgressDlg& operator=(const CImportProgressDlg&) = delete;

  // Runs `job` and returns once it has ended, on its own or after 取消 (the
  // job hears of it through its control). `text` says what is being done.
  void Run(Gtk::Window* owner, const std::string& text, platform::Worker::Job job);

  Gtk::Label& text_label() { return text_; }
  Gtk::ProgressBar& progress_bar() { return bar_; }
  Gtk::Button& cancel_button() { return cancel_; }

 private:
  explicit CImportProgressDlg(CUiBuilder&& ui);
  // Waits for the job's end, or `ms` milliseconds when not 0, holding the
  // window's input meanwhile. True when the job has ended.
  bool Wait(unsigned ms);
  void OnCancel();
  void OnJobEnded();

  CUiBuilder ui_;
  Gtk::Label& text_;
  Gtk::ProgressBar& bar_;
  Gtk::Button& cancel_;
  platform::Worker worker_;
  Glib::RefPtr<Glib::MainLoop> wait_;
  bool ended_ = false;
  bool shown_ = false;
};
