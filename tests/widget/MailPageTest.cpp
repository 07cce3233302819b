// Mailing the current page: the frame's commands, the page's walk answered
// by the scripted control, and a stand-in for xdg-email on PATH that keeps
// what it was handed.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "frame/MainFrame.h"
#include "platform/Mail.h"
#include "res/resource.h"
#include "tabs/PageHtml.h"
#include "tests/fakes/FakeWebControl.h"
#include "tests/widget/WidgetTest.h"

namespace {

namespace fs = std::filesystem;
using test::FakeWebControl;

// Reads the file in binary mode so its bytes compare exactly. A file that cannot be opened reads
// as an empty string, so a comparison fails instead of throwing.
std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Sets an environment variable for the life of the object.
class ScopedEnv {
 public:
  // Keeps the name pointer without copying it, so the name must outlive the object; string
  // literals do.
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    const char* old = std::getenv(name);
    // Tells a variable that was unset from one set to an empty value, so the destructor knows
    // whether to unset it or put "" back. The old value is copied before setenv, which may
    // overwrite what getenv pointed to.
    had_ = old != nullptr;
    if (old) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (had_) {
      setenv(name_, old_.c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  bool had_ = false;
  std::string old_;
};

// The address holds &, double quotes, < and >, which would break an attribute value. kBase is the
// same address with them escaped: b=1&c= becomes b=1&amp;c=.
constexpr const char* kAddress = "http://page.test/a?b=1&c=\"q\"<x>";
constexpr const char* kBase = "<BASE HREF=\"http://page.test/a?b=1&amp;c=&quot;q&quot;&lt;x&gt;\">";
// Starts with a comment ahead of the html tag, so the attachment check shows that the base tag
// goes before everything, not into the head.
constexpr const char* kHtml = "<!--first--><html><head><title>标题</title></head><body>页面</body></html>";

// A window with one loaded page, whose temporary files and program lookups are confined to dir_.
// Tests that need a mail program call InstallTool first; without it PATH leads to an empty folder.
class MailPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(bin());
    platform::RemoveMailFiles();
    frame_ = std::make_unique<CMainFrame>();
    frame_->show();
    strip().AddTab("", kAddress, true);
    test::Pump(30);
    // The scripted answer is a result digit, the character set up to the first newline, then the
    // HTML. Here 0 means success and the set is UTF-8.
    Current()->script_result = {true, std::string("0UTF-8\n") + kHtml};
  }
  void TearDown() override {
    // The window goes first, while TMPDIR and PATH still point into the test's folder; the
    // members' destructors restore them afterwards.
    frame_.reset();
    platform::RemoveMailFiles();
  }
  // The stand-in: records its arguments one per line and copies the file
  // it is to attach, then ends with `exit_code`.
  void InstallTool(int exit_code) {
    std::string path = bin() + "/xdg-email";
    // The arguments are written to args.tmp and renamed last, so once args exists the list is
    // complete and the attachment already copied. cp and mv need full paths because PATH holds
    // only the test's bin folder. The unnamed stream closes at the end of the statement, before
    // anything runs the script.
    std::ofstream(path) << "#!/bin/sh\n"
                        << "out='" << dir_.path() << "'\n"
                        << "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$out/args.tmp\"\n"
                        << "while [ $# -gt 0 ]; do\n"
                        << "  if [ \"$1\" = --attach ]; then /bin/cp \"$2\" \"$out/attachment\"; fi\n"
                        << "  shift\n"
                        << "done\n"
                        << "/bin/mv \"$out/args.tmp\" \"$out/args\"\n"
                        << "exit " << exit_code << "\n";
    // A file made by ofstream has no execute permission, so the script could not be run without
    // this.
    chmod(path.c_str(), 0755);
  }
  std::string bin() const { return dir_.path() + "/bin"; }
  std::string Args() { return Read(dir_.path() + "/args"); }
  bool WaitArgs() { return test::PumpUntil([&] { return fs::exists(dir_.path() + "/args"); }); }
  // The mail files this run holds.
  std::vector<std::string> MailFiles() {
    // No folder, or one that cannot be opened, gives an empty list: with an error code the
    // iterator becomes the end iterator instead of throwing.
    std::vector<std::string> out;
    std::error_code ec;
    if (platform::MailFolder().empty()) return out;
    for (const auto& e : fs::directory_iterator(platform::MailFolder(), ec)) {
      if (e.path().extension() == ".htm") out.push_back(e.path().string());
    }
    return out;
  }
  CBrowserTabCtrl& strip() { return frame_->GetTabView()->strip(); }
  FakeWebControl* Current() {
    return dynamic_cast<FakeWebControl*>(strip().current_page()->browser().control());
  }

