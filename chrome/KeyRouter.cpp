#include "chrome/KeyRouter.h"

namespace {

constexpr guint kModifiers = GDK_CONTROL_MASK | GDK_SHIFT_MASK | GDK_MOD1_MASK;

const res::Accelerator* Find(const std::vector<res::Accelerator>& table, guint key, guint mods) {
  for (const res::Accelerator& a : table) {
    if (a.key == key && a.modifiers == mods) return &a;
  }
  return nullptr;
}

}  // namespace

CKeyRouter::CKeyRouter(Gtk::Window& window, const std::vector<res::Accelerator>& table, Runner run)
    : window_(window), table_(table), run_(std::move(run)) {
  // Before the window's own handling, which gives the key to the focused
  // widget.
  key_ = window_.signal_key_press_event().connect(sigc::mem_fun(*this, &CKeyRouter::OnKey), false);
}

CKeyRouter::~CKeyRouter() { key_.disconnect(); }

const res::Accelerator* CKeyRouter::Match(const std::vector<res::Accelerator>& table, guint keyval,
                                          guint state) {
  guint mods = state & kModifiers;
  guint key = gdk_keyval_to_lower(keyval);
  if (key == GDK_KEY_ISO_Left_Tab) key = GDK_KEY_Tab;
  if (const res::Accelerator* a = Find(table, key, mods)) return a;
  // Shift made the symbol ("+" from "="): the symbol's own entry.
  gunichar ch = gdk_keyval_to_unicode(key);
  if ((mods & GDK_SHIFT_MASK) && ch && !g_unichar_isalpha(ch)) {
    return Find(table, key, mods & ~GDK_SHIFT_MASK);
  }
  return nullptr;
}

bool CKeyRouter::OnKey(GdkEventKey* event) {
  const res::Accelerator* entry = Match(table_, event->keyval, event->state);
  if (!entry) return false;
  if (entry->text_first) {
    // The focused widget first: an entry cuts its own text, the completion
    // list closes on Esc, a page pastes into its field. A page that leaves
    // the key unused sends it round again, and then it is not taken.
    if (gtk_window_propagate_key_event(window_.gobj(), event)) return true;
    run_(entry->id);
    return true;  // offered to the focus once: never a second time
  }
  // An id nobody serves (Ctrl+N) goes on to the window's other handlers.
  return run_(entry->id);
}
