/*
 * Answers for a tab from its page while it has one and from stored_ otherwise. DetachPage saves
 * what the page shows into stored_ before giving the page up, so the tab can be loaded again from
 * it.
 */
#include "tabs/core/Tab.h"

namespace {
// Starts at 1, which leaves 0 free to mean no tab, as window_opener_ in the strip model uses it.
unsigned g_next_id = 1;
}

CTab::CTab(std::string creation_caption, Snapshot snapshot)
    : id_(g_next_id++),
      creation_caption_(std::move(creation_caption)),
      stored_(std::move(snapshot)) {}

CTab::CTab(std::string creation_caption, std::string address)
    : CTab(std::move(creation_caption), Snapshot{std::move(address), "", "", 0, ""}) {}

// The page goes before the signal its face listens to.
CTab::~CTab() { page_.reset(); }

std::string CTab::address() const { return page_ ? page_->GetLocationURL() : stored_.address; }

std::string CTab::title() const { return page_ ? page_->title() : stored_.title; }

std::string CTab::reload_address() const {
  if (page_) {
    if (std::string shown = page_->GetLocationURL(); !shown.empty()) return shown;
  }
  return stored_.address;
}

CTab::Snapshot CTab::snapshot() const {
  if (!page_) return stored_;
  // Starting from the stored values keeps the old address, title or history where the page has
  // none to give; the icon comes from there in either case.
  Snapshot now = stored_;
  now.address = reload_address();
  if (!page_->title().empty()) now.title = page_->title();
  now.scroll_y = page_->scroll_y();
  if (std::string history = page_->history_state(); !history.empty()) now.history = history;
  return now;
}

void CTab::SetCaption(std::string caption) {
  if (caption == caption_) return;
  caption_ = std::move(caption);
  caption_changed_.emit();
}

void CTab::AttachPage(std::unique_ptr<CTabPage> page) { page_ = std::move(page); }

std::unique_ptr<CTabPage> CTab::DetachPage() {
  if (page_) stored_ = snapshot();
  return std::move(page_);
}
