/*
 * Checks that a Registry::ReadTransaction holds the reads of its connection to one state while a
 * second connection commits, and that ending one inside an open Transaction does not commit that
 * transaction. Both tests bound the view by a block, because the assertions after the block depend
 * on the view having ended.
 */
#include <gtest/gtest.h>

#include "platform/Registry.h"
#include "tests/unit/TempDir.h"

using platform::Hive;
using platform::Key;
using platform::KeyPath;
using platform::Registry;
namespace reg = platform::reg;

namespace {

TEST(ReadTransactionTest, AWalkSeesOneStateAndHoldsNoWriterUp) {
  test::TempDir dir;
  auto reader = Registry::Open(dir.path() + "/registry.db");
  auto writer = Registry::Open(dir.path() + "/registry.db");
  ASSERT_TRUE(reader && writer);
  Key key, other;
  ASSERT_EQ(reader->CreateKey(Hive::LocalMachine, "K", &key), reg::kSuccess);
  for (const char* n : {"a", "c", "e"})
    ASSERT_EQ(reader->CreateKey(Hive::LocalMachine, KeyPath("K") / n, &other), 0);

  std::string name;
  std::vector<std::string> seen;
  {
    Registry::ReadTransaction view(*reader);
    ASSERT_EQ(reader->EnumKey(key, 0, &name), reg::kSuccess);
    seen.push_back(name);
    // Another connection writes meanwhile, without waiting for the walk.
    ASSERT_EQ(writer->CreateKey(Hive::LocalMachine, "K\\b", &other), reg::kSuccess);
    // The new b sorts at index 1, so a walk that saw the other connection's write would collect a,
    // b, c, e here instead of a, c, e.
    for (uint32_t i = 1; reader->EnumKey(key, i, &name) == reg::kSuccess; ++i) seen.push_back(name);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "c", "e"}));
  // Once the view has ended the change is seen.
  seen.clear();
  for (uint32_t i = 0; reader->EnumKey(key, i, &name) == reg::kSuccess; ++i) seen.push_back(name);
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "c", "e"}));
}

TEST(ReadTransactionTest, InsideATransactionItCommitsNothing) {
  test::TempDir dir;
  auto store = Registry::Open(dir.path() + "/registry.db");
  ASSERT_TRUE(store);
  Key key;
  ASSERT_EQ(store->CreateKey(Hive::LocalMachine, "K", &key), reg::kSuccess);
  {
    Registry::Transaction tx(*store);
    ASSERT_TRUE(tx.ok());
    // The value is pending when the view opens and closes; a view that committed on its end would
    // leave v in the store after the rollback.
    store->SetValue(key, "v", "1");
    { Registry::ReadTransaction view(*store); }
    // Left without Commit: the value goes again.
  }
  EXPECT_EQ(store->QueryValue(key, "v", nullptr), reg::kFileNotFound);
}

}  // namespace
