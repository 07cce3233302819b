/*
 * Exercises the registry store on real files: how names match, the order of enumeration, deletion,
 * transactions, what opening does with a missing, empty or unusable file, and sharing between
 * processes. The fixture opens a new store for each of its tests, and its helpers create keys and
 * walk enumerations to their end so that whole lists can be compared. The later suites open stores
 * themselves, since they prepare the file beforehand or open it more than once. Calls whose
 * answers are not checked are setup, and the assertions after them show whether they worked.
 */
#include "platform/Registry.h"

#include <sqlite3.h>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/unit/StoreCondition.h"
#include "tests/unit/TempDir.h"

using platform::Hive;
using platform::Key;
using platform::KeyPath;
using platform::Registry;
namespace reg = platform::reg;

namespace {

// Members are destroyed in reverse order of declaration, so the connection in store_ is closed
// before dir_ goes.
class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    file_ = dir_.path() + "/registry.db";
    store_ = Registry::Open(file_);
    ASSERT_TRUE(store_);
  }
  // Also serves to open a key that exists, since CreateKey then answers with that key. A failure
  // is recorded but does not end the test, and the caller gets a default Key.
  Key Create(const KeyPath& path, Hive hive = Hive::LocalMachine) {
    Key key;
    EXPECT_EQ(store_->CreateKey(hive, path, &key), reg::kSuccess) << path.ToString();
    return key;
  }
  // Counts the index up until the first answer other than kSuccess and requires it to be
  // kNoMoreItems, so an error halfway cannot pass for a shorter list.
  std::vector<std::string> Subkeys(Key key) {
    std::vector<std::string> names;
    std::string name;
    uint32_t i = 0;
    long e;
    while ((e = store_->EnumKey(key, i++, &name)) == reg::kSuccess) names.push_back(name);
    EXPECT_EQ(e, reg::kNoMoreItems);
    return names;
  }
  // Walks as Subkeys does, giving name and data pairs in index order, so comparing the result
  // checks the order as well as the contents.
  std::vector<std::pair<std::string, std::string>> Values(Key key) {
    std::vector<std::pair<std::string, std::string>> out;
    std::string name, data;
    uint32_t i = 0;
    long e;
    while ((e = store_->EnumValue(key, i++, &name, &data)) == reg::kSuccess)
      out.emplace_back(name, data);
    EXPECT_EQ(e, reg::kNoMoreItems);
    return out;
  }

  test::TempDir dir_;
  std::string file_;
  std::unique_ptr<Registry> store_;
};

TEST_F(RegistryTest, NamesIgnoreLetterCaseAndKeepTheirFirstSpelling) {
  struct Case {
    const char* created;
    const char* opened;
  };
  // The third pair differs in length: ß folds to ss, so six letters must match seven. Comparing
  // character by character, or folding ASCII alone, would not find the key.
  const Case cases[] = {
      {"SOFTWARE\\Vextramo\\Tab Groups", "software\\VEXTRAMO\\TAB GROUPS"},
      {"Ärger\\Ωmega", "ärger\\ωMEGA"},
      {"Straße", "STRASSE"},  // full Unicode case folding
      {"标签组", "标签组"},
  };
  for (const Case& c : cases) {
    Key made = Create(c.created);
    Key opened;
    ASSERT_EQ(store_->OpenKey(Hive::LocalMachine, c.opened, &opened), reg::kSuccess) << c.opened;
    EXPECT_EQ(opened.id, made.id) << c.opened;
    // Creating with the other spelling finds the same key and keeps the first.
    EXPECT_EQ(Create(c.opened).id, made.id);
  }
  // SOFTWARE already exists as the parent made by the first case. Its single child shows that
  // opening and creating as VEXTRAMO added no second key beside Vextramo.
  Key root = Create("SOFTWARE");
  EXPECT_EQ(Subkeys(root), std::vector<std::string>{"Vextramo"});

  Key key = Create("SOFTWARE\\VEXTRAMO");
  ASSERT_EQ(store_->SetValue(key, "Home Page", "a"), reg::kSuccess);
  // The second write finds the value under its other spelling and replaces only the data, leaving
  // one value named Home Page that holds b.
  ASSERT_EQ(store_->SetValue(key, "HOME PAGE", "b"), reg::kSuccess);
  EXPECT_EQ(Values(key), (std::vector<std::pair<std::string, std::string>>{{"Home Page", "b"}}));
  std::string data;
  EXPECT_EQ(store_->QueryValue(key, "home page", &data), reg::kSuccess);
  EXPECT_EQ(data, "b");
}

