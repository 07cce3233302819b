// Checks whether the addresses of a group still lead to their pages: a HEAD
// request for each (GET when the server refuses HEAD with 405 or 501),
// redirects followed one by one, several addresses at a time, every step on
// the main loop, so the window never waits.
//
// What each address is found to be:
// - ok: the server answered with its page (2xx), or answered for the page
//   without giving it (401, 403, 429 and the other 4xx but 404 and 410; a
//   login or a refusal of robots is no dead link). Temporary redirects
//   (302, 303, 307) keep an address ok: the address stays the one to keep.
// - moved: the first redirects are permanent (301, 308) and the page at the
//   end answers; the new address is where the permanent redirects lead.
// - gone: 404 or 410, at the address or after its redirects.
// - unreachable: no answer in time, no such host, connection refused, a
//   failed secure connection, a server error (5xx), too many redirects.
// - not checked: not a web address (http or https), or cancelled first.
#pragma once

#include <gio/gio.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

typedef struct _SoupSession SoupSession;

namespace interop {

enum class LinkState { kNotChecked, kOk, kMoved, kGone, kUnreachable };

struct LinkResult {
  LinkState state = LinkState::kNotChecked;
  std::string moved_to;  // the new address, when moved
  unsigned status = 0;   // the last HTTP status that came, 0 when none did
  std::string detail;    // why it is unreachable or not checked, for the user
};

// The word a list shows for a state.
const char* LinkStateText(LinkState state);

class LinkChecker {
 public:
  struct Options {
    unsigned parallel = 6;        // requests at the same time
    unsigned timeout_ms = 10000;  // for each request, from sending to the answer's headers
    unsigned max_redirects = 10;
  };
  // Called once per address as its check ends: its position, its result,
  // how many are done of how many.
  using ProgressHandler =
      std::function<void(size_t index, const LinkResult& result, size_t done, size_t total)>;
  // Called once when every address is done, or when a cancelled check has
  // stopped (true).
  using FinishedHandler = std::function<void(bool cancelled)>;

  LinkChecker();
  explicit LinkChecker(Options options);
  ~LinkChecker();
  LinkChecker(const LinkChecker&) = delete;
  LinkChecker& operator=(const LinkChecker&) = delete;

  void set_progress_handler(ProgressHandler handler) { on_progress_ = std::move(handler); }
  void set_finished_handler(FinishedHandler handler) { on_finished_ = std::move(handler); }

  // Starts checking `addresses` (a check still running is cancelled first,
  // without its finished call). Cancelling `cancellable`, or Cancel(),
  // stops it; the addresses not done stay not checked.
  void Start(std::vector<std::string> addresses, GCancellable* cancellable = nullptr);
  void Cancel();
  bool running() const;
  // The results so far, one per address.
  const std::vector<LinkResult>& results() const;

 private:
  struct Run;
  struct Request;

  void Report(size_t index, size_t done, size_t total);
  void ReportFinished(bool cancelled);

  Options options_;
  SoupSession* session_ = nullptr;
  std::shared_ptr<Run> run_;
  ProgressHandler on_progress_;
  FinishedHandler on_finished_;
};

}  // namespace interop
