// The browsing history of the running program: the store it records into,
// the switch that turns recording off, and the few calls the rest of the
// program makes (a page was visited, an address was typed, clear it all).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "history/HistoryStore.h"

namespace history {

// The option key of the switch, below "SOFTWARE\VEXTRAMO\": "0" keeps no
// history; "1", or no value, keeps it.
constexpr const char* kHistoryOption = "CHECK OPTIONS\\GENERAL\\HISTORY";
bool Enabled();

// The history file, $XDG_DATA_HOME/vextramo/history.db.
std::string HistoryFile();

// Has the history file opened when the history is first used, unless a
// store is installed already: the window shows without waiting for it.
// When it cannot be had, the program runs on a history in memory and
// `tell` says so; it is told too when a damaged file was moved aside.
void OpenHistory(const std::function<void(const std::string&)>& tell);
// The installed store, opened now if OpenHistory asked for it; or null.
HistoryStore* Installed();
// Installs a store (tests install their own) and returns the previous one.
std::unique_ptr<HistoryStore> InstallHistory(std::unique_ptr<HistoryStore> store);

// Seconds since the epoch.
int64_t Now();

// A top-level page finished loading: a visit, unless the history is off.
void RecordVisit(const std::string& address, const std::string& title);
// A page visited names itself (again): its title in the history.
void RecordTitle(const std::string& address, const std::string& title);
// The user typed `address` into an address box and opened it: it joins
// the typed-address list, unless the history is off.
void NoteTypedAddress(const std::string& address);
// Forgets every visit and the typed-address list. The zoom levels of
// sites stay: they are settings of the user's, not a trace of browsing.
void ClearAll();

// The zoom level kept for the site of an address (SiteZoom.h); 1.0 when
// none is, or there is no history store.
double ZoomFor(const std::string& address);
// Keeps a level for the site of an address, whether or not the history is
// on; 1.0 forgets the site's level.
void SetZoomFor(const std::string& address, double level);

}  // namespace history
