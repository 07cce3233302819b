// Web processes: a page whose process ends shows the crash page and comes
// back on reload; top-level controls share a process in pools of
// WebEngine::kViewsPerProcess, so an ended process takes only its pool.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "platform/webcontrol/ErrorPage.h"
#include "platform/webcontrol/WebEngine.h"
#include "tests/web/TestServer.h"
#include "tests/web/WebTest.h"

namespace webtest {
namespace {

using platform::ErrorPage;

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
    opener.control().ExecDocumentCommand(platform::doccmd::kFind);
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
