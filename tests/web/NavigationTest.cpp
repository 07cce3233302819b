// Navigation members and the events a page follows: title, address, frames,
// stop, progress, status text, history, home and search pages.
#include <algorithm>
#include <set>

#include "platform/Registry.h"
#include "platform/webcontrol/ErrorPage.h"
#include "platform/webcontrol/WebControlSettings.h"
#include "tests/web/TestServer.h"
#include "tests/web/WebTest.h"

namespace webtest {
namespace {

using platform::WebControlSettings;

// Drives a page control against a local test server and compares the events it records (titles,
// statuses, progress, started and completed addresses) with what the control then reports. A test
// navigates, pumps until the awaited event or title is there, and then checks. Where something
// must not happen, it goes on pumping for a fixed time so that a late event would show. Events add
// up over the life of a page, so tests that look at a single step clear them first. Count tells
// how often an entry occurs where others may stand beside it.
int Count(const std::vector<std::string>& list, const std::string& item) {
  return static_cast<int>(std::count(list.begin(), list.end(), item));
}

class NavigationTest : public ::testing::Test {
 protected:
  // Built in this order and destroyed in reverse; a Page is local to its test and goes before
  // both, so it does not outlive its server.
  test::ScopedStore store_;
  TestServer server_;
};

TEST_F(NavigationTest, TitleAddressAndCompletionOfALoad) {
  Page page;
  EXPECT_EQ(page.control().LocationURL(), "");
  EXPECT_FALSE(page.control().HasDocument());
  EXPECT_FALSE(page.control().Busy());

  std::string url = server_.Url("/title/Hello");
  ASSERT_TRUE(page.Load(url, "Hello"));
  // The title can arrive before the document is complete, so completion is awaited by itself.
  ASSERT_TRUE(test::PumpUntil([&] { return !page.events.document_complete.empty(); }));
  EXPECT_EQ(page.control().LocationURL(), url);
  EXPECT_TRUE(page.control().HasDocument());
  // Other titles may be reported on the way, so only this one is counted, while the two lists
  // below must hold nothing but the one address.
  EXPECT_EQ(Count(page.events.titles, "Hello"), 1);
  EXPECT_EQ(page.events.document_complete, std::vector<std::string>{url});
  EXPECT_EQ(page.events.before_navigate, std::vector<std::string>{url});
  EXPECT_EQ(Count(page.events.statuses, "正在打开网页 " + url + "..."), 1);
  EXPECT_EQ(page.events.statuses.back(), "完成");
}

TEST_F(NavigationTest, EveryFrameNavigatesAndCompletesOnce) {
  Page page;
  const std::vector<std::string> frames = {server_.Url("/frames"), server_.Url("/frame/one"),
                                           server_.Url("/frame/two"), server_.Url("/frame/three")};
  page.control().Navigate(frames[0]);
  ASSERT_TRUE(test::PumpUntil([&] { return page.events.document_complete.size() >= 4; }))
      << testing::PrintToString(page.events.document_complete);
  test::Pump(300);  // nothing more may follow
  // The totals alone would accept one address twice and another not at all, so each address is
  // counted too.
  for (const std::string& url : frames) {
    EXPECT_EQ(Count(page.events.before_navigate, url), 1) << url;
    EXPECT_EQ(Count(page.events.document_complete, url), 1) << url;
  }
  EXPECT_EQ(page.events.before_navigate.size(), 4u);
  EXPECT_EQ(page.events.document_complete.size(), 4u);

  // A fragment is one navigation of the top document.
  page.events.Clear();
  // Only the fragment differs from the page shown, yet it has to be reported with its full
  // address, once.
  page.control().Navigate(frames[0] + "#part");
  ASSERT_TRUE(test::PumpUntil([&] { return !page.events.before_navigate.empty(); }));
  test::Pump(200);
  EXPECT_EQ(page.events.before_navigate, std::vector<std::string>{frames[0] + "#part"});
}

TEST_F(NavigationTest, AScriptAddressRunsInThePageShownAndLoadsNothing) {
  Page page;
  std::string url = server_.Url("/title/Before");
  ASSERT_TRUE(page.Load(url, "Before"));
  ASSERT_TRUE(page.WaitIdle());
  page.events.Clear();
  // The script must be percent-decoded before it runs: %20 becomes the space in "Ran it".
  page.control().Navigate("javascript:document.title='Ran%20it'");
  ASSERT_TRUE(test::PumpUntil([&] { return page.title() == "Ran it"; })) << page.title();
  test::Pump(200);
  // Nothing was loaded: the page keeps its address and is not busy.
  EXPECT_FALSE(page.control().Busy());
  EXPECT_EQ(page.control().LocationURL(), url);
  EXPECT_TRUE(page.events.before_navigate.empty());
}

TEST_F(NavigationTest, StopEndsTheLoadAndKeepsTheAddress) {
  Page page;
  std::string url = server_.Url("/slow");
  page.control().Navigate(url);
  // Waits until the server has the request and keeps it unanswered, so that Stop meets a load that
  // is really under way.
  ASSERT_TRUE(test::PumpUntil([&] { return server_.held() == 1; }));
  EXPECT_TRUE(page.control().Busy());
  page.control().Stop();
  ASSERT_TRUE(page.WaitIdle());
  test::Pump(200);
  EXPECT_FALSE(page.control().Busy());
  EXPECT_EQ(page.control().LocationURL(), url);
  // A stop is no failure to show, and no completed document.
  EXPECT_EQ(page.title(), "");
  EXPECT_TRUE(page.events.document_complete.empty());
}

TEST_F(NavigationTest, ProgressRisesToTheMaximumThenResets) {
  Page page;
  page.control().Navigate(server_.Url("/delayed"));
  ASSERT_TRUE(test::PumpUntil([&] { return !page.events.document_complete.empty(); }));
  const auto& progress = page.events.progress;
  ASSERT_GE(progress.size(), 3u);
  // Order is checked only up to the first full step, because the reset to 0 after it would count
  // as going back. For example 0, 3000, 10000, 0 passes: 3000 lies between, and the last entry is
  // the reset.
  auto full = std::find(progress.begin(), progress.end(), std::make_pair(10000L, 10000L));
  ASSERT_NE(full, progress.end()) << "never reached the maximum";
  long last = 0;
  bool between = false;
  for (auto it = progress.begin(); it != full; ++it) {
    EXPECT_EQ(it->second, 10000);
    EXPECT_GE(it->first, last) << "progress went back";
    last = it->first;
    between = between || (it->first > 0 && it->first < 10000);
  }
  EXPECT_TRUE(between) << "no step between empty and full";
  // No pumping follows the wait above, so the reset has to be reported by the time that wait ends.
  EXPECT_EQ(progress.back(), std::make_pair(0L, 10000L));
}

TEST_F(NavigationTest, StatusTextShowsTheLinkUnderThePointer) {
  Page page;
  ASSERT_TRUE(page.Load(server_.Url("/title/Hover"), "Hover"));
  test::Pump(100);
  // Drops the texts of the load, so the first status that follows comes from the pointer.
  page.events.Clear();
  PointAt(page.view(), 200, 150);
  ASSERT_TRUE(test::PumpUntil([&] { return !page.events.statuses.empty(); }));
  EXPECT_EQ(page.events.statuses.back(), server_.Url("/title/Linked"));
  // Moves off the link, which must clear the text; a second entry is awaited because the first is
  // still the link.
  PointAt(page.view(), 200, 500);
  ASSERT_TRUE(test::PumpUntil([&] { return page.events.statuses.size() >= 2; }));
  EXPECT_EQ(page.events.statuses.back(), "");
}

TEST_F(NavigationTest, BackAndForwardWalkTheHistoryAndAreHarmlessWithout) {
  Page page;
  // Nothing has been loaded, so there is no history and both calls must leave the control empty
  // and idle.
  page.control().GoBack();
  page.control().GoForward();
  test::Pump(100);
  EXPECT_EQ(page.control().LocationURL(), "");
  EXPECT_FALSE(page.control().Busy());

  ASSERT_TRUE(page.Load(server_.Url("/title/First"), "First"));
  ASSERT_TRUE(page.Load(server_.Url("/title/Second"), "Second"));
  page.control().GoBack();
  ASSERT_TRUE(page.WaitTitle("First"));
  EXPECT_EQ(page.control().LocationURL(), server_.Url("/title/First"));
  page.control().GoForward();
  ASSERT_TRUE(page.WaitTitle("Second"));
  page.control().GoForward();  // at the end: nothing
  test::Pump(100);
  EXPECT_EQ(page.control().LocationURL(), server_.Url("/title/Second"));
}

TEST_F(NavigationTest, HomeAndSearchComeFromTheStore) {
  {
    // Nothing stored: the blank start page.
    Page page;
    page.control().GoHome();
    ASSERT_TRUE(test::PumpUntil([&] { return page.control().LocationURL() == "about:blank"; }));
  }
  ASSERT_TRUE(
      WebControlSettings::Save(server_.Url("/title/Home"), server_.Url("/title/Search"), true));
  // Reads the value back from the store itself, so the key and the value name that Save writes to
  // are checked and not only a round trip through the class.
  platform::Key key;
  ASSERT_EQ(platform::Store().OpenKey(platform::Hive::CurrentUser,
                                      "SOFTWARE\\VEXTRAMO\\WEB CONTROL", &key),
            platform::reg::kSuccess);
  std::string stored;
  ASSERT_EQ(platform::Store().QueryValue(key, "Start Page", &stored), platform::reg::kSuccess);
  EXPECT_EQ(stored, server_.Url("/title/Home"));

  Page page;
  page.control().GoHome();
  ASSERT_TRUE(page.WaitTitle("Home"));
  page.control().GoSearch();
  ASSERT_TRUE(page.WaitTitle("Search"));
}

TEST_F(NavigationTest, NavigateTakesWhatTheUserTyped) {
  Page page;
  std::string url = server_.Url("/title/Typed");
  std::string typed = "  " + url.substr(std::string("http://").size()) + "\r\n";
  page.control().Navigate(typed);
  ASSERT_TRUE(page.WaitTitle("Typed"));
  EXPECT_EQ(page.control().LocationURL(), url);
}

TEST_F(NavigationTest, RefreshLoadsThePageAgain) {
  Page page;
  ASSERT_TRUE(page.Load(server_.Url("/title/Again"), "Again"));
  ASSERT_TRUE(test::PumpUntil([&] { return page.events.document_complete.size() == 1; }));
  // One hit before and two after show that Refresh asks the server again and does not use a cached
  // copy.
  EXPECT_EQ(server_.Hits("/title/Again"), 1);
  page.control().Refresh();
  ASSERT_TRUE(test::PumpUntil([&] { return page.events.document_complete.size() == 2; }));
  EXPECT_EQ(server_.Hits("/title/Again"), 2);
  EXPECT_TRUE(page.WaitTitle("Again", 3000)) << testing::PrintToString(page.events.titles);
}

TEST_F(NavigationTest, AFailedLoadShowsWhyAndKeepsTheAddress) {
  // A port nobody listens on.
  GSocketListener* listener = g_socket_listener_new();
  // The system picks a free port, or the call gives 0 on failure; closing the listener gives the
  // port back, so a connection to it is refused.
  guint16 port = g_socket_listener_add_any_inet_port(listener, nullptr, nullptr);
  g_socket_listener_close(listener);
  g_object_unref(listener);
  ASSERT_NE(port, 0);
  std::string url = "http://127.0.0.1:" + std::to_string(port) + "/nothing";

  Page page;
  page.control().Navigate(url);
  ASSERT_TRUE(page.WaitTitle(platform::ErrorPage::LoadFailedTitle())) << page.title();
  EXPECT_EQ(page.control().LocationURL(), url);
  std::string text = Eval(page.view(), "document.body.innerText");
  EXPECT_NE(text.find(url), std::string::npos);
  // Why, in the program's words for the network library's code.
  EXPECT_EQ(Eval(page.view(), "document.getElementById('why').innerText"),
            platform::ErrorPage::LoadFailureText(G_IO_ERROR, G_IO_ERROR_CONNECTION_REFUSED))
      << text;
  EXPECT_FALSE(page.control().Busy());
}

TEST_F(NavigationTest, AnAddressTheEngineRefusesShowsWhyAndKeepsTheAddress) {
  // The engine puts an empty document in place of a port it will not use
  // (X11's here) and reports no failure.
  Page page;
  std::string before = server_.Url("/title/Before");
  ASSERT_TRUE(page.Load(before, "Before"));
  const std::string url = "http://127.0.0.1:6000/refused";
  page.control().Navigate(url);
  ASSERT_TRUE(page.WaitTitle(platform::ErrorPage::LoadFailedTitle())) << page.title();
  EXPECT_EQ(page.control().LocationURL(), url);
  EXPECT_EQ(Eval(page.view(), "document.getElementById('why').innerText"),
            platform::ErrorPage::LoadFailureText(WEBKIT_POLICY_ERROR,
                                                 WEBKIT_POLICY_ERROR_CANNOT_USE_RESTRICTED_PORT));
  // The list is checked once the page is idle, so that a late completion of the engine's empty
  // document would be in it.
  ASSERT_TRUE(page.WaitIdle());
  EXPECT_EQ(Count(page.events.document_complete, "about:blank"), 0);
  // Back leads to the page before, with no empty page between.
  page.control().GoBack();
  ASSERT_TRUE(page.WaitTitle("Before")) << page.title();
  EXPECT_EQ(page.control().LocationURL(), before);
}

TEST_F(NavigationTest, TheStatusNamesThePageALinkOpens) {
  Page page;
  std::string from = server_.Url("/title/From");
  ASSERT_TRUE(page.Load(from, "From"));
  ASSERT_TRUE(page.WaitIdle());
  // The load of the first page has already named it in a status; left in the list, that entry
  // would fail the last check.
  page.events.Clear();
  Click(page.view(), 200, 150);
  ASSERT_TRUE(page.WaitTitle("Linked")) << page.title();
  const auto& statuses = page.events.statuses;
  EXPECT_EQ(Count(statuses, "正在打开网页 " + server_.Url("/title/Linked") + "..."), 1)
      << testing::PrintToString(statuses);
  EXPECT_EQ(Count(statuses, "正在打开网页 " + from + "..."), 0) << testing::PrintToString(statuses);
}

TEST(LoadFailureTextTest, EachKnownCauseHasASentenceOfItsOwn) {
  using platform::ErrorPage;
  // No such domain is known, so this is the fallback sentence the known causes are compared with.
  const std::string general = ErrorPage::LoadFailureText(g_quark_from_static_string("elsewhere"), 1);
  const struct {
    GQuark domain;
    int code;
  } known[] = {
      {G_RESOLVER_ERROR, G_RESOLVER_ERROR_NOT_FOUND},
      {G_IO_ERROR, G_IO_ERROR_CONNECTION_REFUSED},
      {G_IO_ERROR, G_IO_ERROR_TIMED_OUT},
      {G_IO_ERROR, G_IO_ERROR_NETWORK_UNREACHABLE},
      {G_TLS_ERROR, G_TLS_ERROR_BAD_CERTIFICATE},
      {WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL},
      {WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_CANNOT_USE_RESTRICTED_PORT},
  };
  std::set<std::string> seen;
  for (const auto& k : known) {
    std::string text = ErrorPage::LoadFailureText(k.domain, k.code);
    SCOPED_TRACE(g_quark_to_string(k.domain) + std::string(" ") + std::to_string(k.code));
    EXPECT_NE(text, general);
    // insert gives false in second when the text is already in the set, so two causes with one
    // sentence fail here.
    EXPECT_TRUE(seen.insert(text).second) << "shared: " << text;
  }
  // An unknown code of a known domain still says something of that domain.
  EXPECT_NE(ErrorPage::LoadFailureText(WEBKIT_NETWORK_ERROR, 12345), general);
}

TEST_F(NavigationTest, ScriptDialogsAskInThePage) {
  Page page;
  page.control().Navigate(server_.Url("/alert"));
  // The engine's own dialog, inside the view, with the page's text.
  GtkWidget* accept = nullptr;
  bool text_shown = false;
  // The condition runs again and again while the dialog is built; the text and the default button
  // may turn up in different passes, so both results are kept outside it.
  ASSERT_TRUE(test::PumpUntil([&] {
    for (GtkWidget* w : AllWidgets(GTK_WIDGET(page.view()))) {
      if (GTK_IS_LABEL(w) &&
          std::string(gtk_label_get_text(GTK_LABEL(w))) == "Hello from the page") {
        text_shown = true;
      }
      if (GTK_IS_BUTTON(w) && gtk_widget_has_default(w)) accept = w;
    }
    return text_shown && accept;
  }));
  EXPECT_NE(page.title(), "after alert");  // the script waits for the answer
  // Pressing the default button answers the alert, which lets the script go on to set the title.
  gtk_button_clicked(GTK_BUTTON(accept));
  ASSERT_TRUE(page.WaitTitle("after alert"));
}

TEST_F(NavigationTest, HttpAuthenticationAsksInThePage) {
  Page page;
  page.control().Navigate(server_.Url("/auth"));
  // The engine's own dialog, inside the view: a user name and a password.
  GtkWidget* user = nullptr;
  GtkWidget* password = nullptr;
  GtkWidget* accept = nullptr;
  ASSERT_TRUE(test::PumpUntil([&] {
    for (GtkWidget* w : AllWidgets(GTK_WIDGET(page.view()))) {
      // The entry that shows its text is the user name, the one that hides it the password; the
      // conditional picks the variable to assign.
      if (GTK_IS_ENTRY(w)) (gtk_entry_get_visibility(GTK_ENTRY(w)) ? user : password) = w;
      if (GTK_IS_BUTTON(w) && gtk_widget_has_default(w)) accept = w;
    }
    return user && password && accept;
  }));
  gtk_entry_set_text(GTK_ENTRY(user), "user");
  gtk_entry_set_text(GTK_ENTRY(password), "secret");
  gtk_button_clicked(GTK_BUTTON(accept));
  ASSERT_TRUE(page.WaitTitle("Authorized"));
  // The first request is answered with the demand for a name and password, and the second one
  // carries them.
  EXPECT_EQ(server_.Hits("/auth"), 2);
}

}  // namespace
}  // namespace webtest
