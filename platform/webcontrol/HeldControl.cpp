/*
 * Stands in for an engine control until a real one is attached, then hands calls to it. Before
 * that, navigation requests are stored as a single piece of work, and queries get fixed empty
 * answers. Construction and destruction enter and remove the object in EngineModule's list. Attach
 * takes ownership of the real control, shows its widget inside this one's box, relays its signals
 * and finally runs the stored work. Callers can keep the same object, widget and signal
 * connections throughout.
 */
#include "platform/webcontrol/HeldControl.h"

#include "platform/webcontrol/EngineModule.h"

namespace platform {

HeldControl::HeldControl() {
  root_.show();
  EngineModule::Enlist(this);
}

HeldControl::~HeldControl() {
  EngineModule::Delist(this);
  // Takes the inner widget out of the box while both still exist; the members are destroyed only
  // after this body.
  if (control_) root_.remove(control_->widget());
}

void HeldControl::Attach(std::unique_ptr<WebControl> control) {
  control_ = std::move(control);
  root_.pack_start(control_->widget(), Gtk::PACK_EXPAND_WIDGET);
  control_->widget().show();
  WebControl& c = *control_;
  // The signals are relayed before the stored work runs, so events raised by that first navigation
  // already reach this object's listeners. The lambdas may hold `this` because this object owns
  // the control that emits them.
  c.signal_status_text_change().connect([this](const std::string& t) { signal_status_text_change().emit(t); });
  c.signal_title_change().connect([this](const std::string& t) { signal_title_change().emit(t); });
  c.signal_new_window2().connect([this]() { return signal_new_window2().emit(); });
  c.signal_before_navigate2().connect([this](const std::string& a) { signal_before_navigate2().emit(a); });
  c.signal_document_complete().connect([this](const std::string& a) { signal_document_complete().emit(a); });
  c.signal_progress_change().connect([this](long p, long m) { signal_progress_change().emit(p, m); });
  c.signal_close_request().connect([this] { signal_close_request().emit(); });
  c.signal_zoom_request().connect([this](int d) { signal_zoom_request().emit(d); });
  c.signal_open_link_in_new_tab().connect([this](const std::string& a) { signal_open_link_in_new_tab().emit(a); });
  // The work is moved out and the member emptied before the call, since a moved-from std::function
  // has no specified content. The stored lambdas use control_, which is why it is set first.
  if (auto work = std::move(kept_)) {
    kept_ = nullptr;
    work();
  }
}

void HeldControl::GoBack() {
  if (control_) control_->GoBack();
}

void HeldControl::GoForward() {
  if (control_) control_->GoForward();
}

void HeldControl::GoHome() {
  if (control_) return control_->GoHome();
  Keep([this] { control_->GoHome(); });
}

void HeldControl::GoSearch() {
  if (control_) return control_->GoSearch();
  Keep([this] { control_->GoSearch(); });
}

void HeldControl::Navigate(const std::string& address) {
  if (control_) return control_->Navigate(address);
  // An address that normalizes to nothing is dropped here, so it does not displace a request kept
  // earlier.
  if (NormalizeTypedAddress(address).empty()) return;
  Keep([this, address] { control_->Navigate(address); });
}

void HeldControl::Refresh() {
  if (control_) control_->Refresh();
}

void HeldControl::Stop() {
  if (control_) control_->Stop();
}

bool HeldControl::HasDocument() const { return control_ && control_->HasDocument(); }

std::string HeldControl::LocationURL() const { return control_ ? control_->LocationURL() : ""; }

bool HeldControl::Busy() const { return control_ && control_->Busy(); }

bool HeldControl::ShowsOwnPage() const { return control_ && control_->ShowsOwnPage(); }

void HeldControl::Exec(PageCommand command) {
  if (control_) control_->Exec(command);  // without a view no command has a page
}

void HeldControl::RunScript(const std::string& script, ScriptDone done) {
  if (control_) return control_->RunScript(script, std::move(done));
  // Nothing to run it in; answered later, as the engine would.
  std::weak_ptr<int> alive = alive_;
  Glib::signal_idle().connect_once([alive, done] {
    if (!alive.expired()) done(ScriptResult{});
  });
}

std::unique_ptr<WebControl> HeldControl::CreateRelated() {
  // With nothing shown there is no opener: a control of its own.
  return control_ ? control_->CreateRelated() : EngineModule::MakeControl();
}

double HeldControl::ZoomLevel() const { return control_ ? control_->ZoomLevel() : 1.0; }

void HeldControl::SetZoomLevel(double level) {
  if (control_) control_->SetZoomLevel(level);
}

bool HeldControl::PlaysSound() const { return control_ && control_->PlaysSound(); }

std::string HeldControl::SessionState() const { return control_ ? control_->SessionState() : ""; }

bool HeldControl::RestoreSessionState(const std::string& state, const std::string& address) {
  if (control_) return control_->RestoreSessionState(state, address);
  if (state.empty()) return false;
  // True here means the request was accepted, not that the state was restored. The real answer
  // comes only in Attach, when the caller can no longer act on it, so a refused state falls back
  // to loading the address.
  Keep([this, state, address] {
    if (!control_->RestoreSessionState(state, address)) control_->Navigate(address);
  });
  return true;
}

}  // namespace platform
