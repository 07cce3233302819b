// The tab strip's drags: a tab pulled out of the row carries its page's
// address and title (the group tree adds it to a group), and let go on the
// row it moves there; a group dropped on the row is handed up to be opened
// as a click on it opens it. The pages above the row take no part: only the
// row is a place to drop.
#include "tabs/BrowserTabCtrl.h"
#include "tabs/DragTargets.h"

#include <algorithm>

namespace {

bool OffersOurs(GdkDragContext* context) {
  for (GList* l = gdk_drag_context_list_targets(context); l; l = l->next) {
    gchar* name = gdk_atom_name(GDK_POINTER_TO_ATOM(l->data));
    std::string target = name ? name : "";
    g_free(name);
    if (target == drag::kTabTarget || target == drag::kGroupTarget || target == drag::kItemTarget) {
      return true;
    }
  }
  return false;
}

// The drop sites below `widget` that are web views.
void CollectWebViews(GtkWidget* widget, std::vector<GtkWidget*>* found) {
  static const GType web_view = g_type_from_name("WebKitWebViewBase");
  if (web_view && g_type_is_a(G_OBJECT_TYPE(widget), web_view)) {
    found->push_back(widget);
    return;
  }
  if (!GTK_IS_CONTAINER(widget)) return;
  gtk_container_forall(
      GTK_CONTAINER(widget),
      [](GtkWidget* child, gpointer out) {
        CollectWebViews(child, static_cast<std::vector<GtkWidget*>*>(out));
      },
      found);
}

}  // namespace

gboolean CBrowserTabCtrl::OnAnyDrag(GSignalInvocationHint* hint, guint count, const GValue* params,
                                    gpointer strip) {
  if (count < 2) return TRUE;
  auto* context = GDK_DRAG_CONTEXT(g_value_get_object(&params[1]));
  if (context && OffersOurs(context)) {
    static const guint begin = g_signal_lookup("drag-begin", GTK_TYPE_WIDGET);
    static_cast<CBrowserTabCtrl*>(strip)->ClosePagesToDrops(hint->signal_id == begin);
  }
  return TRUE;  // told of every drag
}

void CBrowserTabCtrl::ClosePagesToDrops(bool closed) {
  if (!closed) {
    // The drop sites as the engine makes them: its own targets, and the
    // drag followed by its own handlers (no default behaviour, so the
    // actions given here are not consulted).
    for (ClosedSite& site : closed_to_drops_) {
      GtkWidget* view = GTK_WIDGET(site.view);
      gtk_drag_dest_set(view, GtkDestDefaults(0), nullptr, 0,
                        GdkDragAction(GDK_ACTION_COPY | GDK_ACTION_MOVE | GDK_ACTION_LINK));
      gtk_drag_dest_set_target_list(view, site.targets);
      if (site.targets) gtk_target_list_unref(site.targets);
      g_object_unref(site.view);
    }
    closed_to_drops_.clear();
    return;
  }
  if (!closed_to_drops_.empty()) return;
  // A page that is no drop site passes the drag on to the strip.
  std::vector<GtkWidget*> views;
  for (const Face& face : faces_) CollectWebViews(GTK_WIDGET(face.pane->gobj()), &views);
  for (GtkWidget* view : views) {
    GtkTargetList* targets = gtk_drag_dest_get_target_list(view);
    if (!targets) continue;
    closed_to_drops_.push_back({G_OBJECT(g_object_ref(view)), gtk_target_list_ref(targets)});
    gtk_drag_dest_unset(view);
  }
}

