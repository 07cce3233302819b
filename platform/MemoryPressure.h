// The system's warnings that memory runs short, as GLib's memory monitor
// gives them. The watcher listens while it lives and lets go when it goes;
// between warnings it costs nothing (the monitor waits on the bus, no timer).
#pragma once

#include <gio/gio.h>

#include <functional>
#include <optional>

#include "platform/GLibOwners.h"

namespace platform {

class MemoryPressure {
 public:
  // How short memory is, from freeing what is cheap to free up to freeing
  // whatever can be.
  enum class Level { kLow, kMedium, kCritical };
  using Handler = std::function<void(Level)>;

  // Tells `handler` of every warning of `monitor`, or of the system's
  // monitor when it is null.
  explicit MemoryPressure(Handler handler, GMemoryMonitor* monitor = nullptr);
  ~MemoryPressure();
  MemoryPressure(const MemoryPressure&) = delete;
  MemoryPressure& operator=(const MemoryPressure&) = delete;

  // A warning's level as the monitor gives it: a value between the known
  // levels counts as the one below it; below the lowest it is no warning.
  static std::optional<Level> LevelOf(int monitor_level);

 private:
  static void OnWarning(GMemoryMonitor* monitor, GMemoryMonitorWarningLevel level, gpointer self);

  Handler handler_;
  GObjectPtr<GMemoryMonitor> monitor_;
  gulong handler_id_ = 0;
};

}  // namespace platform
