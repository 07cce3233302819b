#include "tabs/core/TabStripModel.h"

#include <algorithm>

#include "platform/Gbk.h"

int CTabStripModel::IndexOf(const CBrowserPageDlg* page) const {
  auto it = std::find(pages_.begin(), pages_.end(), page);
  return it == pages_.end() ? -1 : static_cast<int>(it - pages_.begin());
}

int CTabStripModel::Insert(CBrowserPageDlg* page) {
  int at = current_ + 1;
  pages_.insert(pages_.begin() + at, page);
  return at;
}

CBrowserPageDlg* CTabStripModel::Remove(int k) {
  CBrowserPageDlg* page = pages_[k];
  pages_.erase(pages_.begin() + k);
  return page;
}

void CTabStripModel::SwapWithFirst(int k) {
  if (k > 0 && k < count()) std::swap(pages_[0], pages_[k]);
}

std::string CTabStripModel::Caption(const std::string& title, int width) {
  // The caption buffer holds 499 bytes; a longer title is cut first, at a
  // character boundary.
  constexpr size_t kBuffer = 499 - 4;
  std::string text = platform::GbkLength(title) > kBuffer ? platform::CutToGbkBytes(title, kBuffer)
                                                          : title;
  size_t w = static_cast<size_t>(std::max(width, 0));
  if (platform::GbkLength(text) >= w + 4) return "    " + platform::CutToGbkBytes(text, w + 1) + "...";
  return "    " + text;
}

std::string CTabStripModel::StartAddress(const std::string& command_line,
                                         const std::string& startup,
                                         const std::string& product_site) {
  if (!command_line.empty()) return command_line;
  if (startup == "0") return product_site;
  if (startup == "1" || startup == "2") return "about:blank";
  return "";
}

int CTabStripModel::ContextIndexAt(const std::vector<TabSpan>& tabs, int x) {
  for (size_t i = 0; i < tabs.size(); ++i) {
    if (tabs[i].left < x && x < tabs[i].right) return static_cast<int>(i);
  }
  return static_cast<int>(tabs.size());
}

std::string CTabStripModel::DrawnCaption(const std::string& caption) {
  // Counted in code page 936 bytes, as captions are, never cutting a character.
  constexpr size_t kMax = kMaxDrawnChars;
  return platform::GbkLength(caption) > kMax ? platform::CutToGbkBytes(caption, kMax) : caption;
}
