// The compressed files of Firefox's session store ("*.jsonlz4"): the magic
// "mozLz40" and a zero byte, the decompressed size (4 bytes, little endian)
// and one LZ4 block.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace interop {

// Decompressed files larger than this are refused, so a damaged size field
// cannot ask for any amount of memory.
inline constexpr size_t kMaxMozLz4Bytes = 256u << 20;

// The decompressed bytes; none when the magic is missing, the size is over
// the limit or more than the block can hold, or the block does not
// decompress to exactly that size.
std::optional<std::string> DecodeMozLz4(std::string_view bytes);

// The file for `bytes` (what Firefox writes), for tests and tools.
std::string EncodeMozLz4(std::string_view bytes);

}  // namespace interop
