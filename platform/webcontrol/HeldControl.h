// A control made while the engine is held: it shows an empty page, keeps
// the last navigation it is asked for, and once EngineModule hands it its
// engine control, puts that control's widget in its place, passes its
// events on and carries the request out; from then on it forwards every
// call. Its answers meanwhile are those of an engine control with no view.
#pragma once

#include <functional>
#include <memory>

#include "platform/webcontrol/WebControl.h"

namespace platform {

class HeldControl : public WebControl {
 public:
  HeldControl();
  ~HeldControl() override;
  HeldControl(const HeldControl&) = delete;
  HeldControl& operator=(const HeldControl&) = delete;

  // The engine control that takes over; called by EngineModule::Release.
  void Attach(std::unique_ptr<WebControl> control);

  Gtk::Widget& widget() override { return root_; }
  void GoBack() override;
  void GoForward() override;
  void GoHome() override;
  void GoSearch() override;
  void Navigate(const std::string& address) override;
  void Refresh() override;
  void Stop() override;
  bool HasDocument() const override;
  std::string LocationURL() const override;
  bool Busy() const override;
  bool ShowsOwnPage() const override;
  void Exec(PageCommand command) override;
  void RunScript(const std::string& script, ScriptDone done) override;
  std::unique_ptr<WebControl> CreateRelated() override;
  double ZoomLevel() const override;
  void SetZoomLevel(double level) override;
  bool PlaysSound() const override;
  std::string SessionState() const override;
  bool RestoreSessionState(const std::string& state, const std::string& address) override;

 private:
  // Keeps `work` for the engine control; a later request replaces it, as a
  // later navigation replaces an earlier one.
  void Keep(std::function<void()> work) { kept_ = std::move(work); }

  Gtk::Box root_{Gtk::ORIENTATION_VERTICAL};
  std::unique_ptr<WebControl> control_;
  std::function<void()> kept_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace platform
