// The commands a page carries out for the frame's command rows: navigation,
// the control's own user interface (save, print, preview, properties, copy,
// select all, zoom, find, source, Internet options) and mailing the page.
#pragma once

namespace platform {

enum class PageCommand {
  kBack,
  kForward,
  kHome,
  kSearch,
  kStop,
  kRefresh,
  kSaveAs,
  kPrint,
  kPrintPreview,
  kProperties,
  kCopy,
  kSelectAll,
  kZoom,
  kFind,
  kViewSource,
  kInternetOptions,
  kMail,
};

}  // namespace platform
