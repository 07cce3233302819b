// A drag and drop as the toolkit carries it out between two widgets of the
// program, told through the toolkit's drag signals: drag-begin on the
// source, drag-motion and drag-leave on the destination under the pointer,
// and on a drop the data asked of the source (drag-data-get, into the
// toolkit's own selection data, handed over through a selection of this
// process) and given to the destination (drag-data-received); drag-end on
// the source. The display's pointer is neither grabbed nor moved.
#pragma once

#include <gtkmm.h>
#include <unistd.h>

#include <string>

#include "tests/widget/PointerTest.h"
#include "tests/widget/WidgetTest.h"

namespace test {

class Drag {
 public:
  // A drag of `target` from `source`, allowing `actions` (a drag with Ctrl
  // held allows only the copy).
  Drag(Gtk::Widget& source, const std::string& target, GdkDragAction actions)
      : source_(source), target_(target) {
    GList* targets = g_list_append(nullptr, GDK_ATOM_TO_POINTER(gdk_atom_intern(target.c_str(), FALSE)));
    context_ = gdk_drag_begin_for_device(source.get_window()->gobj(), Pointer(), targets);
    g_list_free(targets);
    GdkDragAction suggested = (actions & GDK_ACTION_COPY) ? GDK_ACTION_COPY : actions;
    gdk_drag_motion(context_, nullptr, GDK_DRAG_PROTO_NONE, 0, 0, suggested, actions,
                    GDK_CURRENT_TIME);
    g_signal_emit_by_name(source.gobj(), "drag-begin", context_);
  }
  ~Drag() {
    g_signal_emit_by_name(source_.gobj(), "drag-end", context_);
    g_object_unref(context_);
    Pump();
  }
  GdkDragContext* context() const { return context_; }
  Drag(const Drag&) = delete;
  Drag& operator=(const Drag&) = delete;

  // The pointer over (x, y) of `dest` (in its allocation's coordinates):
  // the action the destination answers, 0 where nothing can be dropped.
  GdkDragAction Over(Gtk::Widget& dest, int x, int y) {
    gdk_drag_status(context_, GdkDragAction(0), GDK_CURRENT_TIME);
    gboolean handled = FALSE;
    g_signal_emit_by_name(dest.gobj(), "drag-motion", context_, x, y, GDK_CURRENT_TIME, &handled);
    return gdk_drag_context_get_selected_action(context_);
  }
  void Leave(Gtk::Widget& dest) {
    g_signal_emit_by_name(dest.gobj(), "drag-leave", context_, GDK_CURRENT_TIME);
  }
  // The button let go over (x, y) of `dest`, which takes the drop itself
  // without asking the source for data: whether it did.
  bool DropHere(Gtk::Widget& dest, int x, int y) {
    if (!Over(dest, x, y)) return false;
    gboolean taken = FALSE;
    g_signal_emit_by_name(dest.gobj(), "drag-drop", context_, x, y, GDK_CURRENT_TIME, &taken);
    Pump(20);
    return taken;
  }
  // The button let go where nothing takes the drag: the source is told it
  // failed, as the toolkit tells it.
  void Fail() {
    gboolean handled = FALSE;
    g_signal_emit_by_name(source_.gobj(), "drag-failed", context_, GTK_DRAG_RESULT_NO_TARGET, &handled);
    Pump();
  }
  // The data the source gives for the drag's target, "" when none.
  std::string Data() {
    GtkSelectionData* data = Ask();
    std::string text;
    if (data && gtk_selection_data_get_length(data) > 0) {
      text.assign(reinterpret_cast<const char*>(gtk_selection_data_get_data(data)),
                  gtk_selection_data_get_length(data));
    }
    if (data) gtk_selection_data_free(data);
    return text;
  }
  // The button let go over (x, y) of `dest`: as the toolkit drops only
  // where the destination answered with an action, the source's data goes
  // to the destination then, and what it does once the drag is over is
  // waited for. Returns the action, 0 when nothing was dropped.
  GdkDragAction Drop(Gtk::Widget& dest, int x, int y) {
    GdkDragAction action = Over(dest, x, y);
    Leave(dest);
    if (!action) return action;
    GtkSelectionData* data = Ask();
    if (!data) return GdkDragAction(0);
    g_signal_emit_by_name(dest.gobj(), "drag-data-received", context_, x, y, data, 0u,
                          GDK_CURRENT_TIME);
    gtk_selection_data_free(data);
    Pump(20);
    return action;
  }

 private:
  // The toolkit's selection data for the target, filled by the source's
  // drag-data-get: a selection of this process's own offers the target,
  // and converting it asks the source, as a drop does.
  GtkSelectionData* Ask() {
    std::string name = "VEXTRAMO_TEST_DRAG_" + std::to_string(getpid());
    GtkClipboard* selection = gtk_clipboard_get(gdk_atom_intern(name.c_str(), FALSE));
    GtkTargetEntry entry{const_cast<char*>(target_.c_str()), 0, 0};
    gtk_clipboard_set_with_data(
        selection, &entry, 1,
        [](GtkClipboard*, GtkSelectionData* data, guint info, gpointer self) {
          auto* drag = static_cast<Drag*>(self);
          g_signal_emit_by_name(drag->source_.gobj(), "drag-data-get", drag->context_, data, info,
                                GDK_CURRENT_TIME);
        },
        nullptr, this);
    GtkSelectionData* data =
        gtk_clipboard_wait_for_contents(selection, gdk_atom_intern(target_.c_str(), FALSE));
    gtk_clipboard_clear(selection);
    return data;
  }

  Gtk::Widget& source_;
  std::string target_;
  GdkDragContext* context_ = nullptr;
};

// Where a row of a tree sits in the tree's own coordinates, as a drag over
// it is told: the middle of its text, or nearer its top or bottom edge.
inline void RowDragPoint(Gtk::TreeView& tree, const Gtk::TreeModel::Path& path, int* x, int* y,
                         double at = 0.5) {
  Gdk::Rectangle area;
  tree.get_background_area(path, *tree.get_column(0), area);
  int bx = area.get_x() + area.get_width() / 3;
  int by = area.get_y() + static_cast<int>(area.get_height() * at);
  tree.convert_bin_window_to_widget_coords(bx, by, *x, *y);
}

}  // namespace test