void CBrowserTabCtrl::SetUpDrags() {
  drag_begin_hook_ = g_signal_add_emission_hook(g_signal_lookup("drag-begin", GTK_TYPE_WIDGET), 0,
                                                &CBrowserTabCtrl::OnAnyDrag, this, nullptr);
  drag_end_hook_ = g_signal_add_emission_hook(g_signal_lookup("drag-end", GTK_TYPE_WIDGET), 0,
                                              &CBrowserTabCtrl::OnAnyDrag, this, nullptr);
  add_events(Gdk::BUTTON_RELEASE_MASK | Gdk::BUTTON1_MOTION_MASK);
  // A tab let go where nothing takes it: the drag just ends. Handled ahead
  // of the notebook's own handler, which is for tabs it detaches itself
  // (this strip never does) and reads one that is not there.
  signal_drag_failed().connect([](const Glib::RefPtr<Gdk::DragContext>&, Gtk::DragResult) { return true; },
                               false);
  // Only this program's groups; the motion, the highlight and the drop are
  // the strip's own, so that the pages above the row take nothing.
  drag_dest_set({Gtk::TargetEntry(drag::kGroupTarget, Gtk::TARGET_SAME_APP),
                 Gtk::TargetEntry(drag::kTabTarget, Gtk::TARGET_SAME_WIDGET)},
                Gtk::DestDefaults(0), Gdk::ACTION_COPY);
}

bool CBrowserTabCtrl::on_button_release_event(GdkEventButton* event) {
  if (event->button == 1) pressed_on_tab_ = false;
  if (event->button == 1 && !drag_tab_id_) pressed_tab_id_ = 0;
  return Gtk::Notebook::on_button_release_event(event);
}

void CBrowserTabCtrl::MaybeStartTabDrag(GdkEventMotion* event, int x, int y) {
  if (!pressed_on_tab_ || !(event->state & GDK_BUTTON1_MASK)) return;
  if (!drag_check_threshold(press_x_, press_y_, x, y)) return;
  pressed_on_tab_ = false;
  auto targets = Gtk::TargetList::create({Gtk::TargetEntry(drag::kTabTarget, Gtk::TARGET_SAME_APP)});
  drag_begin(targets, Gdk::ACTION_COPY, 1, reinterpret_cast<GdkEvent*>(event), -1,
                              -1);
}

void CBrowserTabCtrl::on_drag_begin(const Glib::RefPtr<Gdk::DragContext>& context) {
  // The tab pressed (which the press made current).
  CTab* tab = model_.tab(model_.IndexOfId(pressed_tab_id_));
  if (!tab) tab = model_.current_tab();
  drag_tab_id_ = tab ? tab->id() : 0;
  // The tab's face goes along under the pointer.
  CBrowserTabLabel* label = TabLabel(model_.IndexOfId(drag_tab_id_));
  if (!label || label->get_allocated_width() <= 1) return;
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, label->get_allocated_width(),
                                             label->get_allocated_height());
  auto cr = Cairo::Context::create(surface);
  gtk_widget_draw(GTK_WIDGET(label->gobj()), cr->cobj());
  // Held where it was pressed.
  Gdk::Rectangle r = TabRect(model_.IndexOfId(drag_tab_id_));
  int hot_x = std::clamp(press_x_ - r.get_x(), 0, label->get_allocated_width());
  int hot_y = std::clamp(press_y_ - r.get_y(), 0, label->get_allocated_height());
  cairo_surface_set_device_offset(surface->cobj(), -hot_x, -hot_y);
  context->set_icon(surface);
}

void CBrowserTabCtrl::on_drag_data_get(const Glib::RefPtr<Gdk::DragContext>&,
                                       Gtk::SelectionData& data, guint, guint) {
  if (data.get_target() != drag::kTabTarget) return;
  CTab* tab = model_.tab(model_.IndexOfId(drag_tab_id_));
  if (!tab) return;
  // What the tab shows; a tab that has not loaded, or has only begun to,
  // knows the address and title it stands for.
  CTab::Snapshot shown = tab->snapshot();
  std::string payload = drag::JoinPair(shown.address, shown.title);
  data.set(drag::kTabTarget, 8, reinterpret_cast<const guint8*>(payload.data()),
           static_cast<int>(payload.size()));
}

void CBrowserTabCtrl::on_drag_end(const Glib::RefPtr<Gdk::DragContext>&) {
  drag_tab_id_ = 0;
  pressed_tab_id_ = 0;
  // The pointer left the tab while the drag held it.
  SetHover(-1);
}

bool CBrowserTabCtrl::Offers(const Glib::RefPtr<Gdk::DragContext>& context, const char* target) {
  for (const std::string& offered : context->list_targets()) {
    if (offered == target) return true;
  }
  return false;
}

