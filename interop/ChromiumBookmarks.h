// Chromium's and Chrome's bookmarks: the "Bookmarks" file of a profile, JSON
// with three roots (the bookmarks bar, other bookmarks, mobile bookmarks),
// each a tree of folders and links.
#pragma once

#include <cstdint>
#include <string_view>

#include "interop/BookmarkGroup.h"

namespace interop {

// Seconds since 1970 for Chromium's dates (microseconds since 1601); 0 for
// none or for a date before 1970.
std::int64_t ChromiumTimeToUnix(std::int64_t microseconds_since_1601);

// The folders of a Bookmarks file as groups: each root and folder with links
// of its own, named from its root down ("书签栏 / News"). An error when the
// text is not such a file.
BookmarkRead DecodeChromiumBookmarks(std::string_view json);

}  // namespace interop
