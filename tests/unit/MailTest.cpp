/*
 * Checks the mail files and the start of the mail tool on a real file system and with real child
 * processes. The file tests point TMPDIR at a fresh folder, write and remove mail files there, and
 * look at names, modes and what is left. The tool tests put a small shell script in place of
 * xdg-email, start it, and turn the GLib main loop until its callback has come. TMPDIR and PATH
 * belong to the whole process, so each is put back after use.
 */
#include "platform/Mail.h"

#include <fcntl.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/unit/TempDir.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so a missing file shows up as a mismatch
// in the comparison.
std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Mail files of the test's own: TMPDIR points into a fresh folder, and this
// run's mail folder is made anew under it.
class MailFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("TMPDIR");
    had_tmpdir_ = old != nullptr;
    // Copied before setenv, which may invalidate the pointer getenv gave. The flag beside it tells
    // an unset TMPDIR from an empty one, so TearDown can restore either.
    if (old) old_tmpdir_ = old;
    setenv("TMPDIR", dir_.path().c_str(), 1);
    // Comes after TMPDIR is changed, so that the next mail file gets a folder under the new path
    // and not one kept from an earlier test.
    platform::RemoveMailFiles();
  }
  void TearDown() override {
    // Has to run while TMPDIR still names the test's folder, and before dir_ is destroyed.
    platform::RemoveMailFiles();
    if (had_tmpdir_) {
      setenv("TMPDIR", old_tmpdir_.c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
  }

  test::TempDir dir_;
  bool had_tmpdir_ = false;
  std::string old_tmpdir_;
};

TEST_F(MailFilesTest, FilesArePrivateUnpredictableAndGoWithTheRun) {
  std::string a = platform::WriteMailFile("<BASE HREF=\"x\">one", ".htm");
  std::string b = platform::WriteMailFile("two", ".htm");
  ASSERT_FALSE(a.empty());
  ASSERT_FALSE(b.empty());
  // The same suffix twice must still give two different names.
  EXPECT_NE(a, b);
  EXPECT_EQ(fs::path(a).extension(), ".htm");
  // The layout, from the inside out: the file in this run's folder, that in the root shared by all
  // runs, and that directly in TMPDIR.
  EXPECT_EQ(fs::path(a).parent_path(), fs::path(platform::MailFolder()));
  EXPECT_EQ(fs::path(platform::MailFolder()).parent_path(), fs::path(platform::MailFilesRoot()));
  EXPECT_EQ(fs::path(platform::MailFilesRoot()).parent_path(), fs::path(dir_.path()));
  EXPECT_EQ(Read(a), "<BASE HREF=\"x\">one");
  struct stat st {};
  ASSERT_EQ(stat(a.c_str(), &st), 0);
  // The mask drops the file type bits and leaves the permissions: 0600 for the file, 0700 for both
  // folders, so nothing for group or others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(stat(platform::MailFilesRoot().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(stat(platform::MailFolder().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // Kept, because the check after the removal needs the name of the folder that was removed.
  std::string folder = platform::MailFolder();
  platform::RemoveMailFiles();
  EXPECT_FALSE(fs::exists(a));
  EXPECT_FALSE(fs::exists(folder));
}

TEST_F(MailFilesTest, ARootThatIsNotThisUsersPrivateFolderIsNotUsed) {
  // Someone made the root a link to a folder of theirs.
  fs::create_directory(dir_.path() + "/elsewhere");
  // The link must be there before the first write, since that write is what would make the root.
  fs::create_directory_symlink(dir_.path() + "/elsewhere", platform::MailFilesRoot());
  std::string error;
  EXPECT_EQ(platform::WriteMailFile("x", ".htm", &error), "");
  EXPECT_FALSE(error.empty());
  // A write that followed the link would have left something in this folder.
  EXPECT_TRUE(fs::is_empty(dir_.path() + "/elsewhere"));
}

TEST_F(MailFilesTest, LeftoversOfEndedRunsGoThoseOfRunningOnesStay) {
  // Writing a file first makes the root and this run's own folder, which the made-up runs below
  // are put beside.
  std::string mine = platform::WriteMailFile("mine", ".htm");
  ASSERT_FALSE(mine.empty());
  const std::string root = platform::MailFilesRoot();
  // A run that crashed: its lock file is there, nobody holds it.
  fs::create_directory(root + "/run-crashed");
  // The unnamed stream is closed at the end of the statement, leaving an empty lock file that
  // nobody has locked.
  std::ofstream(root + "/run-crashed/.lock");
  std::ofstream(root + "/run-crashed/vexAAAAAA.htm") << "old";
  // A run that crashed before it locked its folder.
  fs::create_directory(root + "/run-nolock");
  // A run still going: it holds its lock.
  fs::create_directory(root + "/run-alive");
  int held = open((root + "/run-alive/.lock").c_str(), O_CREAT | O_RDWR, 0600);
  ASSERT_GE(held, 0);
  // A flock lock belongs to the open file, not to the process. If the code under test opens the
  // same file again, it meets this lock, so the test can play another run.
  ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
  std::ofstream(root + "/run-alive/vexBBBBBB.htm") << "in use";
  // Not a run folder at all.
  std::ofstream(root + "/other") << "x";

  platform::RemoveLeftoverMailFiles();
  EXPECT_FALSE(fs::exists(root + "/run-crashed"));
  EXPECT_FALSE(fs::exists(root + "/run-nolock"));
  EXPECT_TRUE(fs::exists(root + "/run-alive/vexBBBBBB.htm"));
  EXPECT_TRUE(fs::exists(root + "/other"));
  EXPECT_EQ(Read(mine), "mine");

  // Closing the descriptor drops the lock, and the folder now counts as that of an ended run. This
  // run's own file must survive the second sweep too.
  close(held);
  platform::RemoveLeftoverMailFiles();
  EXPECT_FALSE(fs::exists(root + "/run-alive"));
  EXPECT_TRUE(fs::exists(mine));
}

// A stand-in for xdg-email: records its arguments, one per line.
class MailToolTest : public ::testing::Test {
 protected:
  std::string Tool(int exit_code) {
    std::string path = dir_.path() + "/xdg-email";
    // The script writes one argument per line into "args" beside itself, then ends with the wanted
    // code.
    std::ofstream(path) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" << dir_.path()
                        << "/args\"\nexit " << exit_code << "\n";
    // A file made by a stream has no execute permission, and without it the tool could not be
    // started.
    chmod(path.c_str(), 0755);
    return path;
  }
  // Runs the main loop until the tool has ended; returns what it reported.
  int WaitEnded(bool& ended, bool& ok) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!ended && std::chrono::steady_clock::now() < deadline) {
      // The iteration does not block, so the deadline is noticed even when the tool never ends;
      // the short sleep keeps the loop from spinning.
      if (!g_main_context_iteration(nullptr, FALSE)) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // 1 is reported success, 0 reported failure, and -1 means that no report came within ten
    // seconds.
    return ended ? (ok ? 1 : 0) : -1;
  }
  std::string Args() { return Read(dir_.path() + "/args"); }

  test::TempDir dir_;
};

