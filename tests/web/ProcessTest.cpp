// Web processes: a page whose process ends shows the crash page and comes
// back on reload; top-level controls of one site share a process in pools of
// WebEngine::kViewsPerProcess and never share one with another site, so an
// ended or hung process takes only its own pool; a page that does not answer
// offers to wait or to stop it.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "platform/webcontrol/ErrorPage.h"
#include "platform/webcontrol/WebEngine.h"
#include "tests/web/TestServer.h"
#include "tests/web/WebTest.h"

namespace webtest {
namespace {

using platform::ErrorPage;

// Clicks on a spinning page until the engine finds its process does not
// answer and the page's bar says so; false when it never does.
bool ClickUntilHangBar(Page& page) {
  auto next_click = std::chrono::steady_clock::now();
  return test::PumpUntil(
      [&] {
        if (ShownBar(page, "hang-bar")) return true;
        // A click answered before the page began to spin proves nothing,
        // so another follows every half second.
        if (std::chrono::steady_clock::now() >= next_click) {
          Click(page.view(), 200, 150);
          next_click += std::chrono::milliseconds(500);
        }
        return false;
      },
      kWait);
}

class ProcessTest : public ::testing::Test {
 protected:
  test::ScopedStore store_;
  TestServer server_;
};

TEST_F(ProcessTest, AnEndedProcessShowsTheCrashPageUntilReloaded) {
  const std::string stopped = ErrorPage::ProcessEndedTitle(ErrorPage::ProcessEnd::kStopped);
  struct Case {
    const char* name;
    bool by_link;  // the page's reload link, or the Refresh member
  };
  for (const Case& c : {Case{"reload link", true}, Case{"Refresh", false}}) {
    SCOPED_TRACE(c.name);
    Page page;
    std::string url = server_.Url(std::string("/title/Alive-") + (c.by_link ? "link" : "refresh"));
    std::string title = url.substr(url.rfind('/') + 1);
    ASSERT_TRUE(page.Load(url, title));
    webkit_web_view_terminate_web_process(page.view());
    ASSERT_TRUE(page.WaitTitle(stopped)) << page.title();
    EXPECT_EQ(page.control().LocationURL(), url);
    EXPECT_NE(Eval(page.view(), "document.body.innerText").find(url), std::string::npos);
    // Alone in its process: nothing else to reload.
    EXPECT_EQ(Eval(page.view(), "String(document.getElementById('reload-all'))"), "null");
    if (c.by_link) {
      Eval(page.view(), "document.getElementById('reload').click()");
    } else {
      page.control().Refresh();
    }
    ASSERT_TRUE(page.WaitTitle(title));
    EXPECT_EQ(page.control().LocationURL(), url);
    EXPECT_EQ(server_.Hits("/title/" + title), 2);
  }
}

// A process that cannot even show the crash page (on a full disk every new
// one dies as it starts drawing) is not started again and again: the page
// waits for the user to reload it.
TEST_F(ProcessTest, AProcessThatEndsWithTheCrashPageIsNotStartedAgain) {
  const std::string stopped = ErrorPage::ProcessEndedTitle(ErrorPage::ProcessEnd::kStopped);
  for (bool shown : {false, true}) {
    SCOPED_TRACE(shown ? "crash page shown" : "crash page loading");
    Page page;
    std::string url = server_.Url(std::string("/title/Again-") + (shown ? "shown" : "loading"));
    std::string title = url.substr(url.rfind('/') + 1);
    ASSERT_TRUE(page.Load(url, title));
    webkit_web_view_terminate_web_process(page.view());
    // The crash page is on its way, or there, in a process of its own: that
    // one ends too.
    if (shown) {
      ASSERT_TRUE(page.WaitTitle(stopped));
    } else {
      ASSERT_TRUE(test::PumpUntil([&] { return webkit_web_view_is_loading(page.view()); }));
    }
    int loads = 0;
    gulong id = g_signal_connect(page.view(), "load-changed",
                                 G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer n) {
                                   if (event == WEBKIT_LOAD_STARTED) ++*static_cast<int*>(n);
                                 }),
                                 &loads);
    webkit_web_view_terminate_web_process(page.view());
    EXPECT_FALSE(test::PumpUntil([&] { return loads > 0; }, 2000)) << "the crash page came again";
    g_signal_handler_disconnect(page.view(), id);
    // Reloading is up to the user, and brings the page back.
    page.control().Refresh();
    ASSERT_TRUE(page.WaitTitle(title));
    EXPECT_EQ(page.control().LocationURL(), url);
  }
}

