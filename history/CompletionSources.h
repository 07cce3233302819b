// The suggestions that do not come from the history: the typed-address
// list, the favorites and the items of the tab groups, read once when the
// user starts typing into an address box.
#pragma once

#include <string>
#include <vector>

#include "history/Completion.h"

namespace history {

// The typed addresses, with their place in the list.
std::vector<Candidate> TypedCandidates();
// Every link of the Favorites folder tree, titled by its name.
std::vector<Candidate> FavoriteCandidates(const std::string& folder);
// Every item of every tab group, titled by its page name unless that name
// is only a tab's number or the address itself.
std::vector<Candidate> GroupCandidates();
// All three.
std::vector<Candidate> OtherCandidates();

}  // namespace history