  // Declaration order matters: dir_ must exist before the two variables that use its path, and
  // frame_ comes last so it would be destroyed first.
  test::ScopedStore store_;
  test::TempDir dir_;
  ScopedEnv tmpdir_{"TMPDIR", dir_.path()};
  ScopedEnv path_{"PATH", dir_.path() + "/bin"};
  std::unique_ptr<CMainFrame> frame_;
};

// Both command ids must give the same result, each with a new file of its own, so two files remain
// after the loop.
TEST_F(MailPageTest, TheMailProgramGetsThePageBehindItsBaseTag) {
  InstallTool(0);
  for (int id : {res::ID_FILE_MAIL_PAGE, res::IDC_BAR_MAIL_PAGE}) {
    // Without this the second round's WaitArgs would return at once on the first round's
    // arguments.
    fs::remove(dir_.path() + "/args");
    // The file's name is not known in advance; it is found as the one entry missing from this
    // earlier list.
    std::vector<std::string> before = MailFiles();
    test::BoxRecorder boxes;
    frame_->OnCommand(id);
    ASSERT_TRUE(WaitArgs()) << id;
    EXPECT_EQ(Current()->scripts.back(), page_html::kCollectScript);
    std::vector<std::string> files = MailFiles();
    ASSERT_EQ(files.size(), before.size() + 1);
    std::string file;
    for (const std::string& f : files) {
      if (std::find(before.begin(), before.end(), f) == before.end()) file = f;
    }
    // The subject is the page's address, not its title, and the attached path must be the file
    // just found.
    EXPECT_EQ(Args(), std::string("--subject\n") + kAddress + "\n--attach\n" + file + "\n") << id;
    EXPECT_EQ(Read(dir_.path() + "/attachment"), std::string(kBase) + kHtml) << id;
    // The mail program reads the file later: it stays, for this user only.
    test::Pump(50);
    EXPECT_TRUE(fs::exists(file));
    EXPECT_EQ(fs::path(file).extension(), ".htm");
    // Exactly owner read and write, mode 0600: an extra group or other bit fails the check as much
    // as a missing one.
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_TRUE(boxes.shown().empty());
  }
  EXPECT_EQ(MailFiles().size(), 2u);
  EXPECT_NE(MailFiles()[0], MailFiles()[1]);
  // The program's end takes them away.
  std::string folder = platform::MailFolder();
  platform::RemoveMailFiles();
  EXPECT_FALSE(fs::exists(folder));
}

// With nothing in bin, the lookup fails and two boxes come in order: loading, then sending. A
// program that runs but exits with 4 adds only the sending box, making three. No mail file is left
// in either case.
TEST_F(MailPageTest, WithoutAMailProgramBothMessagesAreShownAndNothingStays) {
  test::BoxRecorder boxes;
  frame_->OnCommand(res::ID_FILE_MAIL_PAGE);
  ASSERT_TRUE(test::PumpUntil([&] { return boxes.shown().size() == 2; }));
  EXPECT_EQ(boxes.shown()[0].text, "无法加载邮件系统支持。");
  EXPECT_EQ(boxes.shown()[1].text, "“发送邮件”命令执行失败。");
  EXPECT_EQ(boxes.shown()[0].caption, "Morlent");
  EXPECT_EQ(boxes.shown()[1].caption, "Morlent");
  EXPECT_TRUE(MailFiles().empty());

  // A mail program that fails: the send message, once it has ended.
  InstallTool(4);
  frame_->OnCommand(res::ID_FILE_MAIL_PAGE);
  ASSERT_TRUE(WaitArgs());
  ASSERT_TRUE(test::PumpUntil([&] { return boxes.shown().size() == 3; }));
  EXPECT_EQ(boxes.shown()[2].text, "“发送邮件”命令执行失败。");
  EXPECT_TRUE(MailFiles().empty());
}

// The digits 1, 2 and 3 each choose their own message, and a script that fails outright gets the
// same one as 1. Every failure shows exactly one box.
TEST_F(MailPageTest, APageThatCannotBeReadIsNotMailed) {
  InstallTool(0);
  struct Case {
    platform::WebControl::ScriptResult answer;
    std::string text;
  };
  const Case cases[] = {
      {{true, "1"}, "错误 :\r\n不能显示当前页面的内容                              .\r\n不能发送电子邮件   "},
      {{false, ""}, "错误 :\r\n不能显示当前页面的内容                              .\r\n不能发送电子邮件   "},
      {{true, "2"}, "错误 :\r\n不能确定当前下载文件的大小                        .\r\n不能发送电子邮件   "},
      {{true, "3"}, "错误 :\r\n不能从当前文档中获取可用的HTML资源               .\r\n不能发送电子邮件   "},
  };
  for (const Case& c : cases) {
    Current()->script_result = c.answer;
    // A new recorder for each case starts the count at zero, so waiting for one box waits for this
    // case's box.
    test::BoxRecorder boxes;
    frame_->OnCommand(res::ID_FILE_MAIL_PAGE);
    ASSERT_TRUE(test::PumpUntil([&] { return boxes.shown().size() == 1; })) << c.answer.text;
    EXPECT_EQ(boxes.shown()[0].text, c.text);
    EXPECT_EQ(boxes.shown()[0].caption, "Morlent");
  }
  // The mail file cannot be made: the place for it is taken by a file.
  Current()->script_result = {true, std::string("0UTF-8\n") + kHtml};
  // A plain file at this path keeps a directory from being created there. The page itself is
  // readable again, so saving is the only step that can fail.
  std::ofstream(platform::MailFilesRoot()) << "taken";
  {
    test::BoxRecorder boxes;
    frame_->OnCommand(res::ID_FILE_MAIL_PAGE);
    ASSERT_TRUE(test::PumpUntil([&] { return boxes.shown().size() == 1; }));
    EXPECT_EQ(boxes.shown()[0].text, "unable to save the temp file");
  }
  // Clears the way again, so that the silence checked below comes from the empty location and not
  // from a failed save.
  fs::remove(platform::MailFilesRoot());

  // A page without a document: nothing at all.
  Current()->location.clear();
  Current()->calls.clear();
  test::BoxRecorder boxes;
  frame_->OnCommand(res::ID_FILE_MAIL_PAGE);
  // Nothing is expected to happen, so there is no condition to wait for; a fixed time is pumped
  // instead.
  test::Pump(50);
  EXPECT_TRUE(Current()->calls.empty());
  EXPECT_TRUE(boxes.shown().empty());
  EXPECT_FALSE(fs::exists(dir_.path() + "/args"));
  EXPECT_TRUE(MailFiles().empty());
}

// No events are pumped between the two commands, so the tab is closed before an answer that
// arrives through the main loop can be handled. Neither mail nor a message may follow.
TEST_F(MailPageTest, APageClosedWhileItsHtmlIsReadIsNotMailed) {
  InstallTool(0);
  test::BoxRecorder boxes;
  frame_->OnCommand(res::ID_FILE_MAIL_PAGE);
  frame_->OnCommand(res::ID_FILE_CLOSE_TAB);
  test::Pump(100);
  EXPECT_FALSE(fs::exists(dir_.path() + "/args"));
  EXPECT_TRUE(boxes.shown().empty());
}

// An empty or unknown set falls back to UTF-8. In windows-1252, é becomes the byte E9, while 标
// (U+6807, decimal 26631) has no byte there and becomes &#26631;.
TEST(MailFileTest, TheFileIsInThePagesCharacterSet) {
  struct Case {
    std::string charset, html, bytes;
  };
  const Case cases[] = {
      {"UTF-8", "<p>标</p>", "<BASE HREF=\"http://a.test/\"><p>标</p>"},
      {"", "<p>标</p>", "<BASE HREF=\"http://a.test/\"><p>标</p>"},
      {"GBK", "<p>标签</p>", "<BASE HREF=\"http://a.test/\"><p>\xb1\xea\xc7\xa9</p>"},
      // A character the set lacks becomes a reference; the rest stays.
      {"windows-1252", "<p>é标x</p>", "<BASE HREF=\"http://a.test/\"><p>\xe9&#26631;x</p>"},
      {"no-such-set", "<p>标</p>", "<BASE HREF=\"http://a.test/\"><p>标</p>"},
  };
  for (const Case& c : cases) {
    page_html::Collected collected{page_html::Failure::kNone, c.charset, c.html};
    EXPECT_EQ(page_html::MailFileContents("http://a.test/", collected), c.bytes) << c.charset;
  }
  // Only the first newline ends the character set; the one inside the HTML must survive.
  page_html::Collected decoded = page_html::Decode({true, "0GBK\n<html>\n</html>"});
  EXPECT_EQ(decoded.failure, page_html::Failure::kNone);
  EXPECT_EQ(decoded.charset, "GBK");
  EXPECT_EQ(decoded.html, "<html>\n</html>");
}

}  // namespace