TEST_F(ProcessTest, AProcessEndsOnlyTheControlsOfItsPool) {
  constexpr int kPool = platform::WebEngine::kViewsPerProcess;
  const std::string stopped = ErrorPage::ProcessEndedTitle(ErrorPage::ProcessEnd::kStopped);
  std::vector<std::unique_ptr<Page>> pages;
  for (int i = 0; i <= kPool; ++i) {
    pages.push_back(std::make_unique<Page>());
    pages.back()->control().Navigate(server_.Url("/title/P" + std::to_string(i)));
  }
  for (int i = 0; i <= kPool; ++i) ASSERT_TRUE(pages[i]->WaitTitle("P" + std::to_string(i)));

  webkit_web_view_terminate_web_process(pages[0]->view());
  for (int i = 0; i < kPool; ++i) ASSERT_TRUE(pages[i]->WaitTitle(stopped)) << "page " << i;
  test::Pump(300);
  // The first control of the next pool goes on, and so does the program.
  EXPECT_EQ(pages[kPool]->title(), "P" + std::to_string(kPool));
  ASSERT_TRUE(pages[kPool]->Load(server_.Url("/title/Still"), "Still"));
  // A control made now starts a fresh pool and works.
  Page later;
  ASSERT_TRUE(later.Load(server_.Url("/title/Later"), "Later"));
}

TEST_F(ProcessTest, TabsOfDifferentSitesNeverShareAProcess) {
  const std::string stopped = ErrorPage::ProcessEndedTitle(ErrorPage::ProcessEnd::kStopped);
  // Two tabs of one site with one of another site made between them, and a
  // tab of the first site that then moved to the second.
  Page first, other, second, moved;
  ASSERT_TRUE(first.Load(server_.Url("/title/First"), "First"));
  ASSERT_TRUE(other.Load(server_.OtherSiteUrl("/title/Other"), "Other"));
  ASSERT_TRUE(second.Load(server_.Url("/title/Second"), "Second"));
  ASSERT_TRUE(moved.Load(server_.Url("/title/Before"), "Before"));
  ASSERT_TRUE(moved.Load(server_.OtherSiteUrl("/title/Moved"), "Moved"));

  webkit_web_view_terminate_web_process(first.view());
  ASSERT_TRUE(first.WaitTitle(stopped));
  ASSERT_TRUE(second.WaitTitle(stopped)) << "the first site's tabs share a process";
  // Each crash page says the other one went with it.
  for (Page* p : {&first, &second}) {
    EXPECT_NE(
        Eval(p->view(), "document.getElementById('others').textContent").find("另外 1 个标签页"),
        std::string::npos);
  }
  test::Pump(300);
  EXPECT_EQ(other.title(), "Other");
  EXPECT_EQ(moved.title(), "Moved") << "a tab that moved to another site left its old process";
  ASSERT_TRUE(other.Load(server_.OtherSiteUrl("/title/Still"), "Still"));
  ASSERT_TRUE(moved.Load(server_.OtherSiteUrl("/title/Alive"), "Alive"));

  // One link reloads both.
  Eval(second.view(), "document.getElementById('reload-all').click()");
  ASSERT_TRUE(first.WaitTitle("First"));
  ASSERT_TRUE(second.WaitTitle("Second"));
}

TEST_F(ProcessTest, ABlankTabShownFirstJoinsThePoolOfTheSiteItIsSentTo) {
  const std::string stopped = ErrorPage::ProcessEndedTitle(ErrorPage::ProcessEnd::kStopped);
  Page blank;  // shown without an address, as a new blank tab is
  ASSERT_NE(blank.web().web_view(), nullptr);  // with a view of its own that has shown nothing
  Page site;
  ASSERT_TRUE(site.Load(server_.Url("/title/Site"), "Site"));
  ASSERT_TRUE(blank.Load(server_.Url("/title/Joined"), "Joined"));
  EXPECT_TRUE(gtk_widget_get_mapped(GTK_WIDGET(blank.view()))) << "the new view is shown in its place";
  webkit_web_view_terminate_web_process(site.view());
  ASSERT_TRUE(blank.WaitTitle(stopped)) << "it shares the site's process";
}

