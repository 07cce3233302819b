// A reader for GVariant database files (GNOME's "gvdb" format, in which
// GNOME Web keeps its bookmarks): a header, then hash tables whose items
// name sub-tables or hold GVariant values. Only what reading every value of
// a table needs: no lookups by hash. Every offset is checked against the
// bytes, so a damaged file gives fewer items, never a read outside it.
#pragma once

#include <glib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace interop {

class GvdbTable {
 public:
  // The root table of a file; none when the header is not a gvdb header of
  // this machine's byte order. The bytes must outlive the table.
  static std::optional<GvdbTable> Open(std::string_view bytes);

  // The sub-table of this table named `name`, if any.
  std::optional<GvdbTable> Table(std::string_view name) const;

  struct Value {
    std::string name;
    GVariant* value;  // a new reference
  };
  // Every value of the table with its full name, in the file's order; the
  // caller unrefs each value.
  std::vector<Value> Values() const;

 private:
  struct Item {
    uint32_t parent;
    uint32_t key_start;
    uint16_t key_size;
    char type;
    uint32_t value_start;
    uint32_t value_end;
  };

  GvdbTable(std::string_view bytes, uint32_t start, uint32_t end);
  Item ItemAt(uint32_t index) const;
  std::optional<std::string> FullName(uint32_t index) const;
  std::optional<std::string_view> Slice(uint32_t start, uint32_t end, uint32_t alignment) const;

  std::string_view bytes_;
  uint32_t items_offset_ = 0;
  uint32_t item_count_ = 0;
};

}  // namespace interop
