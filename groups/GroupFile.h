// The group file codec: one tab group as ".tbg" bytes and back. The bytes are
// GBK (the GB18030 form for a character GBK lacks): a 14-byte header label,
// the header name and a zero byte, then per item CR LF, the page label, the
// page name, " == ", the address label and the address; no line break after
// the last item. Pure functions, so the reader can be fuzzed.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "groups/GroupStore.h"

namespace groups {

// The file's bytes for a group: items with an empty page name are left out.
// Text in, UTF-8; bytes out, GBK.
std::string EncodeGroupFile(const std::string& header_name, const std::vector<GroupItem>& items);

struct DecodedGroupFile {
  std::vector<GroupItem> items;  // in file order, UTF-8
  size_t skipped_lines = 0;      // lines after the header that give no item
};
// Reads a file's bytes: the first line (the header) is passed over; every
// further line that holds the page label, "==" and the address label, in
// this order, gives one item: the page name is the text between the page
// label and the first "==", less one blank before "==" (the one the writer
// puts there, so a name written comes back unchanged), the address the text
// after the address label.
// Other lines are counted as skipped, and so are lines with an empty page
// name (it would be the group's unnamed value, which is no item), a zero
// byte, or a script address (IsScriptAddress). CR LF and LF both end a line;
// a line break at the end of the file starts no further line. Undecodable
// bytes become U+FFFD.
DecodedGroupFile DecodeGroupFile(std::string_view bytes);

// The same, for bytes that arrive piece by piece: each piece is decoded as
// it comes, so a large file needs no copy of itself in memory.
class GroupFileDecoder {
 public:
  // The next bytes of the file, cut anywhere.
  void Feed(std::string_view bytes);
  // The items and skipped lines, once every byte was fed.
  DecodedGroupFile Finish();

 private:
  void Line(std::string_view line, bool last);

  std::string carry_;  // the start of a line whose end has not come yet
  bool in_header_ = true;
  DecodedGroupFile file_;
};

// Whether an address runs script or carries a page of its own when opened
// (a "javascript:" or "data:" address, however it is spelt: letters of
// either case, blanks or controls before it, tabs or line breaks inside the
// scheme, all of which browsers ignore). A shared group file has no need of
// them and should not carry them.
bool IsScriptAddress(std::string_view address);

// The group name an imported file gives: its file name (no folder) without
// the last four characters, made safe as a store key name; none when the
// file name has four characters or fewer.
std::optional<std::string> GroupNameFromFileName(const std::string& file_name);

}  // namespace groups