TEST_F(RegistryTest, HivesAreSeparateTrees) {
  Key machine = Create("SOFTWARE\\VEXTRAMO", Hive::LocalMachine);
  Key user = Create("SOFTWARE\\VEXTRAMO", Hive::CurrentUser);
  EXPECT_NE(machine.id, user.id);
  store_->SetValue(machine, "x", "machine");
  // A null data pointer asks only whether the value exists.
  EXPECT_EQ(store_->QueryValue(user, "x", nullptr), reg::kFileNotFound);
}

TEST_F(RegistryTest, SubkeysEnumerateInCaseInsensitiveNameOrder) {
  Key parent = Create("TAB GROUPS");
  for (const char* name : {"gamma", "Beta", "alpha", "ALPHA2", "Delta"})
    Create(KeyPath("TAB GROUPS") / name);
  // Plain byte order would put the capitals first, as ALPHA2, Beta, Delta, alpha, gamma. Ignoring
  // case, alpha comes before ALPHA2 because it is a prefix of it.
  EXPECT_EQ(Subkeys(parent),
            (std::vector<std::string>{"alpha", "ALPHA2", "Beta", "Delta", "gamma"}));
  // Index access out of order answers the same as a walk.
  std::string name;
  EXPECT_EQ(store_->EnumKey(parent, 3, &name), reg::kSuccess);
  EXPECT_EQ(name, "Delta");
  EXPECT_EQ(store_->EnumKey(parent, 1, &name), reg::kSuccess);
  EXPECT_EQ(name, "ALPHA2");
  // The five subkeys have indexes 0 to 4, so 5 is the first index past the end.
  EXPECT_EQ(store_->EnumKey(parent, 5, &name), reg::kNoMoreItems);
  EXPECT_EQ(Subkeys(Create("EMPTY")), std::vector<std::string>{});
}

TEST_F(RegistryTest, ValuesEnumerateInCreationOrderAndReplacingKeepsThePlace) {
  Key key = Create("G");
  // The empty name is a value like the others and takes its place in the order.
  store_->SetValue(key, "", "unnamed");
  store_->SetValue(key, "10", "ten");
  store_->SetValue(key, "2", "two");
  store_->SetValue(key, "1", "one");
  store_->SetValue(key, "10", "TEN");  // replaced in place
  EXPECT_EQ(Values(key), (std::vector<std::pair<std::string, std::string>>{
                             {"", "unnamed"}, {"10", "TEN"}, {"2", "two"}, {"1", "one"}}));
  // A deleted and re-created value goes to the end.
  EXPECT_EQ(store_->DeleteValue(key, "2"), reg::kSuccess);
  // The order is now the unnamed value, 10, 1, 2: deleting gave up the place that replacing would
  // have kept.
  store_->SetValue(key, "2", "again");
  EXPECT_EQ(Values(key).back(), (std::pair<std::string, std::string>{"2", "again"}));
}

TEST_F(RegistryTest, WritesBetweenEnumerationStepsAreSeen) {
  Key key = Create("K");
  for (const char* n : {"a", "c", "e"}) Create(KeyPath("K") / n);
  std::string name;
  // This first step matters: a position remembered from it would lead on to c, while the index has
  // to be counted afresh once b exists.
  ASSERT_EQ(store_->EnumKey(key, 0, &name), reg::kSuccess);
  Create(KeyPath("K") / "b");  // lands at index 1
  ASSERT_EQ(store_->EnumKey(key, 1, &name), reg::kSuccess);
  EXPECT_EQ(name, "b");
  store_->SetValue(key, "v1", "1");
  store_->SetValue(key, "v2", "2");
  ASSERT_EQ(store_->EnumValue(key, 0, &name, nullptr), reg::kSuccess);
  store_->DeleteValue(key, "v1");
  // With v1 gone, v2 moves from index 1 to 0 and index 1 is past the end. A loop that deletes
  // values while counting its index up would therefore skip some.
  ASSERT_EQ(store_->EnumValue(key, 1, &name, nullptr), reg::kNoMoreItems);
}

