// A memory monitor of the test's own, in place of the system's: it warns
// when the test says so, through the signal the system's monitor raises.
#pragma once

#include <gio/gio.h>

#include "platform/GLibOwners.h"

namespace test {

struct FakeMemoryMonitor {
  GObject parent;
};
struct FakeMemoryMonitorClass {
  GObjectClass parent;
};

inline GType FakeMemoryMonitorType() {
  static const GType type = [] {
    GType t = g_type_register_static_simple(G_TYPE_OBJECT, "VxTestMemoryMonitor",
                                            sizeof(FakeMemoryMonitorClass), nullptr,
                                            sizeof(FakeMemoryMonitor), nullptr, GTypeFlags(0));
    // A memory monitor is initable first.
    static const GInterfaceInfo initable{[](gpointer iface, gpointer) {
                                           static_cast<GInitableIface*>(iface)->init =
                                               [](GInitable*, GCancellable*, GError**) -> gboolean {
                                             return TRUE;
                                           };
                                         },
                                         nullptr, nullptr};
    static const GInterfaceInfo monitor{nullptr, nullptr, nullptr};
    g_type_add_interface_static(t, G_TYPE_INITABLE, &initable);
    g_type_add_interface_static(t, G_TYPE_MEMORY_MONITOR, &monitor);
    return t;
  }();
  return type;
}

inline platform::GObjectPtr<GMemoryMonitor> MakeFakeMemoryMonitor() {
  return platform::GObjectPtr<GMemoryMonitor>(
      G_MEMORY_MONITOR(g_object_new(FakeMemoryMonitorType(), nullptr)));
}

// A warning of `level` (GLib's numbers: 50 low, 100 medium, 255 critical).
inline void WarnOfMemory(GMemoryMonitor* monitor, int level) {
  g_signal_emit_by_name(monitor, "low-memory-warning", static_cast<GMemoryMonitorWarningLevel>(level));
}

}  // namespace test
