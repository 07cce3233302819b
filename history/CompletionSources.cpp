/*
 * Collects candidates from three lists and marks each with its source, so that Score can add the
 * matching bonus. OtherCandidates joins them in a fixed order: typed addresses, favorites, group
 * items. An address found in several lists stays in several times; RankCompletions merges them,
 * and as it keeps the first title that is not empty, a favorite's name goes before a group item's.
 */
#include "history/CompletionSources.h"

#include <algorithm>

#include "favorites/Favorites.h"
#include "groups/GroupStore.h"
#include "history/TypedAddresses.h"

namespace history {
namespace {

// A link file's address keeps the carriage return of its line.
std::string Trimmed(std::string text) {
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.pop_back();
  return text;
}

// Folders give no candidate of their own; their links are added in tree order. One address map
// serves all levels, looked up by entry id.
void AddLinks(const std::vector<favorites::Entry>& entries,
              const std::map<int, std::string>& addresses, std::vector<Candidate>* out) {
  for (const favorites::Entry& entry : entries) {
    if (entry.folder) {
      AddLinks(entry.children, addresses, out);
      continue;
    }
    auto it = addresses.find(entry.id);
    if (!entry.shown || it == addresses.end()) continue;
    std::string address = Trimmed(it->second);
    if (address.empty()) continue;
    Candidate c;
    c.address = std::move(address);
    c.title = entry.text;
    c.favorite = true;
    out->push_back(std::move(c));
  }
}

bool IsTabNumber(const std::string& name) {
  return !name.empty() &&
         std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::vector<Candidate> TypedCandidates() {
  std::vector<Candidate> out;
  std::vector<std::string> typed = ReadTypedAddresses();
  for (size_t i = 0; i < typed.size(); ++i) {
    Candidate c;
    c.address = typed[i];
    // The position is the rank, so the list has to come newest first for TypedBonus to favor
    // recent addresses.
    c.typed_rank = static_cast<int>(i);
    out.push_back(std::move(c));
  }
  return out;
}

std::vector<Candidate> FavoriteCandidates(const std::string& folder) {
  std::vector<Candidate> out;
  if (folder.empty()) return out;
  // The ids matter only within this call, where they tie the menu's entries to its addresses.
  int next_id = favorites::kFirstId;
  favorites::Menu menu = favorites::ReadMenu(folder, next_id);
  AddLinks(menu.entries, menu.addresses, &out);
  return out;
}

std::vector<Candidate> GroupCandidates() {
  std::vector<Candidate> out;
  for (const std::string& group : groups::ListGroups()) {
    for (groups::GroupItem& item : groups::ReadGroupItems(group)) {
      if (item.address.empty()) continue;
      Candidate c;
      // The name is compared before the address is moved out below. A title left empty can be
      // filled from another source in the merge.
      if (!IsTabNumber(item.name) && item.name != item.address) c.title = std::move(item.name);
      c.address = std::move(item.address);
      c.group_item = true;
      out.push_back(std::move(c));
    }
  }
  return out;
}

std::vector<Candidate> OtherCandidates() {
  std::vector<Candidate> out = TypedCandidates();
  std::vector<Candidate> links = FavoriteCandidates(favorites::FolderPath());
  std::vector<Candidate> items = GroupCandidates();
  out.insert(out.end(), std::make_move_iterator(links.begin()),
             std::make_move_iterator(links.end()));
  out.insert(out.end(), std::make_move_iterator(items.begin()),
             std::make_move_iterator(items.end()));
  return out;
}

}  // namespace history