TEST_F(ProcessTest, ASpinningPageDoesNotHoldUpATabOfAnotherSite) {
  Page spinning;
  ASSERT_TRUE(spinning.Load(server_.Url("/spin/20000"), "spin"));
  ASSERT_TRUE(spinning.WaitTitle("spinning"));
  ASSERT_TRUE(ClickUntilHangBar(spinning));
  // A tab of another site opened now loads and runs its scripts at once.
  Page other;
  ASSERT_TRUE(other.Load(server_.OtherSiteUrl("/title/Other"), "Other"));
  EXPECT_EQ(Eval(other.view(), "document.title + 1"), "Other1");
  EXPECT_EQ(spinning.title(), "spinning") << "still spinning meanwhile";
  webkit_web_view_terminate_web_process(spinning.view());
}

TEST_F(ProcessTest, AHungPageOffersToStopItAndStoppingItLeavesOtherSitesAlive) {
  const std::string stopped = ErrorPage::ProcessEndedTitle(ErrorPage::ProcessEnd::kStopped);
  Page hung, same, other;
  ASSERT_TRUE(hung.Load(server_.Url("/title/Hung"), "Hung"));
  ASSERT_TRUE(same.Load(server_.Url("/title/Same"), "Same"));
  ASSERT_TRUE(other.Load(server_.OtherSiteUrl("/title/Other"), "Other"));
  ASSERT_TRUE(hung.Load(server_.Url("/spin/30000"), "spin"));
  ASSERT_TRUE(hung.WaitTitle("spinning"));
  ASSERT_TRUE(ClickUntilHangBar(hung));
  platform::PageBar& bar = *ShownBar(hung, "hang-bar");
  EXPECT_EQ(bar.text(), "此网页无响应");
  EXPECT_EQ(bar.button(0)->get_label(), "等待");
  EXPECT_EQ(bar.button(1)->get_label(), "停止网页");
  // A tab of the same site shares the process: a page it starts now waits,
  // until the engine gives up on the process and that tab says so too.
  same.control().Navigate(server_.Url("/title/Waits"));
  ASSERT_TRUE(test::PumpUntil([&] { return ShownBar(same, "hang-bar") != nullptr; }, kWait));
  EXPECT_EQ(ShownBar(other, "hang-bar"), nullptr);

  // "停止网页" ends the process: its tabs show the crash page, the other
  // site's tab goes on.
  bar.button(1)->clicked();
  ASSERT_TRUE(hung.WaitTitle(stopped));
  ASSERT_TRUE(same.WaitTitle(stopped));
  EXPECT_EQ(ShownBar(hung, "hang-bar"), nullptr);
  EXPECT_EQ(ShownBar(same, "hang-bar"), nullptr);
  EXPECT_EQ(hung.control().LocationURL(), server_.Url("/spin/30000"));
  EXPECT_EQ(other.title(), "Other");
  EXPECT_EQ(Eval(other.view(), "document.title + 2"), "Other2");
  // The tab that went with it comes back on its own reload link.
  Eval(same.view(), "document.getElementById('reload').click()");
  ASSERT_TRUE(same.WaitTitle("Waits"));
  EXPECT_EQ(hung.title(), stopped);
}

TEST_F(ProcessTest, WaitingForAHungPageLetsItFinish) {
  Page hung;
  ASSERT_TRUE(hung.Load(server_.Url("/spin/8000"), "spin"));
  ASSERT_TRUE(hung.WaitTitle("spinning"));
  ASSERT_TRUE(ClickUntilHangBar(hung));
  ShownBar(hung, "hang-bar")->button(0)->clicked();  // "等待"
  EXPECT_EQ(ShownBar(hung, "hang-bar"), nullptr);
  ASSERT_TRUE(hung.WaitTitle("done"));
  EXPECT_EQ(Eval(hung.view(), "document.title"), "done");
  EXPECT_EQ(ShownBar(hung, "hang-bar"), nullptr);
}

