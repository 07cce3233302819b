// The pages the tab benchmark opens: an in-process SoupServer on 127.0.0.1
// (a random port) on the main loop, serving a small page of its own at
// /tab/<n> for every n. With more than one site it also listens on further
// loopback addresses (127.1.0.1, 127.1.0.2, ...), each a site of its own to
// the engine, and page n is served from site n modulo the sites.
#pragma once

#include <libsoup/soup.h>

#include <string>
#include <vector>

namespace tabbench {

class PageServer {
 public:
  explicit PageServer(int sites = 1);
  ~PageServer();
  PageServer(const PageServer&) = delete;
  PageServer& operator=(const PageServer&) = delete;

  // The address of page `n`.
  std::string Url(int n) const;
  int requests() const { return requests_; }

 private:
  static void Handle(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*,
                     gpointer self);

  SoupServer* server_ = nullptr;
  std::vector<std::string> bases_;  // one per site
  int requests_ = 0;
};

}  // namespace tabbench
