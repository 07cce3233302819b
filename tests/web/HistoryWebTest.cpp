// Visits as the real engine reports them through the tab strip: the top
// document with its title, not its frames, not the control's error page.
#include "history/HistoryStore.h"
#include "platform/webcontrol/WebKitControl.h"
#include "tabs/BrowserTabCtrl.h"
#include "tests/web/TestServer.h"
#include "tests/web/WebTest.h"

namespace webtest {
namespace {

// A port of the loopback that nothing listens on: one the system just gave
// out and took back.
int ClosedPort() {
  GSocket* socket =
      g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, nullptr);
  GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
  GSocketAddress* any = g_inet_socket_address_new(loopback, 0);
  g_socket_bind(socket, any, FALSE, nullptr);
  GSocketAddress* bound = g_socket_get_local_address(socket, nullptr);
  const int port = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound));
  g_object_unref(bound);
  g_object_unref(any);
  g_object_unref(loopback);
  g_socket_close(socket, nullptr);
  g_object_unref(socket);
  return port;
}

class HistoryWebTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = platform::SetWebControlFactory(platform::MakeWebKitControl);
    CBrowserTabCtrl::SetCommandLineAddress("");
    window_.set_default_size(900, 600);
    window_.add(strip_);
    window_.show_all();
    strip_.signal_page_visited().connect(
        [this](const std::string& address, const std::string& title) {
          store_->AddVisit(address, title, ++clock_);
        });
    strip_.signal_page_titled().connect(
        [this](const std::string& address, const std::string& title) {
          store_->SetTitle(address, title);
        });
    strip_.ResetTabs();
  }
  void TearDown() override { platform::SetWebControlFactory(previous_); }
  int64_t Visits(const std::string& address) {
    auto page = store_->Find(address);
    return page ? page->visit_count : 0;
  }

  test::ScopedStore settings_;
  std::unique_ptr<history::HistoryStore> store_ = history::HistoryStore::Open(":memory:");
  int64_t clock_ = 1'700'000'000;
  TestServer server_;
  platform::WebControlFactory previous_;
  Gtk::Window window_;
  CBrowserTabCtrl strip_;
};

TEST_F(HistoryWebTest, TheTopDocumentIsAVisitWithItsTitleAndItsFramesAreNot) {
  strip_.NavigateCurrentTab(server_.Url("/frames"));
  ASSERT_TRUE(
      test::PumpUntil([&] { return store_->TitleOf(server_.Url("/frames")) == "Frames"; }, kWait));
  // Both frames have completed by the time the page has.
  ASSERT_TRUE(test::PumpUntil(
      [&] { return server_.Hits("/frame/two") > 0 && !strip_.current_page()->IsBusy(); }, kWait));
  EXPECT_EQ(Visits(server_.Url("/frames")), 1);
  EXPECT_EQ(Visits(server_.Url("/frame/one")), 0);
  EXPECT_EQ(Visits(server_.Url("/frame/two")), 0);

  strip_.NavigateCurrentTab(server_.Url("/title/Hello"));
  ASSERT_TRUE(test::PumpUntil(
      [&] { return store_->TitleOf(server_.Url("/title/Hello")) == "Hello"; }, kWait));
  EXPECT_EQ(store_->PageCount(), 2);
}

TEST_F(HistoryWebTest, AnAddressThatFailsToLoadIsNoVisit) {
  const std::string refused = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/nothing";
  strip_.NavigateCurrentTab(refused);
  platform::WebControl* control = strip_.current_page()->browser().control();
  // The error page has loaded once the control shows it and is idle.
  ASSERT_TRUE(test::PumpUntil([&] { return control->ShowsOwnPage() && !control->Busy(); }, kWait));
  test::Pump(50);
  EXPECT_EQ(Visits(refused), 0);
  EXPECT_EQ(store_->PageCount(), 0);
  // The next page that loads is one.
  strip_.NavigateCurrentTab(server_.Url("/title/After"));
  ASSERT_TRUE(test::PumpUntil([&] { return Visits(server_.Url("/title/After")) == 1; }, kWait));
  EXPECT_EQ(store_->PageCount(), 1);
}

}  // namespace
}  // namespace webtest
