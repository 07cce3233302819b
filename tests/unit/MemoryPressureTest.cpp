/*
 * Sends warnings through a fake GLib memory monitor and checks what platform::MemoryPressure
 * passes to its callback. One test maps raw levels to the watcher's own and destroys the watcher
 * to see the calls stop. The other follows the monitor's lifetime through a weak reference.
 */
#include "platform/MemoryPressure.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/fakes/FakeMemoryMonitor.h"

namespace {

using Level = platform::MemoryPressure::Level;

TEST(MemoryPressureTest, EachWarningIsToldByItsLevelWhileTheWatcherLives) {
  auto monitor = test::MakeFakeMemoryMonitor();
  std::vector<Level> heard;
  auto watcher = std::make_unique<platform::MemoryPressure>(
      [&](Level level) { heard.push_back(level); }, monitor.get());
  struct Case {
    int sent;
    std::vector<Level> told;
  };
  // Levels between GLib's count as the one below; below the lowest is no warning.
  const Case cases[] = {
      {50, {Level::kLow}},       {100, {Level::kMedium}}, {255, {Level::kCritical}},
      {150, {Level::kMedium}},   {99, {Level::kLow}},     {49, {}},
      {0, {}},
  };
  for (const Case& c : cases) {
    // Emptied for each case, so the comparison also catches a warning told twice.
    heard.clear();
    test::WarnOfMemory(monitor.get(), c.sent);
    EXPECT_EQ(heard, c.told) << "level " << c.sent;
  }
  // Gone, it hears nothing more; the monitor stays usable for others.
  watcher.reset();
  heard.clear();
  test::WarnOfMemory(monitor.get(), 255);
  EXPECT_TRUE(heard.empty());
}

TEST(MemoryPressureTest, TheWatcherKeepsItsMonitorAlive) {
  auto monitor = test::MakeFakeMemoryMonitor();
  GWeakRef weak;
  g_weak_ref_init(&weak, monitor.get());
  int heard = 0;
  {
    platform::MemoryPressure watcher([&](Level) { ++heard; }, monitor.get());
    // From here the watcher's reference alone keeps the monitor alive.
    monitor.reset();
    GObject* still = static_cast<GObject*>(g_weak_ref_get(&weak));
    ASSERT_NE(still, nullptr);
    test::WarnOfMemory(G_MEMORY_MONITOR(still), 50);
    // g_weak_ref_get returned a strong reference; kept, it would hold the monitor past the
    // watcher's end and fail the last check.
    g_object_unref(still);
  }
  EXPECT_EQ(heard, 1);
  EXPECT_EQ(g_weak_ref_get(&weak), nullptr) << "the watcher let go of it";
  g_weak_ref_clear(&weak);
}

}  // namespace
