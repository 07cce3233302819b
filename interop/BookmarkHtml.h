// Bookmark files in the format every browser imports and exports (the
// Netscape bookmark file): groups out as one folder each, folders in as
// groups. Pure functions over bytes, so the reader can be fuzzed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "interop/BookmarkGroup.h"

namespace interop {

// The file for `groups`, UTF-8: the header browsers look for, then per group
// a folder (H3) with its list (DL) and per item a link (DT/A) with HREF and
// ADD_DATE. Names and titles are HTML-escaped; items without a date get
// `now` (seconds since 1970). Skipped entries are not written.
std::string EncodeBookmarkHtml(const std::vector<BookmarkGroup>& groups, std::int64_t now);

// Reads a bookmark file with the HTML parser: each folder with bookmarks of
// its own becomes a group, nested folders named "a / b"; bookmarks outside
// every folder go to a group named `loose_name`. Folders without bookmarks
// of their own give no group. Text in UTF-8, or in the character set the
// file's META names when it is not UTF-8. Never fails: what cannot be read
// is passed over.
std::vector<BookmarkGroup> DecodeBookmarkHtml(std::string_view bytes,
                                              const std::string& loose_name);

// The group name for loose bookmarks of a file: its name without folder and
// without its last extension ("bookmarks.html" gives "bookmarks").
std::string GroupNameFromBookmarkFile(const std::string& file_name);

}  // namespace interop
