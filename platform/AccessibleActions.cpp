#include "platform/AccessibleActions.h"

#include <gtk/gtk-a11y.h>
#include <gtk/gtk.h>

#include <map>

namespace platform {
namespace {

using DoAction = gboolean (*)(AtkAction*, gint);

// The toolkit's own action of each accessible type that was given the rule.
std::map<GType, DoAction>& Originals() {
  static std::map<GType, DoAction> originals;
  return originals;
}

DoAction OriginalFor(GType type) {
  for (GType t = type; t; t = g_type_parent(t)) {
    auto it = Originals().find(t);
    if (it != Originals().end()) return it->second;
  }
  return nullptr;
}

struct Pending {
  AtkAction* action;
  gint index;
  DoAction run;
};

gboolean Deferred(AtkAction* action, gint index) {
  DoAction run = OriginalFor(G_OBJECT_TYPE(action));
  if (!run) return FALSE;
  // The same refusals the control would give, answered now.
  if (index < 0 || index >= atk_action_get_n_actions(action)) return FALSE;
  GtkWidget* widget = gtk_accessible_get_widget(GTK_ACCESSIBLE(action));
  if (!widget || !gtk_widget_is_sensitive(widget) || !gtk_widget_get_visible(widget)) return FALSE;
  auto* pending = new Pending{ATK_ACTION(g_object_ref(action)), index, run};
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        auto* p = static_cast<Pending*>(data);
        // A control that went away meanwhile leaves an accessible without one.
        if (gtk_accessible_get_widget(GTK_ACCESSIBLE(p->action))) p->run(p->action, p->index);
        return G_SOURCE_REMOVE;
      },
      pending,
      [](gpointer data) {
        auto* p = static_cast<Pending*>(data);
        g_object_unref(p->action);
        delete p;
      });
  return TRUE;
}

}  // namespace

void DeferAccessibleActions() {
  const GType types[] = {
      GTK_TYPE_BUTTON_ACCESSIBLE,          GTK_TYPE_TOGGLE_BUTTON_ACCESSIBLE,
      GTK_TYPE_RADIO_BUTTON_ACCESSIBLE,    GTK_TYPE_MENU_BUTTON_ACCESSIBLE,
      GTK_TYPE_LINK_BUTTON_ACCESSIBLE,     GTK_TYPE_MENU_ITEM_ACCESSIBLE,
      GTK_TYPE_CHECK_MENU_ITEM_ACCESSIBLE, GTK_TYPE_RADIO_MENU_ITEM_ACCESSIBLE,
      GTK_TYPE_ENTRY_ACCESSIBLE,           GTK_TYPE_EXPANDER_ACCESSIBLE,
  };
  // Every class first, so that none copies an action already replaced.
  for (GType type : types) g_type_class_ref(type);
  for (GType type : types) {
    gpointer klass = g_type_class_peek(type);
    auto* iface = static_cast<AtkActionIface*>(g_type_interface_peek(klass, ATK_TYPE_ACTION));
    if (!iface || !iface->do_action || iface->do_action == Deferred) continue;
    Originals()[type] = iface->do_action;
    iface->do_action = Deferred;
  }
}

}  // namespace platform