TEST_F(RegistryTest, DataAndNamesOfAnyLengthRoundTrip) {
  Key key = Create("Long");
  std::string address = "http://example.test/search?q=" + std::string(100000, 'x');
  std::string name(5000, 'n');
  // The length is given because the data holds a zero byte; built from the literal alone, the
  // string would end after the a.
  std::string binary("a\0b\xff\xfe", 5);
  ASSERT_EQ(store_->SetValue(key, name, address), reg::kSuccess);
  ASSERT_EQ(store_->SetValue(key, "bin", binary), reg::kSuccess);
  // Empty data is stored and read back with kSuccess, which keeps it apart from a missing value.
  ASSERT_EQ(store_->SetValue(key, "empty", ""), reg::kSuccess);
  std::string data;
  EXPECT_EQ(store_->QueryValue(key, name, &data), reg::kSuccess);
  EXPECT_EQ(data, address);
  EXPECT_EQ(store_->QueryValue(key, "bin", &data), reg::kSuccess);
  EXPECT_EQ(data, binary);
  EXPECT_EQ(store_->QueryValue(key, "empty", &data), reg::kSuccess);
  EXPECT_EQ(data, "");
  // A caller that accepts less is told that there is more.
  std::string n, d;
  // The last two arguments are the longest name and data the caller accepts. The name of 5000
  // bytes exceeds 198 here; below, the five bytes of bin are refused at a limit of 4 and accepted
  // at 5, so the limit itself is still allowed.
  EXPECT_EQ(store_->EnumValue(key, 0, &n, &d, 198, 498), reg::kMoreData);
  EXPECT_EQ(store_->EnumValue(key, 1, &n, &d, 198, 4), reg::kMoreData);
  EXPECT_EQ(store_->EnumValue(key, 1, &n, &d, 198, 5), reg::kSuccess);
}

TEST_F(RegistryTest, DeletesAndTheirAnswers) {
  // Creating the deepest key also creates the keys above it, which is why News can be opened next.
  Key group = Create("TAB GROUPS\\News\\Sub");
  Key news;
  ASSERT_EQ(store_->OpenKey(Hive::LocalMachine, "TAB GROUPS\\News", &news), reg::kSuccess);
  store_->SetValue(news, "0", "http://a.test/");
  store_->SetValue(group, "0", "http://b.test/");

  EXPECT_EQ(store_->DeleteValue(news, "missing"), reg::kFileNotFound);
  EXPECT_EQ(store_->QueryValue(news, "missing", nullptr), reg::kFileNotFound);
  EXPECT_EQ(store_->OpenKey(Hive::LocalMachine, "TAB GROUPS\\Nope", &news), reg::kFileNotFound);
  // Opened again because the failed OpenKey above was given the same variable; the checks below
  // need a handle to News from before its deletion.
  ASSERT_EQ(store_->OpenKey(Hive::LocalMachine, "TAB GROUPS\\News", &news), reg::kSuccess);

  // Deleting takes the whole subtree, although News still has a subkey and values. The other
  // spelling finds it, as with opening.
  EXPECT_EQ(store_->DeleteKey(Hive::LocalMachine, "tab groups\\NEWS"), reg::kSuccess);
  EXPECT_EQ(store_->DeleteKey(Hive::LocalMachine, "TAB GROUPS\\News"), reg::kFileNotFound);
  Key probe;
  EXPECT_EQ(store_->OpenKey(Hive::LocalMachine, "TAB GROUPS\\News\\Sub", &probe),
            reg::kFileNotFound);
  // A key held open while it was deleted answers so.
  EXPECT_EQ(store_->SetValue(news, "1", "x"), reg::kKeyDeleted);
  // The handle to Sub answers the same, though only its parent was named in the delete.
  EXPECT_EQ(store_->EnumValue(group, 0, nullptr, nullptr), reg::kKeyDeleted);
  // Made anew, it holds nothing of the old one.
  Key again = Create("TAB GROUPS\\News");
  EXPECT_TRUE(Values(again).empty());
  EXPECT_TRUE(Subkeys(again).empty());
  // The empty path stands for the root of the hive, which cannot be deleted.
  EXPECT_EQ(store_->DeleteKey(Hive::LocalMachine, KeyPath()), reg::kAccessDenied);
}

