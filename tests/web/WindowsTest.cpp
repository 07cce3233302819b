// New windows and closing: window.open and target=_blank go through
// signal_new_window2 into a control made by CreateRelated, in a new page or
// in place of a blank one; window.close asks for the window to be closed.
#include "tests/web/TestServer.h"
#include "tests/web/WebTest.h"

namespace webtest {
namespace {

// The pages open their windows as they load, without a click: the setting
// that lets every site do so is on here (popup blocking has tests of its own).
class WindowsTest : public ::testing::Test {
 protected:
  void SetUp() override { AllowScriptWindows(); }
  test::ScopedStore store_;
  TestServer server_;
};

TEST_F(WindowsTest, NewWindowsOpenInARelatedControl) {
  struct Case {
    const char* name;
    bool by_link;             // a click on <a target=_blank> instead of window.open
    bool reuse_blank;         // into an existing blank page instead of a new one
    const char* popup_title;  // what the popup says of window.opener
  };
  const Case cases[] = {
      {"window.open into a new page", false, false, "popup opener:true"},
      {"window.open into a blank page", false, true, "popup opener:true"},
      {"target=_blank into a new page", true, false, "popup opener:false"},  // implies noopener
      {"target=_blank into a blank page", true, true, "popup opener:false"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Page opener;
    Page blank;
    std::unique_ptr<Page> fresh;
    int asked = 0;
    opener.on_new_window = [&]() -> platform::WebControl* {
      ++asked;
      std::unique_ptr<platform::WebControl> related = opener.control().CreateRelated();
      if (c.reuse_blank) {
        blank.Swap(std::move(related));
        return &blank.control();
      }
      fresh = std::make_unique<Page>(std::move(related));
      return &fresh->control();
    };
    if (c.by_link) {
      ASSERT_TRUE(opener.Load(server_.Url("/blank-link"), "blank-link"));
      test::Pump(100);
      Click(opener.view(), 200, 150);
    } else {
      opener.control().Navigate(server_.Url("/opener"));
      ASSERT_TRUE(opener.WaitTitle("opened:true"));
    }
    ASSERT_TRUE(test::PumpUntil([&] { return asked == 1; }));
    Page& popup = c.reuse_blank ? blank : *fresh;
    ASSERT_TRUE(popup.WaitTitle(c.popup_title)) << popup.title();
    EXPECT_EQ(popup.control().LocationURL(), server_.Url("/popup"));
    EXPECT_EQ(asked, 1);
    // The opener lives on in its own page.
    EXPECT_EQ(Eval(opener.view(), "document.title"), c.by_link ? "blank-link" : "opened:true");
  }
}

// A link clicked with the middle button, or with Ctrl and the left one, is
// handed on for a new tab, also one that would open a window; the page
// stays where it is, and a plain click still follows the link.
TEST_F(WindowsTest, ALinkClickedForANewTabIsHandedOnAndThePageStays) {
  struct Case {
    const char* name;
    const char* page;
    const char* title;
    guint button;
    GdkModifierType state;
    const char* link;
  };
  const Case cases[] = {
      {"middle button", "/title/Here", "Here", 2, GdkModifierType(0), "/title/Linked"},
      {"Ctrl and the left button", "/title/Here", "Here", 1, GDK_CONTROL_MASK, "/title/Linked"},
      {"middle button on target=_blank", "/blank-link", "blank-link", 2, GdkModifierType(0), "/popup"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> asked;
    Page page;
    int windows = 0;
    page.on_new_window = [&]() -> platform::WebControl* {
      ++windows;
      return nullptr;
    };
    page.control().signal_open_link_in_new_tab().connect(
        [&](const std::string& address) { asked.push_back(address); });
    ASSERT_TRUE(page.Load(server_.Url(c.page), c.title));
    test::Pump(100);
    Click(page.view(), 200, 150, c.button, c.state);
    ASSERT_TRUE(test::PumpUntil([&] { return !asked.empty(); }));
    EXPECT_EQ(asked, std::vector<std::string>{server_.Url(c.link)});
    EXPECT_EQ(page.control().LocationURL(), server_.Url(c.page));
    EXPECT_EQ(windows, 0);
  }
  std::vector<std::string> asked;
  Page page;
  page.control().signal_open_link_in_new_tab().connect(
      [&](const std::string& address) { asked.push_back(address); });
  ASSERT_TRUE(page.Load(server_.Url("/title/Here"), "Here"));
  test::Pump(100);
  Click(page.view(), 200, 150);
  ASSERT_TRUE(page.WaitTitle("Linked"));
  EXPECT_TRUE(asked.empty());
}

// A link's page menu offers a new tab in place of a new window; choosing
// it hands the link on as the middle button does.
TEST_F(WindowsTest, ALinksPageMenuOpensItInANewTab) {
  Page page;
  std::vector<std::string> asked;
  page.control().signal_open_link_in_new_tab().connect(
      [&](const std::string& address) { asked.push_back(address); });
  ASSERT_TRUE(page.Load(server_.Url("/title/Here"), "Here"));
  test::Pump(100);
  struct Shown {
    bool seen = false;
    bool new_window = false;
    GAction* new_tab = nullptr;
  } shown;
  // Runs after the control's own handler and keeps the menu from popping up.
  auto inspect = +[](WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*,
                     gpointer data) -> gboolean {
    auto* s = static_cast<Shown*>(data);
    s->seen = true;
    for (GList* l = webkit_context_menu_get_items(menu); l; l = l->next) {
      auto* item = WEBKIT_CONTEXT_MENU_ITEM(l->data);
      if (webkit_context_menu_item_get_stock_action(item) ==
          WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW) {
        s->new_window = true;
      }
      GAction* action = webkit_context_menu_item_get_gaction(item);
      if (action && std::string(g_action_get_name(action)) == "open-link-in-new-tab") {
        s->new_tab = G_ACTION(g_object_ref(action));
      }
    }
    return TRUE;
  };
  gulong handler = g_signal_connect_after(page.view(), "context-menu", G_CALLBACK(inspect), &shown);
  Click(page.view(), 200, 150, 3);
  ASSERT_TRUE(test::PumpUntil([&] { return shown.seen; }));
  g_signal_handler_disconnect(page.view(), handler);
  EXPECT_FALSE(shown.new_window);
  ASSERT_NE(shown.new_tab, nullptr);
  g_action_activate(shown.new_tab, nullptr);
  g_object_unref(shown.new_tab);
  EXPECT_EQ(asked, std::vector<std::string>{server_.Url("/title/Linked")});
  EXPECT_EQ(page.control().LocationURL(), server_.Url("/title/Here"));
}

TEST_F(WindowsTest, RefusingTheNewWindowLeavesTheOpenerAlone) {
  Page opener;
  int asked = 0;
  opener.on_new_window = [&]() -> platform::WebControl* {
    ++asked;
    return nullptr;
  };
  opener.control().Navigate(server_.Url("/opener"));
  ASSERT_TRUE(opener.WaitTitle("opened:false"));
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(server_.Hits("/popup"), 0);
}

TEST_F(WindowsTest, ACloseRequestComesFromWindowsScriptsMayClose) {
  // A window a script opened, and a page with one history entry.
  {
    Page opener;
    std::unique_ptr<Page> popup;
    opener.on_new_window = [&]() -> platform::WebControl* {
      popup = std::make_unique<Page>(opener.control().CreateRelated());
      return &popup->control();
    };
    opener.control().Navigate(server_.Url("/opener-close"));
    ASSERT_TRUE(test::PumpUntil([&] { return popup && popup->events.close_requests == 1; }));
    EXPECT_EQ(opener.events.close_requests, 0);
  }
  {
    Page page;
    page.control().Navigate(server_.Url("/close"));
    ASSERT_TRUE(test::PumpUntil([&] { return page.events.close_requests == 1; }));
  }
  // A page with history of its own is not closed by its script.
  Page page;
  ASSERT_TRUE(page.Load(server_.Url("/title/Earlier"), "Earlier"));
  ASSERT_TRUE(page.Load(server_.Url("/close"), "close"));
  ASSERT_TRUE(test::PumpUntil([&] { return !page.control().Busy(); }));
  test::Pump(500);
  EXPECT_EQ(page.events.close_requests, 0);
}

}  // namespace
}  // namespace webtest
