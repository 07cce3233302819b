// The bookmark file reader on any bytes, and the writer and reader together.
//
// Any bytes: DecodeBookmarkHtml never fails and gives groups with a clean,
// non-empty name, items with an address to import and clean text, skipped
// entries with an address that is not one to import. Normalising an
// address twice gives what normalising it once gave.
//
// Round trips: the groups read, written and read again come back the same
// (the skipped entries are not written, so groups with nothing else do not
// come back; items without a date get the export time). So do groups made
// from the input, after the cleaning every reader does: text cleaned,
// entries whose address is not one to import skipped, groups of one name
// merged, groups without entries gone.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "interop/BookmarkHtml.h"
#include "interop/Duplicates.h"

namespace {

using interop::BookmarkGroup;
using interop::BookmarkItem;
using Groups = std::vector<BookmarkGroup>;

constexpr std::int64_t kNow = 1700000000;

void Require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "bookmarkhtml_fuzz: %s\n", what);
    std::abort();
  }
}

bool Clean(const std::string& text) { return interop::CleanBookmarkText(text) == text; }

void RequireWellFormed(const Groups& groups) {
  for (const BookmarkGroup& group : groups) {
    Require(!group.name.empty() && Clean(group.name), "a group name that is empty or not clean");
    Require(!group.items.empty() || !group.skipped.empty(), "a group without entries");
    interop::SkipReason reason;
    for (const BookmarkItem& item : group.items) {
      Require(Clean(item.title), "a title that is not clean");
      Require(interop::CleanBookmarkAddress(item.address) == item.address,
              "an address that is not clean");
      Require(interop::IsImportableAddress(item.address, &reason),
              "an item that should be skipped");
      const std::string once = interop::NormalizeAddress(item.address);
      Require(interop::NormalizeAddress(once) == once, "normalising twice changes the address");
    }
    for (const interop::SkippedEntry& entry : group.skipped) {
      Require(!interop::IsImportableAddress(entry.address, &reason) && reason == entry.reason,
              "a skipped entry with an address to import, or the wrong reason");
    }
  }
}

// What reading back the file written for `groups` should give.
Groups Expected(const Groups& groups) {
  Groups out;
  std::map<std::string, size_t> index;
  for (const BookmarkGroup& group : groups) {
    std::string name = interop::CleanBookmarkText(group.name);
    if (name.empty()) name = "_";
    for (const BookmarkItem& item : group.items) {
      auto [it, added] = index.emplace(name, out.size());
      if (added) out.push_back({name, {}, {}});
      BookmarkGroup& target = out[it->second];
      const std::string title = interop::CleanBookmarkText(item.title);
      const std::string address = interop::CleanBookmarkAddress(item.address);
      interop::SkipReason reason;
      if (interop::IsImportableAddress(address, &reason)) {
        target.items.push_back({title, address, item.added ? item.added : kNow});
      } else {
        target.skipped.push_back({title, address, reason});
      }
    }
  }
  return out;
}

void RequireRoundTrip(const Groups& groups) {
  Require(interop::DecodeBookmarkHtml(interop::EncodeBookmarkHtml(groups, kNow), "loose") ==
              Expected(groups),
          "a written file reads back otherwise");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  // The bytes as a file.
  const Groups file = interop::DecodeBookmarkHtml(bytes, "loose");
  RequireWellFormed(file);
  RequireRoundTrip(file);

  // The bytes as groups.
  FuzzedDataProvider input(data, size);
  Groups groups;
  while (input.remaining_bytes() > 0 && groups.size() < 16) {
    BookmarkGroup group{input.ConsumeRandomLengthString(64), {}, {}};
    const size_t count = input.ConsumeIntegralInRange<size_t>(0, 8);
    for (size_t i = 0; i < count && input.remaining_bytes() > 0; ++i) {
      BookmarkItem item;
      item.title = input.ConsumeRandomLengthString(128);
      item.address = input.ConsumeRandomLengthString(256);
      item.added = input.ConsumeIntegralInRange<std::int64_t>(0, 4000000000);
      group.items.push_back(std::move(item));
    }
    groups.push_back(std::move(group));
  }
  RequireRoundTrip(groups);
  return 0;
}