TEST_F(RegistryTest, ABackslashInAUserNameNeverReachesAnotherKey) {
  Key groups = Create("TAB GROUPS");
  Create("TAB GROUPS\\a\\b");
  Key key;
  // Appending with / adds one single component, while a path written as one string is split at its
  // backslashes. Joined as text, the first name would reach the existing key a\b; as a component,
  // a name that is empty or holds a backslash makes all three calls answer kInvalidParameter.
  for (const char* name : {"a\\b", "..\\a", "x\\", "\\", ""}) {
    KeyPath path = KeyPath("TAB GROUPS") / name;
    EXPECT_EQ(store_->CreateKey(Hive::LocalMachine, path, &key), reg::kInvalidParameter) << name;
    EXPECT_EQ(store_->OpenKey(Hive::LocalMachine, path, &key), reg::kInvalidParameter) << name;
    EXPECT_EQ(store_->DeleteKey(Hive::LocalMachine, path), reg::kInvalidParameter) << name;
  }
  EXPECT_EQ(Subkeys(groups), std::vector<std::string>{"a"});
  ASSERT_EQ(store_->OpenKey(Hive::LocalMachine, "TAB GROUPS\\a\\b", &key), reg::kSuccess);
}

TEST_F(RegistryTest, TransactionIsAllOrNothing) {
  Key key = Create("Group");
  store_->SetValue(key, "0", "kept");
  {
    Registry::Transaction tx(*store_);
    ASSERT_TRUE(tx.ok());
    store_->DeleteValue(key, "0");
    store_->SetValue(key, "1", "half");
    // The helper works on the same connection, so the key it creates belongs to the open
    // transaction and is undone with the two value changes.
    Create("Group\\Child");
    // Leaving without Commit, as a failure halfway would.
  }
  EXPECT_EQ(Values(key), (std::vector<std::pair<std::string, std::string>>{{"0", "kept"}}));
  EXPECT_TRUE(Subkeys(key).empty());
  {
    Registry::Transaction outer(*store_);
    store_->SetValue(key, "outer", "1");
    {
      // A nested transaction left without Commit undoes only its own changes; the outer one can
      // still commit what it wrote before.
      Registry::Transaction inner(*store_);
      store_->SetValue(key, "inner", "1");
    }
    EXPECT_EQ(outer.Commit(), reg::kSuccess);
  }
  EXPECT_EQ(store_->QueryValue(key, "outer", nullptr), reg::kSuccess);
  EXPECT_EQ(store_->QueryValue(key, "inner", nullptr), reg::kFileNotFound);
}

TEST_F(RegistryTest, CommittedChangesSurviveReopening) {
  Key key = Create("SOFTWARE\\VEXTRAMO");
  store_->SetValue(key, "__tempURL", "http://a.test/");
  // Closing the connection first makes the reads below depend on what reached the file.
  store_.reset();
  Registry::OpenReport report;
  store_ = Registry::Open(file_, &report);
  ASSERT_TRUE(store_);
  EXPECT_FALSE(report.created);
  EXPECT_TRUE(report.moved_aside.empty());
  std::string data;
  ASSERT_EQ(store_->OpenKey(Hive::LocalMachine, "software\\vextramo", &key), reg::kSuccess);
  EXPECT_EQ(store_->QueryValue(key, "__TEMPURL", &data), reg::kSuccess);
  EXPECT_EQ(data, "http://a.test/");
}

