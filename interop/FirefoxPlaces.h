// Firefox's bookmarks: the tables moz_bookmarks (folders, bookmarks and
// separators, each under a parent, in position order) and moz_places (the
// addresses) of a profile's "places.sqlite". Firefox holds the file locked
// while it runs, so it is read from a private copy (with its write-ahead
// log, which holds the latest changes), opened read-only.
#pragma once

#include <string>

#include "interop/BookmarkGroup.h"

namespace interop {

// Every folder with bookmarks of its own as a group, named from its root
// down ("书签工具栏 / News"); tags are not folders and give no group. An
// error when the file cannot be copied or is not a places database.
BookmarkRead ReadFirefoxPlaces(const std::string& places_path);

}  // namespace interop
