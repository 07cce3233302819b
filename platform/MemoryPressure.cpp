/*
 * Subscribes to a memory monitor's warning signal, turns each warning's number into a Level and
 * hands it to the handler, until destruction disconnects.
 */
#include "platform/MemoryPressure.h"

namespace platform {

MemoryPressure::MemoryPressure(Handler handler, GMemoryMonitor* monitor)
    : handler_(std::move(handler)),
      monitor_(monitor ? G_MEMORY_MONITOR(g_object_ref(monitor)) : g_memory_monitor_dup_default()) {
  if (monitor_) {
    handler_id_ = g_signal_connect(monitor_.get(), "low-memory-warning",
                                   G_CALLBACK(&MemoryPressure::OnWarning), this);
  }
}

MemoryPressure::~MemoryPressure() {
  // The monitor may outlive this object, and the signal holds a bare pointer to it.
  if (handler_id_) g_signal_handler_disconnect(monitor_.get(), handler_id_);
}

std::optional<MemoryPressure::Level> MemoryPressure::LevelOf(int monitor_level) {
  // Highest first: 200 misses critical (255) and stops at medium (100).
  if (monitor_level >= G_MEMORY_MONITOR_WARNING_LEVEL_CRITICAL) return Level::kCritical;
  if (monitor_level >= G_MEMORY_MONITOR_WARNING_LEVEL_MEDIUM) return Level::kMedium;
  if (monitor_level >= G_MEMORY_MONITOR_WARNING_LEVEL_LOW) return Level::kLow;
  return std::nullopt;
}

void MemoryPressure::OnWarning(GMemoryMonitor*, GMemoryMonitorWarningLevel level, gpointer self) {
  auto* watcher = static_cast<MemoryPressure*>(self);
  // An empty handler is skipped, since calling it would throw through GLib's C frames.
  if (std::optional<Level> known = LevelOf(level); known && watcher->handler_) {
    watcher->handler_(*known);
  }
}

}  // namespace platform
