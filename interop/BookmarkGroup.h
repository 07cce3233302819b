// What every bookmark reader gives: the groups it found, each with the items
// it would add and the entries it passed over with the reason. Readers never
// write the store; an import shows these to the user first and writes what
// the user keeps.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace interop {

struct BookmarkItem {
  std::string title;       // may be empty; the import then names the item by its address
  std::string address;     // never empty
  std::int64_t added = 0;  // seconds since 1970 (UTC); 0 when unknown
  bool operator==(const BookmarkItem&) const = default;
};

enum class SkipReason {
  kNoAddress,      // a bookmark without an address
  kScriptAddress,  // "javascript:" or "data:": code or content, not a page to open
  kBrowserPage,    // another browser's own pages and queries ("place:", "about:newtab", ...)
};

struct SkippedEntry {
  std::string title;
  std::string address;
  SkipReason reason = SkipReason::kNoAddress;
  bool operator==(const SkippedEntry&) const = default;
};

struct BookmarkGroup {
  std::string name;  // never empty; nested folders as "a / b"
  std::vector<BookmarkItem> items;
  std::vector<SkippedEntry> skipped;
  bool operator==(const BookmarkGroup&) const = default;
};

// The outcome of reading a profile's file: the groups, or why nothing could
// be read (a message for the user; empty when the file was read).
struct BookmarkRead {
  std::vector<BookmarkGroup> groups;
  std::string error;
};

// The text a preview shows for a reason.
const char* SkipReasonText(SkipReason reason);

// Whether an address is one to import; sets `reason` when it is not.
bool IsImportableAddress(std::string_view address, SkipReason* reason);

// The length of an address's scheme before ":" (0 when it has none).
size_t AddressSchemeLength(std::string_view address);

// Titles and folder names as the readers keep them: valid UTF-8, every run
// of white space and control characters one blank, none at either end.
std::string CleanBookmarkText(std::string_view text);
// Addresses as the readers keep them: valid UTF-8, without tabs, line breaks
// or other control characters (address parsers drop them too), without
// blanks at either end.
std::string CleanBookmarkAddress(std::string_view address);

// The separator between the names of nested folders.
inline constexpr std::string_view kFolderSeparator = " / ";

}  // namespace interop
