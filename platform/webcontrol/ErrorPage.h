// The pages the control shows in place of a document it could not show: a
// certificate warning, a page whose web process ended, and a failed load.
// Each is a complete HTML document; links the user follows to act on it use
// the control's action address (see WebKitControl), carrying a one-time
// token so that no other page can trigger the action.
#pragma once

#include <glib.h>

#include <string>
#include <vector>

namespace platform {

class ErrorPage {
 public:
  // Why a web process ended.
  enum class ProcessEnd { kCrashed, kMemoryLimit, kStopped };

  // One sentence for each problem set in a GTlsCertificateFlags value; a
  // general sentence when none is set.
  static std::vector<std::string> CertificateProblems(unsigned flags);

  // The warning for `uri`, whose certificate failed with `flags`, with a
  // link to `continue_link` that accepts the certificate for this host.
  static std::string CertificateWarning(const std::string& uri, unsigned flags,
                                        const std::string& continue_link);
  // The page shown when the web process of `uri` ended, with a link to
  // `reload_link` that loads it again. `others` is how many other tabs the
  // process took with it; when there are any, it says so and offers a link
  // to `reload_all_link` that loads them all again, this one too.
  static std::string ProcessEnded(const std::string& uri, ProcessEnd why,
                                  const std::string& reload_link, int others,
                                  const std::string& reload_all_link);
  // Why a load failed, in the program's words, for the engine's or the
  // network library's error `code` of `domain`; a general sentence for a
  // code it does not know.
  static std::string LoadFailureText(GQuark domain, int code);
  // The page shown when `uri` failed to load: `why` (LoadFailureText) and,
  // below it, the library's own `detail` line.
  static std::string LoadFailed(const std::string& uri, const std::string& why,
                                const std::string& detail, const std::string& reload_link);

  // The title each page carries.
  static std::string CertificateWarningTitle();
  static std::string ProcessEndedTitle(ProcessEnd why);
  static std::string LoadFailedTitle();
};

}  // namespace platform