// True when bubblewrap can make a sandbox on this machine.
bool MachineCanSandbox() {
  const gchar* argv[] = {"bwrap", "--ro-bind", "/", "/", "true", nullptr};
  gint status = 0;
  return g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr,
                      static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL |
                                               G_SPAWN_STDERR_TO_DEV_NULL),
                      nullptr, nullptr, nullptr, nullptr, &status, nullptr) &&
         g_spawn_check_wait_status(status, nullptr);
}

// The names of this process's direct children.
std::vector<std::string> ChildNames() {
  std::vector<std::string> names;
  GDir* proc = g_dir_open("/proc", 0, nullptr);
  while (const gchar* pid = proc ? g_dir_read_name(proc) : nullptr) {
    gchar* stat = nullptr;
    std::string path = std::string("/proc/") + pid + "/stat";
    if (!g_ascii_isdigit(pid[0]) || !g_file_get_contents(path.c_str(), &stat, nullptr, nullptr))
      continue;
    std::string text = stat;
    g_free(stat);
    size_t open = text.find('('), close = text.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    if (std::atoi(text.c_str() + close + 3) == getpid())
      names.push_back(text.substr(open + 1, close - open - 1));
  }
  if (proc) g_dir_close(proc);
  return names;
}

TEST_F(ProcessTest, PagesRunInTheSandboxWhereverTheMachineAllowsIt) {
  if (!MachineCanSandbox()) GTEST_SKIP() << "bubblewrap cannot make a sandbox on this machine";
  EXPECT_TRUE(platform::WebEngine::Get().sandboxed());
  Page page;
  ASSERT_TRUE(page.Load(server_.Url("/title/Boxed"), "Boxed"));
  std::vector<std::string> children = ChildNames();
  EXPECT_NE(std::find(children.begin(), children.end(), "bwrap"), children.end())
      << "no web process under bwrap: " << testing::PrintToString(children);
}

TEST_F(ProcessTest, WithoutBubblewrapPagesLoadAndOneLineSaysWhy) {
  int status = -1;
  std::string err;
  // A start where bwrap cannot be found.
  std::string out = RunChild("sandbox", {{"PATH", "/nonexistent"}}, &status, &err);
  EXPECT_EQ(status, 0) << out << err;
  EXPECT_EQ(out, "sandboxed=0 Loaded\n");
  EXPECT_NE(err.find("vextramo: web pages run without a sandbox: bwrap is not installed\n"),
            std::string::npos)
      << err;
}

TEST_F(ProcessTest, ADestroyedControlReleasesItsViewAndContent) {
  // Watches GObjects until they are finalized.
  struct Watch {
    int alive = 0;
    void Add(gpointer object) {
      ++alive;
      g_object_weak_ref(
          G_OBJECT(object), [](gpointer self, GObject*) { --static_cast<Watch*>(self)->alive; },
          this);
    }
  } watch;
  AllowScriptWindows();
  {
    Page opener;
    std::unique_ptr<Page> popup;
    opener.on_new_window = [&]() -> platform::WebControl* {
      popup = std::make_unique<Page>(opener.control().CreateRelated());
      return &popup->control();
    };
    opener.control().Navigate(server_.Url("/opener"));
    ASSERT_TRUE(opener.WaitTitle("opened:true"));
    ASSERT_TRUE(popup && popup->WaitTitle("popup opener:true"));
    EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(popup->view())));
    opener.control().Exec(platform::PageCommand::kFind);
    for (Page* p : {&opener, popup.get()}) {
      watch.Add(p->view());
      watch.Add(webkit_web_view_get_user_content_manager(p->view()));
    }
    // One of them after its process ended.
    webkit_web_view_terminate_web_process(popup->view());
    ASSERT_TRUE(popup->WaitTitle(ErrorPage::ProcessEndedTitle(ErrorPage::ProcessEnd::kStopped)));
  }
  EXPECT_TRUE(test::PumpUntil([&] { return watch.alive == 0; }, 5000)) << watch.alive << " left";
}

}  // namespace
}  // namespace webtest
