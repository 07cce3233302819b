// The pages the tab benchmark opens: an in-process SoupServer on 127.0.0.1
// (a random port) on the main loop, serving a small page of its own at
// /tab/<n> for every n.
#pragma once

#include <libsoup/soup.h>

#include <string>

namespace tabbench {

class PageServer {
 public:
  PageServer();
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
  std::string base_;
  int requests_ = 0;
};

}  // namespace tabbench
