// One tab of the tab strip. A loaded tab has its page; an unloaded tab has
// none and knows only what it shows until it loads: the address, the title
// and site icon it had, and how far down it was scrolled. Either kind has a
// caption, the caption its opener gave (kept, never shown) and an id of its
// own that is never reused, by which a report that arrives later finds it.
#pragma once

#include <sigc++/sigc++.h>

#include <chrono>
#include <memory>
#include <string>

#include "tabs/core/TabPage.h"

class CTab {
 public:
  // What an unloaded tab knows of its page.
  struct Snapshot {
    std::string address;
    std::string title;
    std::string icon;  // the site icon's address, "" when none is known
    int scroll_y = 0;
    // The page's back and forward list as the engine keeps it (base64),
    // "" when the engine gave none.
    std::string history;
    bool operator==(const Snapshot&) const = default;
  };

  // An unloaded tab that will open `snapshot.address`.
  CTab(std::string creation_caption, Snapshot snapshot);
  // An unloaded tab that will open `address`.
  CTab(std::string creation_caption, std::string address);
  ~CTab();
  CTab(const CTab&) = delete;
  CTab& operator=(const CTab&) = delete;

  unsigned id() const { return id_; }
  bool loaded() const { return page_ != nullptr; }
  CTabPage* page() const { return page_.get(); }

  // The page's address when loaded, else the stored one.
  std::string address() const;
  // The page's title when loaded, else the stored one.
  std::string title() const;
  // What the tab would be unloaded with now.
  Snapshot snapshot() const;
  // The address the tab would load again: the page's, or, while the page
  // has shown nothing yet, the one it stands for.
  std::string reload_address() const;
  const std::string& creation_caption() const { return creation_caption_; }

  // The caption as shown, blanks and cut included.
  const std::string& caption() const { return caption_; }
  void SetCaption(std::string caption);
  // The caption changed; the tab's face draws it.
  sigc::signal<void()>& signal_caption_changed() { return caption_changed_; }

  // An unloaded tab that is reused opens another address when it loads.
  void SetStoredAddress(std::string address) { stored_.address = std::move(address); }

  // When the tab last stopped being the current one, or came into the strip
  // when it has never been current, by the model's clock.
  std::chrono::steady_clock::time_point hidden_since() const { return hidden_since_; }
  void set_hidden_since(std::chrono::steady_clock::time_point when) { hidden_since_ = when; }

  // Loading gives the tab its page; unloading takes it back, keeping what
  // the page showed.
  void AttachPage(std::unique_ptr<CTabPage> page);
  std::unique_ptr<CTabPage> DetachPage();

 private:
  unsigned id_;
  std::string creation_caption_;
  Snapshot stored_;
  std::unique_ptr<CTabPage> page_;
  std::string caption_;
  std::chrono::steady_clock::time_point hidden_since_{};
  sigc::signal<void()> caption_changed_;
};
