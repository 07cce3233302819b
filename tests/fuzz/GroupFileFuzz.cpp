// The group file reader on any bytes, and the writer and reader together.
//
// Any bytes: DecodeGroupFile never fails, gives only items with a page name,
// UTF-8 text without a zero byte or a line break and no script address, and
// no more items and skipped lines than the file has lines after its header;
// fed in two pieces, the bytes read the same.
//
// Round trips: items read from a file, written again and read back, are the
// same items, text unchanged. So are items made from the
// input, as long as no page name holds "==" and no text a line break or a
// zero byte (the format has no way to carry them); their text is compared
// after its own trip through the charset (UTF-8 to GBK and back), which
// changes what has no form in it (invalid UTF-8, a few private-use
// characters). Items with a script address are written but not read back:
// each counts as a skipped line.
#include <fuzzer/FuzzedDataProvider.h>
#include <glib.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "groups/GroupFile.h"
#include "platform/Gbk.h"

namespace {

using groups::GroupItem;

void Require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "groupfile_fuzz: %s\n", what);
    std::abort();
  }
}

bool CleanText(const std::string& s) {
  return s.find('\0') == std::string::npos && s.find('\n') == std::string::npos &&
         g_utf8_validate(s.data(), static_cast<gssize>(s.size()), nullptr);
}

std::string ThroughCharset(const std::string& utf8) {
  return platform::GbkToUtf8(platform::Utf8ToGbk(utf8));
}

// Checks that writing `items` and reading them back gives each named item
// with its page name and address, in order; `exact` when the text must come
// back unchanged, not only as the charset changes it.
void RequireRoundTrip(const std::string& header, const std::vector<GroupItem>& items, bool exact) {
  auto expect = [exact](const std::string& text) { return exact ? text : ThroughCharset(text); };
  const groups::DecodedGroupFile back =
      groups::DecodeGroupFile(groups::EncodeGroupFile(header, items));
  size_t n = 0, scripts = 0;
  for (const GroupItem& item : items) {
    if (item.name.empty()) continue;
    if (groups::IsScriptAddress(expect(item.address))) {
      ++scripts;
      continue;
    }
    Require(n < back.items.size(), "a written item is missing");
    Require(back.items[n].name == expect(item.name), "a page name changed");
    Require(back.items[n].address == expect(item.address), "an address changed");
    ++n;
  }
  Require(n == back.items.size(), "more items read than written");
  Require(back.skipped_lines == scripts, "a written file has a line that is no item");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  // The bytes as a file.
  const groups::DecodedGroupFile file = groups::DecodeGroupFile(bytes);
  size_t line_breaks = 0;
  for (char c : bytes) line_breaks += c == '\n';
  Require(file.items.size() + file.skipped_lines <= line_breaks, "more lines than the file has");
  for (const GroupItem& item : file.items) {
    Require(!item.name.empty(), "an item without a page name");
    Require(CleanText(item.name) && CleanText(item.address),
            "a zero byte, line break or bad UTF-8");
    Require(!groups::IsScriptAddress(item.address), "a script address read");
  }
  groups::GroupFileDecoder pieces;
  pieces.Feed(bytes.substr(0, size / 3));
  pieces.Feed(bytes.substr(size / 3));
  const groups::DecodedGroupFile fed = pieces.Finish();
  Require(fed.items == file.items && fed.skipped_lines == file.skipped_lines,
          "bytes fed in two pieces read otherwise");
  RequireRoundTrip("fuzz.tbg", file.items, true);

  // The bytes as a header name and items.
  FuzzedDataProvider input(data, size);
  const std::string header = input.ConsumeRandomLengthString(64);
  std::vector<GroupItem> items;
  bool representable = true;
  while (input.remaining_bytes() > 0 && items.size() < 64) {
    GroupItem item;
    item.name = input.ConsumeRandomLengthString(256);
    item.address = input.ConsumeRandomLengthString(1024);
    for (const std::string* text : {&item.name, &item.address}) {
      if (text->find('\0') != std::string::npos || text->find('\n') != std::string::npos) {
        representable = false;
      }
    }
    if (item.name.find("==") != std::string::npos) representable = false;
    items.push_back(std::move(item));
  }
  if (representable) {
    RequireRoundTrip(header, items, false);
  } else {
    (void)groups::DecodeGroupFile(groups::EncodeGroupFile(header, items));
  }
  return 0;
}
