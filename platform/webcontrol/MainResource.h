// The main resource of a view as the server sent it: its bytes, MIME type
// and character set. Used for the source window, "save as HTML only" and
// the page properties; this is the document as served, not as scripts have
// changed it since.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>

namespace platform {

class MainResource {
 public:
  struct Data {
    bool ok = false;  // false when the view has no main resource or reading failed
    std::string uri;
    std::string bytes;
    std::string mime;
    std::string charset;  // from the Content-Type header, "" when not given
  };

  // Reads `view`'s main resource and calls `done` on the main loop, unless
  // `guard` has expired by then (its owner is gone).
  static void Fetch(WebKitWebView* view, std::weak_ptr<void> guard,
                    std::function<void(const Data&)> done);

  // `bytes` as UTF-8: converted from `charset` when given, else taken as
  // UTF-8 when valid, else as GB18030; anything left invalid is replaced.
  static std::string ToUtf8(const std::string& bytes, const std::string& charset);
};

}  // namespace platform
