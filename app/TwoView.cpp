#include "app/TwoView.h"

#include "groups/GroupStore.h"
#include "platform/I18n.h"
#include "settings/SettingsStore.h"
#include "tabs/MainLoopTimer.h"

namespace {

// The start-up setting's token for "restore the last tabs".
constexpr const char* kStartupRestore = "3";

}  // namespace

bool CTwoView::WriteSession(const session::Saved& saved, const std::deque<session::ClosedTab>& closed) {
  // A store that fails takes the next write again; the tabs are not the
  // user's data, so nothing is told.
  if (!platform::HasStore()) return true;
  // While the former session is offered and the window holds only its start
  // tab, that session stays the one kept: a run that ends badly again before
  // the offer is answered offers it once more.
  bool keep_offered = !offered_.tabs.empty() && strip_.OnlyStartTab();
  // A store another process holds is not waited for while the window runs:
  // the keeper writes again a second later. The last write, as the window
  // goes, waits as other changes do.
  long e = session::Write(platform::Store(), keep_offered ? offered_ : saved, closed,
                          ending_ ? platform::Registry::Wait::kUpToTimeout
                                  : platform::Registry::Wait::kNo);
  return e != platform::reg::kBusy;
}

CTwoView::CTwoView()
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      restore_bar_("restore-bar", Gtk::MESSAGE_QUESTION, {_("恢复标签页")}, true),
      keeper_(strip_.model(), std::make_unique<CMainLoopTimer>(),
              [this](const session::Saved& saved, const std::deque<session::ClosedTab>& closed) {
                return WriteSession(saved, closed);
              }) {
  restore_bar_.set_text(_("上次没有正常关闭。"));
  restore_bar_.set_no_show_all(true);
  restore_bar_.signal_pressed().connect([this](int) { RestoreOfferedSession(); });
  // The bar closed without restoring: the offer is declined, and the tabs
  // kept from now on are this run's.
  restore_bar_.signal_hide().connect([this] {
    if (offered_.tabs.empty()) return;
    offered_ = {};
    if (keeper_.watching()) keeper_.Rewrite();
  });
  pack_start(restore_bar_, false, false);
  pack_start(strip_, true, true);
  strip_.show();
}

CTwoView::~CTwoView() { EndSession(); }

void CTwoView::OnInitialUpdate() {
  session::Saved saved;
  std::deque<session::ClosedTab> closed;
  bool crashed = false;
  if (platform::HasStore()) {
    platform::Registry& store = platform::Store();
    crashed = session::WasRunning(store);
    saved = session::ReadSaved(store);
    closed = session::ReadClosed(store);
    session::SetRunning(store, true);
  }
  if (settings::ReadOption(settings::key::kStartup) == kStartupRestore && !saved.tabs.empty()) {
    strip_.RestoreTabs(saved, false);
    // An address given on the command line opens beside them.
    if (const std::string& address = CBrowserTabCtrl::CommandLineAddress(); !address.empty()) {
      strip_.AddTab("", address, true);
    }
  } else {
    strip_.ResetTabs();
    if (crashed && !saved.tabs.empty()) {
      offered_ = std::move(saved);
      restore_bar_.show();
    }
  }
  keeper_.Start(std::move(closed));
  strip_.WatchMemory();
}

void CTwoView::EndSession() {
  if (!keeper_.watching()) return;
  ending_ = true;
  keeper_.Stop();
  if (platform::HasStore()) session::SetRunning(platform::Store(), false);
}

void CTwoView::RestoreOfferedSession() {
  session::Saved saved = std::move(offered_);
  offered_ = {};
  restore_bar_.hide();
  strip_.RestoreTabs(saved, true, [this](unsigned id) { keeper_.Unlisted(id); });
}

bool CTwoView::ReopenClosedTab(size_t index) {
  if (index >= keeper_.closed().size()) return false;
  // At the limit the tab stays in the list, to be opened once there is room.
  if (strip_.model().full()) {
    strip_.TellLimit();
    return false;
  }
  session::ClosedTab closed;
  keeper_.TakeClosed(index, &closed);
  return strip_.ReopenTab(closed) >= 0;
}

void CTwoView::OpenTab(const std::string& caption, const std::string& address) {
  strip_.AddTab(caption, address, true);
}

void CTwoView::OpenHomeTab() {
  strip_.AddTab("", "about:blank", true);
  // The command goes to the current tab, so the tab just added has to be the current one.
  strip_.Exec(CBrowserTabCtrl::PageTarget::kCurrent, platform::PageCommand::kHome);
}

void CTwoView::OnOpenGroupPage(const std::string& address) { strip_.AddTab("Tess", address, true); }

void CTwoView::OpenGroup(const std::string& name, const std::string& caption) {
  groups::OpenGroup(name, caption, opener_);
  opener_.Run();
}

std::string CTwoView::GetCurrentAddress() {
  last_address_ = strip_.tab_address(strip_.current_tab());
  return last_address_;
}

std::string CTwoView::GetContextAddress() {
  return strip_.model().context_is_tab() ? strip_.tab_address(strip_.context_index())
                                         : std::string();
}