// A store opened for reading, or on a full disk, refuses changes with the
// answer the user is told, and so does a second connection made from it for
// another thread; a commit that cannot be written undoes its changes.
TEST_F(RegistryTest, AReadOnlyOrFullStoreRefusesChangesAndSoDoesItsSecondConnection) {
  Key key = Create("SOFTWARE\\VEXTRAMO");
  ASSERT_EQ(store_->SetValue(key, "kept", "1"), reg::kSuccess);
  auto read_only = Registry::Open(file_, nullptr, {}, Registry::Access::kReadOnly);
  ASSERT_TRUE(read_only);
  EXPECT_TRUE(read_only->read_only());
  EXPECT_FALSE(store_->read_only());
  // The key is used with the other connections further down, so a Key is not bound to the
  // connection that opened it.
  ASSERT_EQ(read_only->OpenKey(Hive::LocalMachine, "SOFTWARE\\VEXTRAMO", &key), reg::kSuccess);
  EXPECT_EQ(read_only->SetValue(key, "new", "1"), reg::kAccessDenied);
  // Reopen carries the read-only access over to the new connection.
  EXPECT_EQ(read_only->Reopen()->SetValue(key, "new", "1"), reg::kAccessDenied);

  test::full_disk::SetFull(file_, true);
  store_ = Registry::Open(file_);
  ASSERT_TRUE(store_);
  EXPECT_EQ(store_->SetValue(key, "new", "1"), reg::kDiskFull);
  auto second = store_->Reopen();
  ASSERT_TRUE(second);
  EXPECT_EQ(second->SetValue(key, "new", "1"), reg::kDiskFull);
  {
    Registry::Transaction tx(*store_);
    ASSERT_TRUE(tx.ok());
    // Inside a transaction the write itself succeeds and the full disk shows only at Commit,
    // unlike the single write above, which fails at once. Callers must therefore check what Commit
    // answers.
    ASSERT_EQ(store_->SetValue(key, "new", "1"), reg::kSuccess);
    EXPECT_EQ(tx.Commit(), reg::kDiskFull);
  }
  EXPECT_EQ(Values(key), (std::vector<std::pair<std::string, std::string>>{{"kept", "1"}}));
  // A second connection of a store that can be written writes the same file.
  test::full_disk::SetFull(file_, false);
  store_ = Registry::Open(file_);
  // The second connection lasts only for this statement, and its committed value is then read
  // through the first.
  ASSERT_EQ(store_->Reopen()->SetValue(key, "new", "1"), reg::kSuccess);
  EXPECT_EQ(store_->QueryValue(key, "new", nullptr), reg::kSuccess);
}

TEST(RegistryOpenTest, SeedsOnlyTheStoreItCreates) {
  test::TempDir dir;
  // Neither folder exists yet, so Open has to create both before it can create the file.
  std::string file = dir.path() + "/sub/folder/registry.db";
  int seeded = 0;
  auto seed = [&](Registry& r) {
    ++seeded;
    Key k;
    r.CreateKey(Hive::LocalMachine, "SEEDED", &k);
    r.SetValue(k, "1", "1");
  };
  Registry::OpenReport report;
  auto store = Registry::Open(file, &report, seed);
  ASSERT_TRUE(store);
  EXPECT_TRUE(report.created);
  store.reset();
  // The same report is passed again, so created must be set back to false and not merely left
  // alone.
  store = Registry::Open(file, &report, seed);
  EXPECT_FALSE(report.created);
  EXPECT_EQ(seeded, 1);
  Key k;
  EXPECT_EQ(store->OpenKey(Hive::LocalMachine, "seeded", &k), reg::kSuccess);
  // Masking with others_all keeps only the rights of users outside owner and group, and the folder
  // Open made must grant them none.
  EXPECT_EQ((std::filesystem::status(dir.path() + "/sub/folder").permissions() &
             std::filesystem::perms::others_all),
            std::filesystem::perms::none);
}

TEST(RegistryOpenTest, AFileThatIsNoStoreIsMovedAsideNotOverwritten) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;
  };
  const Case cases[] = {
      {"text", [](const std::string& f) { std::ofstream(f) << "not a database at all, but text"; }},
      {"foreign database",
       [](const std::string& f) {
         sqlite3* db;
         sqlite3_open(f.c_str(), &db);
         sqlite3_exec(db, "CREATE TABLE notes(x); INSERT INTO notes VALUES(1);", nullptr, nullptr,
                      nullptr);
         sqlite3_close(db);
       }},
      {"damaged store",
       [](const std::string& f) {
         {
           // The inner block closes this store before its file is overwritten. The values alone
           // come to 300 times 200, or 60000 bytes, so the file reaches well past the damaged
           // range.
           auto s = Registry::Open(f);
           Key k;
           for (int i = 0; i < 300; ++i) {
             s->CreateKey(Hive::LocalMachine, KeyPath("K") / std::to_string(i), &k);
             s->SetValue(k, "v", std::string(200, 'x'));
           }
         }
         // Scribble over the pages after the header.
         std::fstream io(f, std::ios::in | std::ios::out | std::ios::binary);
         // Bytes 4096 to 12287 are overwritten. The start of the file stays intact, so it still
         // looks like a database and the damage has to be found further in.
         io.seekp(4096);
         std::string junk(8192, '\x5a');
         io.write(junk.data(), static_cast<std::streamsize>(junk.size()));
       }},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    std::string file = dir.path() + "/registry.db";
    c.make(file);
    std::ifstream in(file, std::ios::binary);
    // Read before Open touches the file, for the byte by byte comparison with the file moved
    // aside.
    std::string before((std::istreambuf_iterator<char>(in)), {});
    Registry::OpenReport report;
    auto store = Registry::Open(file, &report, [](Registry&) {});
    ASSERT_TRUE(store) << c.what;
    EXPECT_TRUE(report.created) << c.what;
    ASSERT_FALSE(report.moved_aside.empty()) << c.what;
    EXPECT_NE(report.moved_aside.find("registry.db.corrupt-"), std::string::npos);
    std::ifstream moved(report.moved_aside, std::ios::binary);
    std::string after((std::istreambuf_iterator<char>(moved)), {});
    EXPECT_EQ(after, before) << c.what << ": the old file is kept as it was";
    Key k;
    EXPECT_EQ(store->CreateKey(Hive::LocalMachine, "FRESH", &k), reg::kSuccess);
  }
}

