// The web tests' server: an in-process SoupServer on 127.0.0.1 (a random
// port, HTTP or HTTPS) with the small pages the tests load. It runs on the
// main loop, so the tests pump the loop while they wait.
#pragma once

#include <gio/gio.h>
#include <libsoup/soup.h>

#include <map>
#include <string>
#include <vector>

namespace webtest {

// The exact bytes /source serves.
extern const char kSourcePage[];
// The bytes /download/data.bin and /unsupported serve.
std::string DownloadBytes();

class TestServer {
 public:
  // HTTPS when `certificate` is given.
  explicit TestServer(GTlsCertificate* certificate = nullptr);
  ~TestServer();
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  // The address of `path` ("/title/Hello") on this server.
  std::string Url(const std::string& path) const { return base_ + path; }
  // The address of `path` on this server named "localhost": another site
  // than Url's (127.0.0.1), as far as the engine's processes go.
  std::string OtherSiteUrl(const std::string& path) const { return other_site_ + path; }
  // How many requests for `path` arrived.
  int Hits(const std::string& path) const;
  // How many /slow requests are being held.
  size_t held() const { return held_.size(); }

 private:
  static void Handle(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*,
                     gpointer self);
  static void OnFinished(SoupServerMessage* message, gpointer self);
  void Hold(SoupServerMessage* message);
  void Release(SoupServerMessage* message, const std::string& body);

  SoupServer* server_ = nullptr;
  std::string base_;
  std::string other_site_;
  std::vector<SoupServerMessage*> held_;
  std::vector<guint> timers_;
  std::map<std::string, int> hits_;
};

// A self-signed certificate for 127.0.0.1 made with openssl in `dir`; null,
// with the reason in `why`, when that is not possible.
GTlsCertificate* MakeSelfSignedCertificate(const std::string& dir, std::string* why);

}  // namespace webtest
