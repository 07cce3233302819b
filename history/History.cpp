/*
 * Holds the one history store of the process and passes visits, titles and zoom levels to it;
 * typed addresses go to a list of their own. OpenHistory only leaves a callback, and the first
 * call that reaches Installed opens the file. The store and the callback are statics without a
 * lock, so calls from several threads must not overlap.
 */
#include "history/History.h"

#include <glib.h>

#include "history/SiteZoom.h"
#include "history/TypedAddresses.h"
#include "platform/I18n.h"
#include "platform/Paths.h"
#include "settings/SettingsStore.h"

namespace history {
namespace {

std::unique_ptr<HistoryStore>& Slot() {
  static std::unique_ptr<HistoryStore> store;
  return store;
}

// The open that OpenHistory asked for and the first use makes.
std::function<void(const std::string&)>& PendingOpen() {
  static std::function<void(const std::string&)> tell;
  return tell;
}

void Open(const std::function<void(const std::string&)>& tell) {
  HistoryDatabase::OpenReport report;
  std::unique_ptr<HistoryStore> store = HistoryStore::Open(HistoryFile(), &report);
  if (!store) {
    // The slot is still empty while `tell` runs, so a call to Installed from inside it gets null.
    tell(platform::Compose(_("无法打开历史记录文件 %1。\n本次运行的浏览历史不会被保存。"), {HistoryFile()}));
    store = HistoryStore::Open(":memory:");
  } else if (!report.moved_aside.empty()) {
    tell(platform::Compose(_("历史记录文件已损坏，已将其移至\n%1\n并新建了一个历史记录文件。"),
                 {report.moved_aside}));
  }
  Slot() = std::move(store);
}

}  // namespace

bool Enabled() { return settings::ReadOption(kHistoryOption) != "0"; }

std::string HistoryFile() { return platform::DataDir() + "/history.db"; }

void OpenHistory(const std::function<void(const std::string&)>& tell) {
  if (Slot()) return;
  // An empty function means that no open is pending, so a missing `tell` becomes one that does
  // nothing.
  PendingOpen() = tell ? tell : [](const std::string&) {};
}

HistoryStore* Installed() {
  if (!Slot() && PendingOpen()) {
    // Taken first: what `tell` shows may ask for the history again.
    auto tell = std::move(PendingOpen());
    // A moved-from function may still hold a target; only this reset surely ends the pending
    // state.
    PendingOpen() = nullptr;
    Open(tell);
  }
  return Slot().get();
}

std::unique_ptr<HistoryStore> InstallHistory(std::unique_ptr<HistoryStore> store) {
  // Without this, installing null would let the next Installed open the file.
  PendingOpen() = nullptr;
  std::swap(Slot(), store);
  return store;
}

int64_t Now() { return g_get_real_time() / G_USEC_PER_SEC; }

void RecordVisit(const std::string& address, const std::string& title) {
  // Installed comes first, so a pending open happens even with recording off.
  if (HistoryStore* store = Installed(); store && Enabled()) store->AddVisit(address, title, Now());
}

void RecordTitle(const std::string& address, const std::string& title) {
  if (HistoryStore* store = Installed(); store && Enabled()) store->SetTitle(address, title);
}

void NoteTypedAddress(const std::string& address) {
  if (Enabled()) RecordTypedAddress(address);
}

void ClearAll() {
  if (HistoryStore* store = Installed()) store->Clear();
  ClearTypedAddresses();
}

double ZoomFor(const std::string& address) {
  HistoryStore* store = Installed();
  return store ? SiteZoom(store->database()).Level(ZoomSite(address)) : 1.0;
}

void SetZoomFor(const std::string& address, double level) {
  if (HistoryStore* store = Installed()) SiteZoom(store->database()).SetLevel(ZoomSite(address), level);
}

}  // namespace history
