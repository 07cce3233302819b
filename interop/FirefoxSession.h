// The open tabs of a Firefox profile from its session store
// ("sessionstore-backups/recovery.jsonlz4" while Firefox runs,
// "sessionstore.jsonlz4" after it has closed): mozLz4-compressed JSON with
// the windows, their tabs and each tab's history.
#pragma once

#include <string>
#include <string_view>

#include "interop/BookmarkGroup.h"

namespace interop {

// One group per open window, "<browser> 窗口 N" from 1, holding the page each
// tab shows (the current entry of its history) in tab order. An error when
// the bytes are not a compressed session.
BookmarkRead DecodeFirefoxSession(std::string_view jsonlz4, const std::string& browser);

}  // namespace interop
