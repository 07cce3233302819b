// The readers of other browsers' files on any bytes: the first byte picks
// the reader (Chromium's Bookmarks JSON, GNOME Web's gvdb file, a Firefox
// session store as its JSON, or as the compressed file), the rest is the
// file. None of them fails on anything; what they give is well formed: an
// error and no groups, or groups with a clean, non-empty name, items with an
// address to import and clean text.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "interop/ChromiumBookmarks.h"
#include "interop/FirefoxSession.h"
#include "interop/MozLz4.h"
#include "interop/WebBookmarks.h"

namespace {

void Require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "profilefiles_fuzz: %s\n", what);
    std::abort();
  }
}

void RequireWellFormed(const interop::BookmarkRead& read) {
  Require(read.error.empty() || read.groups.empty(), "groups with an error");
  for (const interop::BookmarkGroup& group : read.groups) {
    Require(!group.name.empty() && interop::CleanBookmarkText(group.name) == group.name,
            "a group name that is empty or not clean");
    interop::SkipReason reason;
    for (const interop::BookmarkItem& item : group.items) {
      Require(interop::CleanBookmarkText(item.title) == item.title, "a title that is not clean");
      Require(interop::CleanBookmarkAddress(item.address) == item.address,
              "an address that is not clean");
      Require(interop::IsImportableAddress(item.address, &reason),
              "an item that should be skipped");
      Require(item.added >= 0, "a date before 1970");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string file(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 4) {
    case 0:
      RequireWellFormed(interop::DecodeChromiumBookmarks(file));
      break;
    case 1:
      RequireWellFormed(interop::DecodeWebBookmarks(file));
      break;
    case 2:
      RequireWellFormed(interop::DecodeFirefoxSession(interop::EncodeMozLz4(file), "Firefox"));
      break;
    case 3: {
      const std::optional<std::string> inner = interop::DecodeMozLz4(file);
      Require(!inner || inner->size() <= interop::kMaxMozLz4Bytes,
              "more than the limit decompressed");
      RequireWellFormed(interop::DecodeFirefoxSession(file, "Firefox"));
      break;
    }
  }
  return 0;
}
