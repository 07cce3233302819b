// Owners for what GLib hands out, so that nothing it allocates is freed by
// hand: a string for g_free, an error for g_error_free, a reference for
// g_object_unref.
#pragma once

#include <glib-object.h>

#include <memory>

namespace platform {

struct GFreeDeleter {
  void operator()(void* memory) const { g_free(memory); }
};
struct GErrorDeleter {
  void operator()(GError* error) const { g_error_free(error); }
};
struct GObjectDeleter {
  void operator()(gpointer object) const { g_object_unref(object); }
};

using GCharPtr = std::unique_ptr<gchar, GFreeDeleter>;
using GErrorPtr = std::unique_ptr<GError, GErrorDeleter>;
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectDeleter>;

// Takes what a call left in its GError** out-parameter:
//   GErrorOut error; g_file_set_contents(..., error.out()); if (error) ...
class GErrorOut {
 public:
  GErrorOut() = default;
  GErrorOut(const GErrorOut&) = delete;
  GErrorOut& operator=(const GErrorOut&) = delete;
  ~GErrorOut() {
    if (error_) g_error_free(error_);
  }
  GError** out() { return &error_; }
  explicit operator bool() const { return error_ != nullptr; }
  const GError* get() const { return error_; }
  const char* message() const { return error_ ? error_->message : ""; }

 private:
  GError* error_ = nullptr;
};

}  // namespace platform
