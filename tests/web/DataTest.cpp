// What the engine keeps and writes: cookies across a restart, cookies
// cleared from the Internet options, and downloads saved where the user said.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/Modal.h"
#include "platform/webcontrol/DownloadsWindow.h"
#include "platform/webcontrol/WebEngine.h"
#include "tests/web/TestServer.h"
#include "tests/web/WebTest.h"

namespace webtest {

// Loads pages from a local test server and checks what is left afterwards: cookies, saved files
// and icons. ChildMain is the body of a second run of the program: the restart test sets a cookie,
// starts the mode "echo-cookie" through RunChild and looks for the cookie in what that run
// printed. It returns 0 when the awaited title came, 1 when it did not, and 2 for a mode it does
// not know. Dialogs are answered by a Responder, which has to exist before the action that raises
// them.
int ChildMain(const std::string& mode) {
  test::ScopedStore store;
  TestServer server;
  Page page;
  if (mode == "echo-cookie") {
    // Prints the cookies a fresh start sends.
    page.control().Navigate(server.Url("/echocookie"));
    bool ok = test::PumpUntil([&] { return page.title().rfind("cookie:", 0) == 0; }, kWait);
    std::printf("%s\n", page.title().c_str());
    return ok ? 0 : 1;
  }
  if (mode == "sandbox") {
    // Prints whether pages run sandboxed, and that one loads.
    bool ok = page.Load(server.Url("/title/Loaded"), "Loaded");
    std::printf("sandboxed=%d %s\n", platform::WebEngine::Get().sandboxed(), page.title().c_str());
    return ok ? 0 : 1;
  }
  return 2;
}

namespace {

// The first eight characters of a UUID are hex digits, so the token needs no escaping in a path or
// a cookie. It differs from run to run, so a leftover cookie cannot pass a test.
std::string RandomToken() {
  gchar* uuid = g_uuid_string_random();
  std::string token(uuid, 8);
  g_free(uuid);
  return token;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(CookieTest, ACookieSurvivesARestartOfTheProgram) {
  test::ScopedStore store;
  TestServer server;
  Page page;
  std::string cookie = "session=" + RandomToken();
  // With the cookie "session=1a2b3c4d", the first seven characters are the name and index 8 starts
  // the value, so the path is /setcookie/session/1a2b3c4d.
  ASSERT_TRUE(page.Load(server.Url("/setcookie/" + cookie.substr(0, 7) + "/" + cookie.substr(8)),
                        "cookie set"));
  page.control().Navigate(server.Url("/echocookie"));
  ASSERT_TRUE(page.WaitTitleContaining(cookie));
  int status = -1;
  std::string seen = RunChild("echo-cookie", {}, &status);
  EXPECT_EQ(status, 0) << seen;
  EXPECT_NE(seen.find(cookie), std::string::npos) << "the second start sent: " << seen;
}

TEST(CookieTest, InternetOptionsDeleteCookies) {
  test::ScopedStore store;
  TestServer server;
  Page page;
  std::string value = RandomToken();
  ASSERT_TRUE(page.Load(server.Url("/setcookie/doomed/" + value), "cookie set"));
  page.control().Navigate(server.Url("/echocookie"));
  ASSERT_TRUE(page.WaitTitleContaining("doomed=" + value));

  std::string status_after;
  Responder answer([&](Gtk::Dialog& dialog) {
    Press(dialog, "删除 Cookie");
    if (auto* status = platform::FindWidget<Gtk::Label>(
            dialog, [](Gtk::Label& l) { return l.get_name() == "clear-status"; })) {
      // The label belongs to the dialog, so its final text is read before the last button closes
      // it. Without the label the text stays empty and the check after Exec fails.
      test::PumpUntil([&] { return status->get_text() != "正在删除..."; });
      status_after = status->get_text();
    }
    Press(dialog, "确定");
  });
  page.control().Exec(platform::PageCommand::kInternetOptions);
  EXPECT_EQ(status_after, "已删除 Cookie");

  page.control().Navigate(server.Url("/echocookie"));
  // The title from the earlier visit also begins with "cookie:", so only the missing value tells
  // the new answer from the old one.
  ASSERT_TRUE(test::PumpUntil([&] {
    return page.title().rfind("cookie:", 0) == 0 && page.title().find(value) == std::string::npos;
  })) << page.title();
  EXPECT_EQ(server.Hits("/echocookie"), 2);
}

// Tests call Answer before they navigate; those that save then poll Find with the same path.
class DownloadTest : public ::testing::Test {
 protected:
  // Answers the destination dialog: records what it proposed, then saves
  // to `target` or, when it is empty, cancels.
  void Answer(const std::string& target) {
    responder_ = std::make_unique<Responder>([this, target](Gtk::Dialog& dialog) {
      auto* chooser = dynamic_cast<Gtk::FileChooser*>(&dialog);
      if (!chooser) {
        ADD_FAILURE() << "not a file chooser: " << dialog.get_title();
        dialog.response(Gtk::RESPONSE_DELETE_EVENT);
        return;
      }
      ++dialogs_;
      proposed_name_ = chooser->get_current_name();
      proposed_folder_ = chooser->get_current_folder();
      if (target.empty()) {
        Press(dialog, "取消(_C)");
        return;
      }
      // "/tmp/a/saved-data.bin" is split into the folder "/tmp/a" and the name "saved-data.bin".
      chooser->set_current_folder(std::filesystem::path(target).parent_path().string());
      chooser->set_current_name(std::filesystem::path(target).filename().string());
      Press(dialog, "保存(_S)");
    });
  }

  // Gives null until a download has exactly this destination, so callers poll it. The pointer is
  // borrowed from the window's list.
  const platform::Download* Find(const std::string& path) {
    for (const auto& d : platform::DownloadsWindow::Get().downloads()) {
      if (d->destination() == path) return d.get();
    }
    return nullptr;
  }

  test::ScopedStore store_;
  test::TempDir dir_;
  TestServer server_;
  std::unique_ptr<Responder> responder_;
  int dialogs_ = 0;
  std::string proposed_name_;
  std::string proposed_folder_;
};

TEST_F(DownloadTest, AFileLandsWhereTheDialogSaid) {
  struct Case {
    const char* path;
    const char* proposed;
  };
  // An attachment, and a type the engine cannot show.
  const Case cases[] = {{"/download/data.bin", "data.bin"}, {"/unsupported", "unsupported"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string target = dir_.path() + "/saved-" + std::string(c.proposed);
    Answer(target);
    Page page;
    ASSERT_TRUE(page.Load(server_.Url("/title/Before"), "Before"));
    page.control().Navigate(server_.Url(c.path));
    ASSERT_TRUE(test::PumpUntil([&] {
      const platform::Download* d = Find(target);
      return d && d->state() == platform::Download::State::kFinished;
    }));
    EXPECT_EQ(dialogs_, 1);
    EXPECT_EQ(proposed_name_, c.proposed);
    EXPECT_EQ(proposed_folder_, std::string(getenv("HOME")) + "/Downloads");
    EXPECT_EQ(ReadFile(target), DownloadBytes());
    const platform::Download* d = Find(target);
    EXPECT_EQ(d->name_text(), "saved-" + std::string(c.proposed));
    EXPECT_EQ(d->status_text().rfind("完成", 0), 0u) << d->status_text();
    EXPECT_TRUE(platform::DownloadsWindow::Get().get_visible());
    // The page stays as it was: no error page for the interrupted load.
    test::Pump(200);
    EXPECT_EQ(page.title(), "Before");
    // Answer builds the new Responder before its assignment destroys the old one, so the old one
    // goes here to keep two from being alive at once. The count restarts as well, since the next
    // case expects 1 again.
    responder_.reset();
    dialogs_ = 0;
  }
}

TEST_F(DownloadTest, TheDownloadsWindowCancelsARunningDownload) {
  std::string target = dir_.path() + "/slow.bin";
  Answer(target);
  Page page;
  ASSERT_TRUE(page.Load(server_.Url("/title/Before"), "Before"));
  page.control().Navigate(server_.Url("/download/slow.bin"));
  const platform::Download* d = nullptr;
  // Waits for the text and not just the state, so the cancel comes after progress has been shown.
  // The lambda sets d for the lines below.
  ASSERT_TRUE(test::PumpUntil([&] {
    d = Find(target);
    return d && d->status_text().rfind("已下载", 0) == 0;
  }));
  EXPECT_EQ(d->state(), platform::Download::State::kRunning);
  // The cancel button of its row.
  auto& row = const_cast<platform::Download*>(d)->row();
  Gtk::Button* cancel = platform::FindButton(row, "取消");
  ASSERT_NE(cancel, nullptr);
  cancel->clicked();
  ASSERT_TRUE(test::PumpUntil([&] { return d->state() == platform::Download::State::kCancelled; }));
  EXPECT_EQ(d->status_text(), "已取消");
  EXPECT_FALSE(cancel->get_sensitive());
}

TEST_F(DownloadTest, RefusingTheDialogSavesNothing) {
  Answer("");
  // The window is shared by the whole process, so its list may hold downloads of earlier tests;
  // only the difference counts.
  size_t before = platform::DownloadsWindow::Get().downloads().size();
  Page page;
  ASSERT_TRUE(page.Load(server_.Url("/title/Before"), "Before"));
  page.control().Navigate(server_.Url("/download/data.bin"));
  // The dialog has to be awaited first: the list has its old size before the download starts, so
  // the second wait alone could pass at once.
  ASSERT_TRUE(test::PumpUntil([&] { return dialogs_ == 1; }));
  ASSERT_TRUE(test::PumpUntil(
      [&] { return platform::DownloadsWindow::Get().downloads().size() == before; }));
  test::Pump(300);
  EXPECT_FALSE(std::filesystem::exists(std::string(getenv("HOME")) + "/Downloads/data.bin"));
  EXPECT_EQ(page.title(), "Before");
}

// The icons the engine keeps are asked for by the address a tab or a group
// item holds, which may come from a damaged or hand-edited store.
TEST(IconTest, AnAddressThatIsNotUtf8GetsNoIconAndTheNextIsStillAnswered) {
  test::ScopedStore store;
  TestServer server;
  Page page;
  std::string url = server.Url("/iconed");
  ASSERT_TRUE(page.Load(url, "Iconed"));
  // The icon can arrive after the title, and the lookup of the good address needs it.
  ASSERT_TRUE(test::PumpUntil([&] { return webkit_web_view_get_favicon(page.view()) != nullptr; }));
  bool bad_answered = false, good_answered = false;
  // The bytes FF and FE never occur in UTF-8. This callback must not run at all, not even with
  // null.
  platform::WebEngine::Get().LookUpIcon(url + "?\xff\xfe", [&](GdkPixbuf*) { bad_answered = true; });
  // The engine answers in order: once the good address has its icon, the
  // bad one was dealt with.
  platform::WebEngine::Get().LookUpIcon(url, [&](GdkPixbuf* icon) { good_answered = icon != nullptr; });
  EXPECT_TRUE(test::PumpUntil([&] { return good_answered; }));
  EXPECT_FALSE(bad_answered);
}

}  // namespace
}  // namespace webtest
