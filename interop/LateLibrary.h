// Libraries loaded when they are first used rather than with the program:
// each one linked in costs every start its loading before the window can
// show, and only the imports, the exports and the link check need these.
#pragma once

#include <gmodule.h>

#include <cstdio>
#include <string>

namespace interop {

// Looks `name` up in `module` as a `T`: a function, or the address of a
// variable.
template <typename T>
bool Bind(GModule* module, const char* name, T* out) {
  gpointer symbol = nullptr;
  if (!g_module_symbol(module, name, &symbol) || !symbol) return false;
  *out = reinterpret_cast<T>(symbol);
  return true;
}

// The calls `bind` finds in the library `soname`, loaded on the first call
// and kept for the run (what it makes may outlive any one user). Null, with
// why in `*why` when given, when the library or one of the calls is missing.
// Safe from any thread.
template <typename Calls>
const Calls* LibraryCalls(const char* soname, bool (*bind)(GModule*, Calls&), std::string* why) {
  static std::string failure;
  static const Calls* calls = [&]() -> const Calls* {
    GModule* module = g_module_open(soname, G_MODULE_BIND_LAZY);
    if (!module) {
      failure = g_module_error();
      return nullptr;
    }
    static Calls bound{};
    if (!bind(module, bound)) {
      failure = g_module_error();
      g_module_close(module);
      return nullptr;
    }
    g_module_make_resident(module);
    return &bound;
  }();
  if (!calls && why) *why = failure;
  return calls;
}

// As LibraryCalls, for callers that cannot say why to the user: the first
// call that finds them missing tells why on the terminal.
template <typename Calls>
const Calls* LibraryCallsOrTell(const char* soname, bool (*bind)(GModule*, Calls&)) {
  static const Calls* calls = [&] {
    std::string why;
    const Calls* found = LibraryCalls<Calls>(soname, bind, &why);
    if (!found) std::fprintf(stderr, "vextramo: %s\n", why.c_str());
    return found;
  }();
  return calls;
}

}  // namespace interop
