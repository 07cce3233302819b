// Text put into an HTML page the program writes itself (its error pages, the
// bookmark files it exports).
#pragma once

#include <string>
#include <string_view>

namespace platform {

// `text` made safe for HTML content and for attribute values in either kind
// of quotes: "&", "<", ">", '"' and "'" become character references, every
// other byte stays as it is.
std::string EscapeHtml(std::string_view text);

}  // namespace platform