TEST(RegistryOpenTest, AnEmptyFileBecomesAStore) {
  test::TempDir dir;
  std::string file = dir.path() + "/registry.db";
  // Leaves a file of zero bytes, which counts as a new store: created is reported and nothing is
  // moved aside.
  std::ofstream(file).close();
  Registry::OpenReport report;
  ASSERT_TRUE(Registry::Open(file, &report));
  EXPECT_TRUE(report.created);
  EXPECT_TRUE(report.moved_aside.empty());
}

// Two processes on one file: one writes in many small commits while the
// other walks and reads; one holds a long transaction while the other waits.
TEST(RegistryTwoProcessTest, AWriterAndAReaderShareTheFile) {
  test::TempDir dir;
  std::string file = dir.path() + "/registry.db";
  auto store = Registry::Open(file);
  ASSERT_TRUE(store);
  Key key;
  ASSERT_EQ(store->CreateKey(Hive::LocalMachine, "SHARED", &key), reg::kSuccess);

  constexpr int kWrites = 200;
  pid_t child = fork();
  if (child == 0) {
    auto other = Registry::Open(file);
    Key k;
    // A failed open counts as a failure through the short circuit, and the loop condition then
    // keeps the null pointer from being used.
    int failures = !other || other->CreateKey(Hive::LocalMachine, "shared", &k) != reg::kSuccess;
    for (int i = 0; other && i < kWrites; ++i) {
      failures += other->SetValue(k, "v" + std::to_string(i), std::to_string(i)) != reg::kSuccess;
    }
    // _exit skips destructors and exit handlers, so the child does not run the cleanup of the
    // parent's directory, store and test framework.
    _exit(failures == 0 ? 0 : 1);
  }
  int seen = 0;
  // The deadline ends the polling if the child fails or stalls; seen then stays below kWrites and
  // the check after the loop reports it.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (seen < kWrites && std::chrono::steady_clock::now() < deadline) {
    int count = 0;
    std::string name, data;
    long e;
    while ((e = store->EnumValue(key, count, &name, &data)) == reg::kSuccess) {
      // The child writes the number i as data under the name v followed by i, so v17 must hold 17
      // even when read amid the writing.
      EXPECT_EQ(name, "v" + data);
      ++count;
    }
    ASSERT_EQ(e, reg::kNoMoreItems);
    EXPECT_GE(count, seen);  // committed values never vanish
    seen = count;
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(seen, kWrites);

  // A writer that meets a held transaction waits for it instead of failing.
  // The child is forked before the transaction starts: a forked process must
  // not inherit the locks of an open connection.
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  child = fork();
  if (child == 0) {
    char c;
    // Blocks until the parent has written inside its transaction and sends a byte, so the child's
    // first write meets a transaction already under way.
    if (read(go[0], &c, 1) != 1) _exit(2);
    auto other = Registry::Open(file);
    Key k;
    bool ok = other && other->CreateKey(Hive::LocalMachine, "SHARED", &k) == reg::kSuccess &&
              other->SetValue(k, "late", "1") == reg::kSuccess;
    _exit(ok ? 0 : 1);
  }
  {
    Registry::Transaction tx(*store);
    ASSERT_TRUE(tx.ok());
    store->SetValue(key, "held", "1");
    ASSERT_EQ(write(go[1], "g", 1), 1);
    // Keeps the transaction open long enough for the child to open the file and run into it.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(tx.Commit(), reg::kSuccess);
  }
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(store->QueryValue(key, "late", nullptr), reg::kSuccess);
}

}  // namespace