TEST_F(MailToolTest, TheToolGetsSubjectAndAttachmentsAsSeparateArguments) {
  std::string tool = Tool(0);
  bool ended = false, ok = false;
  // Characters a shell would act on reach the tool untouched.
  ASSERT_TRUE(platform::StartMailTool(tool, "http://a.test/?x=1&y='$(id)' `z`", {"/tmp/a b.htm", "/tmp/c.htm"},
                                      [&](bool result) {
                                        ended = true;
                                        ok = result;
                                      }));
  EXPECT_EQ(WaitEnded(ended, ok), 1);
  // "/tmp/a b.htm" on a single line shows that the space did not split it, and each file has its
  // own --attach.
  EXPECT_EQ(Args(), "--subject\nhttp://a.test/?x=1&y='$(id)' `z`\n--attach\n/tmp/a b.htm\n--attach\n/tmp/c.htm\n");
}

TEST_F(MailToolTest, AFailingOrMissingToolIsReported) {
  // Starts as true, so the 0 expected below can only come from a callback that reported failure.
  bool ended = false, ok = true;
  // The script itself starts, so the call returns true; its exit code 3 reaches the callback later
  // as false.
  ASSERT_TRUE(platform::StartMailTool(Tool(3), "s", {"/f"}, [&](bool result) {
    ended = true;
    ok = result;
  }));
  EXPECT_EQ(WaitEnded(ended, ok), 0);

  bool called = false;
  // A tool that cannot be started is reported by the return value alone. The loop turns after it
  // give a wrongly queued callback the chance to show.
  EXPECT_FALSE(platform::StartMailTool(dir_.path() + "/none", "s", {}, [&](bool) { called = true; }));
  for (int i = 0; i < 50; ++i) g_main_context_iteration(nullptr, FALSE);
  EXPECT_FALSE(called);

  const char* old = std::getenv("PATH");
  std::string saved = old ? old : "";
  setenv("PATH", (dir_.path() + "/empty").c_str(), 1);
  // The folder "empty" is never made, so this PATH holds no tool.
  EXPECT_EQ(platform::FindMailTool(), "");
  setenv("PATH", dir_.path().c_str(), 1);
  // Found because Tool(3) above left its script in this folder.
  EXPECT_EQ(platform::FindMailTool(), dir_.path() + "/xdg-email");
  setenv("PATH", saved.c_str(), 1);
}

}  // namespace
