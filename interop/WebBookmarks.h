// GNOME Web's bookmarks: "bookmarks.gvdb" in its data folder, a gvdb file
// whose table "bookmarks" maps each address to its details (time added,
// title, id, ..., tags). GNOME Web has no folders; its tags stand for them,
// so a bookmark with two tags is in two groups.
#pragma once

#include <string_view>

#include "interop/BookmarkGroup.h"

namespace interop {

// One group per tag ("Favorites" first, the others in GNOME Web's order of
// names), then the bookmarks without a tag as "GNOME Web"; items in GNOME
// Web's order (by title, then address). An error when the bytes are not
// such a file.
BookmarkRead DecodeWebBookmarks(std::string_view gvdb);

}  // namespace interop
