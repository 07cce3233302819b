// Mailing a page from the built program, with a stand-in for xdg-email on
// PATH: the file it is handed lasts as long as the program, and the files of
// a run that crashed go at the next start.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/program/Desktop.h"
#include "tests/unit/TempDir.h"

namespace {

namespace fs = std::filesystem;

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class MailProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(desktop_.ok()) << desktop_.error();
    const char* path = std::getenv("PATH");
    old_path_ = path ? path : "";
    const char* tmp = std::getenv("TMPDIR");
    had_tmpdir_ = tmp != nullptr;
    if (tmp) old_tmpdir_ = tmp;
    fs::create_directories(dir_.path() + "/bin");
    fs::create_directories(tmp_root());
    std::string tool = dir_.path() + "/bin/xdg-email";
    // Records its arguments and keeps a copy of the attachment.
    std::ofstream(tool) << "#!/bin/sh\n"
                        << "out='" << dir_.path() << "'\n"
                        << "printf '%s\\n' \"$@\" > \"$out/args.tmp\"\n"
                        << "/bin/cp \"$4\" \"$out/attachment\"\n"
                        << "/bin/mv \"$out/args.tmp\" \"$out/args\"\n";
    chmod(tool.c_str(), 0755);
    setenv("PATH", (dir_.path() + "/bin:" + old_path_).c_str(), 1);
    setenv("TMPDIR", tmp_root().c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", old_path_.c_str(), 1);
    if (had_tmpdir_) {
      setenv("TMPDIR", old_tmpdir_.c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
  }
  std::string tmp_root() const { return dir_.path() + "/tmp"; }
  // Mails the current page from the menu until the stand-in has it (the
  // start page may still be loading); returns the file it was handed.
  std::string MailFromMenu() {
    std::string args = dir_.path() + "/args";
    bool handed = test::Desktop::WaitUntil(
        [&] {
          desktop_.PressMenuItem({"文件(F)", "邮寄当前网页(P)..."});
          return test::Desktop::WaitUntil([&] { return fs::exists(args); }, 1000);
        },
        20000);
    EXPECT_TRUE(handed) << desktop_.Outline();
    std::string text = Read(args);
    EXPECT_EQ(text.rfind("--subject\nabout:blank\n--attach\n", 0), 0u) << text;
    size_t start = text.find("--attach\n") + 9;
    return text.substr(start, text.find('\n', start) - start);
  }
  // The .htm files below the mail root.
  int MailFiles() {
    int n = 0;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(tmp_root(), ec), end; !ec && it != end; it.increment(ec)) {
      if (it->path().extension() == ".htm") ++n;
    }
    return n;
  }

  test::Desktop desktop_;
  test::TempDir dir_;
  std::string old_path_, old_tmpdir_;
  bool had_tmpdir_ = false;
};

TEST_F(MailProgramTest, TheMailedFileLastsUntilTheProgramEnds) {
  test::Program& program = desktop_.Start({"about:blank"});
  ASSERT_TRUE(desktop_.WaitForWindow(program));
  std::string file = MailFromMenu();
  ASSERT_FALSE(HasFailure());
  EXPECT_EQ(Read(dir_.path() + "/attachment").rfind("<BASE HREF=\"about:blank\"><html>", 0), 0u);
  EXPECT_TRUE(fs::exists(file)) << "the mail client reads it after xdg-email returns";
  EXPECT_EQ(fs::path(file).parent_path().parent_path().parent_path(), fs::path(tmp_root()));

  ASSERT_TRUE(desktop_.PressMenuItem({"文件(F)", "退出(X)"}));
  ASSERT_TRUE(desktop_.WaitEnded(program));
  EXPECT_EQ(program.exit_code, 0);
  EXPECT_FALSE(fs::exists(file));
  EXPECT_FALSE(fs::exists(fs::path(file).parent_path()));
  EXPECT_EQ(MailFiles(), 0);
}

TEST_F(MailProgramTest, TheFilesOfACrashedRunGoAtTheNextStart) {
  test::Program& crashed = desktop_.Start({"about:blank"});
  ASSERT_TRUE(desktop_.WaitForWindow(crashed));
  std::string file = MailFromMenu();
  ASSERT_FALSE(HasFailure());
  kill(crashed.pid, SIGKILL);
  ASSERT_TRUE(desktop_.WaitEnded(crashed));
  EXPECT_TRUE(fs::exists(file));

  test::Program& next = desktop_.Start({"about:blank"});
  ASSERT_TRUE(desktop_.WaitForWindow(next));
  EXPECT_TRUE(test::Desktop::WaitUntil([&] { return !fs::exists(file); }));
  EXPECT_EQ(MailFiles(), 0);
}

}  // namespace
