// Telling when two addresses are the same page, and finding the items of a
// group whose address repeats. The import preview and the duplicate removal
// use the same rule.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace interop {

// The form two addresses share when they are the same page: the scheme and
// the host in lower case, a host of non-ASCII characters in its ASCII form
// ("xn--..."), without the fragment ("#..."), without slashes at the end of
// the path, and path and query with the escapes of non-ASCII and unreserved
// characters undone (other escapes in upper case), since browsers escape
// them when they import a bookmark. The rest (user, port, the other
// characters) is kept as it is, and an address without a scheme and host
// keeps everything but its fragment, trailing slashes and such escapes. For
// comparing only, never for opening.
std::string NormalizeAddress(std::string_view address);

// The positions of the addresses that repeat an earlier one after
// normalising, in order: removing them keeps the first of each.
std::vector<size_t> FindDuplicates(const std::vector<std::string>& addresses);

}  // namespace interop
