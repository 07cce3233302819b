// What the tab model needs of the page behind a loaded tab. The browser
// page is one; the model's tests use a plain fake. The page reports upward
// by signals of its own; the model only calls down into it.
#pragma once

#include <string>

class CTabPage {
 public:
  virtual ~CTabPage() = default;

  // The address the page shows now ("" before anything has loaded).
  virtual std::string GetLocationURL() const = 0;
  // The last title the page reported ("" before the first).
  virtual const std::string& title() const = 0;
  virtual bool IsBusy() const = 0;
  // Sets the page's address and navigates there (nothing for "").
  virtual void Open(const std::string& address) = 0;
  // Takes the page's address and reports it upward, current page or not.
  virtual void NotifyAddress() = 0;
  // Whether the page's tab is the current one: only the current page
  // reports its address, progress and status text.
  virtual void SetCurrent(bool current) = 0;
  // Where the page is scrolled to, kept when the tab is unloaded.
  virtual int scroll_y() const { return 0; }
  // The page's back and forward list, serialized by the engine; "" when it
  // keeps none.
  virtual std::string history_state() const { return ""; }
  // Whether the page plays sound now (a tab that does is never unloaded
  // for memory).
  virtual bool plays_sound() const { return false; }
};
