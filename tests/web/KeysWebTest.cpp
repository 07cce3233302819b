// The key router over a real page: the editing keys and Esc go to the page
// first and run their command only when the page leaves them unused (the
// engine hands such a key back); the browser's own keys never reach it.
#include "chrome/KeyRouter.h"
#include "res/Menus.h"
#include "res/resource.h"
#include "tests/web/TestServer.h"
#include "tests/web/WebTest.h"

namespace webtest {
namespace {

class KeysWebTest : public ::testing::Test {
 protected:
  void SetUp() override {
    router_ = std::make_unique<CKeyRouter>(page_.window(), res::MainAccelerators(), [this](int id) {
      ran_.push_back(id);
      return true;
    });
  }
  void FocusPage() {
    gtk_widget_grab_focus(GTK_WIDGET(page_.view()));
    test::PumpUntil([&] { return gtk_widget_has_focus(GTK_WIDGET(page_.view())); });
  }
  // A round trip to the page's process, so every answer it sent about
  // earlier keys has arrived.
  void Settle() { Eval(page_.view(), "1"); }

  TestServer server_;
  Page page_;
  std::vector<int> ran_;
  std::unique_ptr<CKeyRouter> router_;
};

TEST_F(KeysWebTest, APageGetsEscFirstAndTheCommandRunsOnceWhenThePageLeavesIt) {
  ASSERT_TRUE(page_.Load(server_.Url("/title/Plain"), "Plain"));
  FocusPage();
  test::SendKey(page_.window(), GDK_KEY_Escape);
  ASSERT_TRUE(test::PumpUntil([&] { return !ran_.empty(); }, kWait));
  Settle();
  EXPECT_EQ(ran_, std::vector<int>{res::ID_VIEW_STOP});

  // A page that takes Esc keeps it.
  ran_.clear();
  ASSERT_TRUE(page_.Load(server_.Url("/keeps-esc"), "Keeps"));
  FocusPage();
  test::SendKey(page_.window(), GDK_KEY_Escape);
  ASSERT_TRUE(page_.WaitTitle("Kept"));
  Settle();
  EXPECT_TRUE(ran_.empty());

  // A browser key is the browser's at once, whatever the page would do.
  test::SendKey(page_.window(), GDK_KEY_F5);
  EXPECT_EQ(ran_, std::vector<int>{res::ID_VIEW_REFRESH});
  EXPECT_EQ(page_.title(), "Kept");
}

}  // namespace
}  // namespace webtest
