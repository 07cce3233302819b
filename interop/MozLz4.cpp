#include "interop/MozLz4.h"

#include <lz4.h>

#include <climits>
#include <cstdint>

namespace interop {
namespace {

constexpr std::string_view kMagic("mozLz40\0", 8);
constexpr size_t kHeaderBytes = kMagic.size() + 4;

}  // namespace

std::optional<std::string> DecodeMozLz4(std::string_view bytes) {
  if (bytes.size() < kHeaderBytes || bytes.substr(0, kMagic.size()) != kMagic) return std::nullopt;
  uint32_t size = 0;
  for (int i = 3; i >= 0; --i)
    size = size << 8 | static_cast<unsigned char>(bytes[kMagic.size() + i]);
  const std::string_view block = bytes.substr(kHeaderBytes);
  // An LZ4 block expands at most 255 times (a match's length grows by 255 a
  // byte), so a larger size is a damaged header: refused before any memory
  // is taken for it.
  if (size > kMaxMozLz4Bytes || block.size() > INT_MAX || size > block.size() * 255 + 64) {
    return std::nullopt;
  }
  std::string out(size, '\0');
  int got = LZ4_decompress_safe(block.data(), out.data(), static_cast<int>(block.size()),
                                static_cast<int>(size));
  if (got < 0 || static_cast<uint32_t>(got) != size) return std::nullopt;
  return out;
}

std::string EncodeMozLz4(std::string_view bytes) {
  const int bound = LZ4_compressBound(static_cast<int>(bytes.size()));
  std::string out(kMagic);
  const uint32_t size = static_cast<uint32_t>(bytes.size());
  for (int i = 0; i < 4; ++i) out += static_cast<char>(size >> (8 * i) & 0xff);
  std::string block(static_cast<size_t>(bound), '\0');
  int written =
      LZ4_compress_default(bytes.data(), block.data(), static_cast<int>(bytes.size()), bound);
  out.append(block.data(), static_cast<size_t>(written > 0 ? written : 0));
  return out;
}

}  // namespace interop