int CBrowserTabCtrl::TabRowTop() const {
  int current = model_.current();
  if (current < 0 || current >= static_cast<int>(faces_.size())) return -1;
  // The tabs run along the bottom, under the current tab's page.
  Gtk::Box& pane = *faces_[current].pane;
  int px = 0, py = 0;
  if (!pane.translate_coordinates(*const_cast<CBrowserTabCtrl*>(this), 0, 0, px, py)) return -1;
  return py + pane.get_allocated_height();
}

bool CBrowserTabCtrl::InTabRow(int, int y) const {
  int top = TabRowTop();
  return top >= 0 && y >= top && y < get_allocated_height();
}

void CBrowserTabCtrl::SetDropHighlight(bool on) {
  if (on == drop_highlight_) return;
  drop_highlight_ = on;
  queue_draw();
}

bool CBrowserTabCtrl::DragsOwnTab(const Glib::RefPtr<Gdk::DragContext>& context) {
  // A tab of this strip is being dragged from the time the drag began.
  return drag_tab_id_ && Offers(context, drag::kTabTarget);
}

int CBrowserTabCtrl::MoveTarget(int x, int y) const {
  int at = TabAt(x, y);
  if (at >= 0) return at;
  Gdk::Rectangle last = TabRect(model_.count() - 1);
  return x >= last.get_x() + last.get_width() ? model_.count() - 1 : -1;
}

bool CBrowserTabCtrl::on_drag_motion(const Glib::RefPtr<Gdk::DragContext>& context, int x, int y,
                                     guint time) {
  if (DragsOwnTab(context)) {
    bool movable = InTabRow(x, y) && MoveTarget(x, y) >= 0;
    context->drag_status(movable ? Gdk::ACTION_COPY : Gdk::DragAction(0), time);
    return movable;
  }
  bool here = Offers(context, drag::kGroupTarget) && InTabRow(x, y);
  SetDropHighlight(here);
  context->drag_status(here ? Gdk::ACTION_COPY : Gdk::DragAction(0), time);
  return here;
}

void CBrowserTabCtrl::on_drag_leave(const Glib::RefPtr<Gdk::DragContext>&, guint) {
  SetDropHighlight(false);
}

bool CBrowserTabCtrl::on_drag_drop(const Glib::RefPtr<Gdk::DragContext>& context, int x, int y,
                                   guint time) {
  SetDropHighlight(false);
  if (DragsOwnTab(context)) {
    // The strip's own tab needs no data: it moves where it was let go.
    int from = model_.IndexOfId(drag_tab_id_);
    int to = InTabRow(x, y) ? MoveTarget(x, y) : -1;
    context->drag_finish(from >= 0 && to >= 0, false, time);
    if (from >= 0 && to >= 0) model_.Move(from, to);
    return true;
  }
  // The toolkit checks that the group comes from this program.
  std::string target = drag_dest_find_target(context);
  if (target != drag::kGroupTarget || !InTabRow(x, y)) return false;
  drag_get_data(context, target, time);
  return true;
}

void CBrowserTabCtrl::on_drag_data_received(const Glib::RefPtr<Gdk::DragContext>& context, int,
                                            int, const Gtk::SelectionData& data, guint,
                                            guint time) {
  std::string name = data.get_length() > 0 && data.get_target() == drag::kGroupTarget
                         ? data.get_data_as_string()
                         : std::string();
  context->drag_finish(!name.empty(), false, time);
  if (name.empty()) return;
  // Opened once the drag is over: the group may bring a message box.
  Glib::signal_idle().connect_once(
      sigc::track_obj([this, name] { group_dropped_.emit(name); }, *this));
}

bool CBrowserTabCtrl::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  bool drawn = Gtk::Notebook::on_draw(cr);
  if (!drop_highlight_) return drawn;
  // The whole tab row framed in the theme's selection colour.
  int top = TabRowTop();
  if (top < 0) return drawn;
  Gdk::RGBA color("#3584e4");
  get_style_context()->lookup_color("theme_selected_bg_color", color);
  cr->save();
  Gdk::Cairo::set_source_rgba(cr, color);
  cr->set_line_width(2);
  cr->rectangle(1, top + 1, get_allocated_width() - 2, get_allocated_height() - top - 2);
  cr->stroke();
  cr->restore();
  return drawn;
}
