/*
 * Reads a GVDB file held in memory: Open checks the header, the constructor locates a table's item
 * array, and Table and Values scan that array by index. Nested tables are further GvdbTable
 * objects over the same bytes. Offsets come from the file, so they pass through Slice before the
 * data they point to is read. ItemAt checks nothing and relies on an index below item_count_.
 */
#include "interop/GvdbTable.h"

#include <cstring>

namespace interop {
namespace {

constexpr uint32_t kSignature0 = 1918981703;  // "GVar"
constexpr uint32_t kSignature1 = 1953390953;  // "iant"
constexpr uint32_t kHeaderBytes = 24;
constexpr uint32_t kItemBytes = 24;
constexpr uint32_t kNoParent = 0xffffffffu;
// Names deeper than this are taken as a damaged (or looping) parent chain.
constexpr int kMaxNameDepth = 64;

// Reads little-endian whatever the host's byte order, and at any alignment. The caller must know
// that four bytes are there.
uint32_t U32(std::string_view bytes, size_t at) {
  unsigned char b[4];
  std::memcpy(b, bytes.data() + at, 4);
  return uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
}

uint16_t U16(std::string_view bytes, size_t at) {
  unsigned char b[2];
  std::memcpy(b, bytes.data() + at, 2);
  return static_cast<uint16_t>(b[0] | b[1] << 8);
}

}  // namespace

std::optional<GvdbTable> GvdbTable::Open(std::string_view bytes) {
  if (bytes.size() < kHeaderBytes || bytes.size() > UINT32_MAX) return std::nullopt;
  if (U32(bytes, 0) != kSignature0 || U32(bytes, 4) != kSignature1 || U32(bytes, 8) != 0) {
    return std::nullopt;
  }
  return GvdbTable(bytes, U32(bytes, 16), U32(bytes, 20));
}

GvdbTable::GvdbTable(std::string_view bytes, uint32_t start, uint32_t end) : bytes_(bytes) {
  std::optional<std::string_view> table = Slice(start, end, 4);
  if (!table || table->size() < 8) return;
  // Only the low 27 bits hold the number of bloom words.
  uint64_t bloom_words = U32(bytes_, start) & ((1u << 27) - 1);
  uint64_t buckets = U32(bytes_, start + 4);
  // 64-bit arithmetic, since the two counts times 4 can exceed 32 bits. With 0 bloom words and 2
  // buckets the lists take 16 bytes, so a 64-byte table holds (64 - 16) / 24 = 2 items.
  uint64_t lists = 8 + 4 * (bloom_words + buckets);
  if (lists > table->size() || (table->size() - lists) % kItemBytes != 0) return;
  items_offset_ = static_cast<uint32_t>(start + lists);
  item_count_ = static_cast<uint32_t>((table->size() - lists) / kItemBytes);
}

GvdbTable::Item GvdbTable::ItemAt(uint32_t index) const {
  const size_t at = items_offset_ + size_t{index} * kItemBytes;
  return {U32(bytes_, at + 4), U32(bytes_, at + 8),  U16(bytes_, at + 12),
          bytes_[at + 14],     U32(bytes_, at + 16), U32(bytes_, at + 20)};
}

std::optional<std::string_view> GvdbTable::Slice(uint32_t start, uint32_t end,
                                                 uint32_t alignment) const {
  if (start > end || end > bytes_.size() || start % alignment != 0) return std::nullopt;
  return bytes_.substr(start, end - start);
}

std::optional<std::string> GvdbTable::FullName(uint32_t index) const {
  std::string name;
  for (int depth = 0; depth < kMaxNameDepth; ++depth) {
    const Item item = ItemAt(index);
    std::optional<std::string_view> key =
        Slice(item.key_start, item.key_start + uint32_t{item.key_size}, 1);
    if (!key) return std::nullopt;
    // An item stores only its own part of the name, so each parent's part goes in front.
    name.insert(0, *key);
    if (item.parent == kNoParent) return name;
    if (item.parent >= item_count_) return std::nullopt;
    index = item.parent;
  }
  return std::nullopt;
}

std::optional<GvdbTable> GvdbTable::Table(std::string_view name) const {
  for (uint32_t i = 0; i < item_count_; ++i) {
    const Item item = ItemAt(i);
    if (item.type == 'H' && FullName(i) == name)
      return GvdbTable(bytes_, item.value_start, item.value_end);
  }
  return std::nullopt;
}

std::vector<GvdbTable::Value> GvdbTable::Values() const {
  std::vector<Value> values;
  for (uint32_t i = 0; i < item_count_; ++i) {
    const Item item = ItemAt(i);
    if (item.type != 'v') continue;
    std::optional<std::string> name = FullName(i);
    // Values must start at a multiple of 8, unlike keys, which may start anywhere.
    std::optional<std::string_view> data = Slice(item.value_start, item.value_end, 8);
    if (!name || !data) continue;
    // A copy, so the data is aligned as GVariant wants whatever the caller's
    // buffer; untrusted, so GVariant checks it.
    GBytes* copy = g_bytes_new(data->data(), data->size());
    GVariant* boxed =
        g_variant_ref_sink(g_variant_new_from_bytes(G_VARIANT_TYPE_VARIANT, copy, FALSE));
    g_bytes_unref(copy);
    // g_variant_get_variant returns a reference of its own, so the value outlives the box released
    // next.
    values.push_back({std::move(*name), g_variant_get_variant(boxed)});
    g_variant_unref(boxed);
  }
  return values;
}

}  // namespace interop
