// The group tree's drags. Items go to another group (moved, or copied with
// Ctrl) or to another place in their own; tabs from the tab strip go into a
// group, or onto the root to become a group of their own; groups go onto
// the tab strip. The drop is shown on the row it goes to, and the store is
// changed once the drag is over, so that a question or a failure is told
// with the pointer free.
#include "groups/OneView.h"

#include <algorithm>

#include "platform/I18n.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "tabs/DragTargets.h"

namespace {

// Wider than any screen, well below what the display can make (32767).
constexpr int kMaxRowPictureWidth = 8192;

}  // namespace

void COneView::SetUpDrags() {
  // The tree starts its drags itself (a group and an item offer different
  // data) and takes items of its own and tabs of this program's strip.
  tree_.enable_model_drag_dest({Gtk::TargetEntry(drag::kItemTarget, Gtk::TARGET_SAME_WIDGET),
                                Gtk::TargetEntry(drag::kTabTarget, Gtk::TARGET_SAME_APP)},
                               Gdk::ACTION_MOVE | Gdk::ACTION_COPY);
  // The row a drop goes to, drawn in the selection's colour and thicker
  // than the theme's hairline, so that it shows in a narrow pane.
  auto css = Gtk::CssProvider::create();
  css->load_from_data("treeview.view.dnd { border-color: @theme_selected_bg_color; border-width: 2px; }");
  tree_.get_style_context()->add_provider(css, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  tree_.signal_drag_begin().connect(sigc::mem_fun(*this, &COneView::OnDragBegin), true);
  tree_.signal_drag_end().connect([this](const Glib::RefPtr<Gdk::DragContext>&) {
    dragged_row_ = {};
  });
  // A group or an item let go where nothing takes it: the drag just ends,
  // and its picture goes with it (the toolkit's slide back leaves the
  // picture standing over the tree).
  tree_.signal_drag_failed().connect([](const Glib::RefPtr<Gdk::DragContext>&, Gtk::DragResult) { return true; },
                                     false);
  tree_.signal_drag_data_get().connect(sigc::mem_fun(*this, &COneView::OnDragDataGet), false);
  tree_.signal_drag_data_received().connect(sigc::mem_fun(*this, &COneView::OnDragDataReceived),
                                            false);
}

bool COneView::GroupTree::on_motion_notify_event(GdkEventMotion* event) {
  pane_.OnPointerMotion(event);
  return Gtk::TreeView::on_motion_notify_event(event);
}

bool COneView::GroupTree::on_drag_motion(const Glib::RefPtr<Gdk::DragContext>& context, int x,
                                         int y, guint time) {
  // The tree's own part (scrolling near the edges, opening a group the
  // pointer rests on), then the pane's: the row shown and the answer.
  Gtk::TreeView::on_drag_motion(context, x, y, time);
  return pane_.OnDragMotion(context, x, y, time);
}

bool COneView::GroupTree::on_drag_drop(const Glib::RefPtr<Gdk::DragContext>& context, int x,
                                       int y, guint time) {
  return pane_.OnDragDrop(context, x, y, time);
}

void COneView::OnPointerMotion(GdkEventMotion* event) {
  if (!pressed_row_ || !pressed_row_.is_valid() || !(event->state & GDK_BUTTON1_MASK)) return;
  if (event->window != tree_.get_bin_window()->gobj()) return;
  if (!tree_.drag_check_threshold(static_cast<int>(press_x_), static_cast<int>(press_y_),
                                  static_cast<int>(event->x), static_cast<int>(event->y))) {
    return;
  }
  Gtk::TreeIter it = store_->get_iter(pressed_row_.get_path());
  pressed_row_ = {};
  // A group goes to the tab strip (copied: it stays); an item within the
  // tree, moved unless Ctrl copies it.
  Glib::RefPtr<Gtk::TargetList> targets;
  Gdk::DragAction actions = Gdk::ACTION_COPY;
  if ((*it)[columns_.kind] == kGroupRow) {
    targets = Gtk::TargetList::create({Gtk::TargetEntry(drag::kGroupTarget, Gtk::TARGET_SAME_APP)});
  } else if ((*it)[columns_.kind] == kItemRow) {
    targets = Gtk::TargetList::create({Gtk::TargetEntry(drag::kItemTarget, Gtk::TARGET_SAME_WIDGET)});
    actions = Gdk::ACTION_MOVE | Gdk::ACTION_COPY;
  } else {
    return;
  }
  tree_.drag_begin(targets, actions, 1, reinterpret_cast<GdkEvent*>(event), -1, -1);
}

void COneView::OnDragBegin(const Glib::RefPtr<Gdk::DragContext>& context) {
  // The press selected the row being dragged; it does not open now.
  pressed_row_ = {};
  Gtk::TreeIter it = tree_.get_selection()->get_selected();
  if (!it) return;
  Gtk::TreeModel::Path path = store_->get_path(it);
  dragged_row_ = Gtk::TreeRowReference(store_, path);
  // The row's picture is as wide as the tree's widest row. A row with a very
  // long title would ask the display for a picture wider than it can make,
  // which ends the program: such a drag keeps the toolkit's own picture.
  if (tree_.get_bin_window()->get_width() > kMaxRowPictureWidth) return;
  Cairo::RefPtr<Cairo::Surface> icon = tree_.create_row_drag_icon(path);
  if (!icon) return;
  // Held where it was pressed (the icon has a border of one pixel).
  Gdk::Rectangle area;
  tree_.get_background_area(path, *tree_.get_column(0), area);
  cairo_surface_set_device_offset(icon->cobj(), -(std::max(press_x_, 0.0) + 1),
                                  -(std::clamp(press_y_ - area.get_y(), 0.0, double(area.get_height())) + 1));
  context->set_icon(icon);
}

void COneView::OnDragDataGet(const Glib::RefPtr<Gdk::DragContext>&, Gtk::SelectionData& data,
                             guint, guint) {
  // The tree's own handler would offer a model row.
  g_signal_stop_emission_by_name(tree_.gobj(), "drag-data-get");
  if (!dragged_row_ || !dragged_row_.is_valid()) return;
  Gtk::TreeIter it = store_->get_iter(dragged_row_.get_path());
  int kind = (*it)[columns_.kind];
  std::string target = data.get_target();
  std::string payload;
  if (target == drag::kItemTarget && kind == kItemRow) {
    payload = drag::JoinPair(Glib::ustring((*it->parent())[columns_.name]),
                             Glib::ustring((*it)[columns_.page]));
  } else if (target == drag::kGroupTarget && kind == kGroupRow) {
    payload = Glib::ustring((*it)[columns_.name]);
  } else {
    return;
  }
  data.set(target, 8, reinterpret_cast<const guint8*>(payload.data()),
           static_cast<int>(payload.size()));
}

COneView::DragKind COneView::KindOf(const std::string& target) {
  if (target == drag::kItemTarget) return kItemDrag;
  if (target == drag::kTabTarget) return kTabDrag;
  return kNoDrag;
}

COneView::DragKind COneView::KindOffered(const Glib::RefPtr<Gdk::DragContext>& context) {
  for (const std::string& target : context->list_targets()) {
    if (DragKind kind = KindOf(target)) return kind;
  }
  return kNoDrag;
}

bool COneView::DropPlaceAt(DragKind kind, int x, int y, DropPlace* place) {
  Gtk::TreeModel::Path path;
  Gtk::TreeViewDropPosition position = Gtk::TREE_VIEW_DROP_BEFORE;
  Gtk::TreeIter it;
  if (tree_.get_dest_row_at_pos(x, y, path, position)) it = store_->get_iter(path);
  if (kind == kNoDrag) return false;
  if (!it || it == root_) {
    // The root and the empty space below the rows: a tab becomes a group
    // of its own there; an item has nowhere to go.
    if (kind != kTabDrag) return false;
    place->row = store_->get_path(root_);
    place->position = Gtk::TREE_VIEW_DROP_INTO_OR_AFTER;
    return true;
  }
  int row_kind = (*it)[columns_.kind];
  if (kind == kTabDrag || row_kind == kGroupRow) {
    // Into the group, at its end.
    Gtk::TreeIter group = GroupOf(it);
    if (!group) return false;
    place->row = store_->get_path(group);
    place->position = Gtk::TREE_VIEW_DROP_INTO_OR_AFTER;
    return true;
  }
  if (row_kind != kItemRow) return false;
  // Between items: before or after the one under the pointer.
  place->row = path;
  place->position = position == Gtk::TREE_VIEW_DROP_BEFORE ||
                            position == Gtk::TREE_VIEW_DROP_INTO_OR_BEFORE
                        ? Gtk::TREE_VIEW_DROP_BEFORE
                        : Gtk::TREE_VIEW_DROP_AFTER;
  return true;
}

bool COneView::OnDragMotion(const Glib::RefPtr<Gdk::DragContext>& context, int x, int y,
                            guint time) {
  DragKind kind = KindOffered(context);
  DropPlace place;
  Gdk::DragAction action = Gdk::DragAction(0);
  if (DropPlaceAt(kind, x, y, &place)) {
    Gdk::DragAction offered = context->get_actions();
    if (kind == kTabDrag) {
      action = Gdk::ACTION_COPY;
    } else if (offered & Gdk::ACTION_MOVE) {
      action = Gdk::ACTION_MOVE;  // Ctrl leaves only the copy
    } else if (offered & Gdk::ACTION_COPY) {
      action = Gdk::ACTION_COPY;
    }
  }
  if (action) {
    tree_.set_drag_dest_row(place.row, place.position);
  } else {
    tree_.unset_drag_dest_row();
  }
  context->drag_status(action, time);
  return kind != kNoDrag;
}

bool COneView::OnDragDrop(const Glib::RefPtr<Gdk::DragContext>& context, int x, int y,
                          guint time) {
  tree_.unset_drag_dest_row();
  // The toolkit checks where the data comes from: items from this tree,
  // tabs from this program.
  std::string target = tree_.drag_dest_find_target(context);
  DropPlace place;
  if (!DropPlaceAt(KindOf(target), x, y, &place)) return false;
  tree_.drag_get_data(context, target, time);
  return true;
}

void COneView::OnDragDataReceived(const Glib::RefPtr<Gdk::DragContext>& context, int x, int y,
                                  const Gtk::SelectionData& data, guint, guint time) {
  // The tree's own handler would put a copy of the row into the model; the
  // store decides what the tree shows.
  g_signal_stop_emission_by_name(tree_.gobj(), "drag-data-received");
  DragKind kind = KindOf(data.get_target());
  std::string first, second;
  DropPlace place;
  bool ok = data.get_length() > 0 && drag::SplitPair(data.get_data_as_string(), &first, &second) &&
            DropPlaceAt(kind, x, y, &place);
  std::function<void()> carry_out;
  if (ok && kind == kItemDrag) {
    // first: the item's group, second: its page name.
    Gtk::TreeIter target = store_->get_iter(place.row);
    Gtk::TreeIter group = GroupOf(target);
    std::string to = Glib::ustring((*group)[columns_.name]);
    size_t index = SIZE_MAX;  // a group: at its end
    if ((*target)[columns_.kind] == kItemRow) {
      // Places are the store's: a search may show only some of the items.
      std::vector<groups::GroupItem> items = groups::ReadGroupItems(to);
      auto place_of = [&items](const std::string& page) {
        size_t i = 0;
        while (i < items.size() && items[i].name != page) ++i;
        return i;
      };
      index = place_of(Glib::ustring((*target)[columns_.page]));
      if (place.position == Gtk::TREE_VIEW_DROP_AFTER) ++index;
      // Within its own group the item leaves its place first.
      if (platform::Registry::Fold(to) == platform::Registry::Fold(first) &&
          place_of(second) < index) {
        --index;
      }
    }
    bool copy = context->get_selected_action() == Gdk::ACTION_COPY;
    carry_out = [this, first, second, to, index, copy] { MoveItem(first, second, to, index, copy); };
  } else if (ok && kind == kTabDrag) {
    // first: the tab's address, second: its title.
    groups::TabPage page{first, second};
    Gtk::TreeIter target = store_->get_iter(place.row);
    if (target == root_) {
      carry_out = [this, page] { SaveTabPageAsGroup(page); };
    } else {
      std::string group = Glib::ustring((*target)[columns_.name]);
      carry_out = [this, page, group] { AddTabPage(page, group); };
    }
  }
  context->drag_finish(static_cast<bool>(carry_out), false, time);
  if (carry_out) Glib::signal_idle().connect_once(sigc::track_obj(carry_out, *this));
}

void COneView::MoveItem(const std::string& from, const std::string& page, const std::string& to,
                        size_t index, bool copy) {
  if (long e = groups::MoveGroupItem(from, page, to, index, copy)) {
    platform::ShowStoreFailure(Owner(), platform::Compose(_("项目“%1”没有移到分组“%2”。"), {page, to}), e);
    return;
  }
  RefreshGroup(to);
  if (to != from) RefreshGroup(from);
  if (Gtk::TreeIter shown = FindGroup(to)) tree_.expand_row(store_->get_path(shown), false);
}

void COneView::AddTabPage(const groups::TabPage& page, const std::string& group) {
  // As 添加到分组栏 adds the current tab: the address names the item.
  if (long e = groups::AddTabPageToGroup(group, page)) {
    platform::ShowStoreFailure(Owner(), platform::Compose(_("当前标签没有添加到分组“%1”。"), {group}), e);
    return;
  }
  RefreshGroup(group);
  if (Gtk::TreeIter shown = FindGroup(group)) tree_.expand_row(store_->get_path(shown), false);
}

void COneView::SaveTabPageAsGroup(const groups::TabPage& page) {
  // Named as the open tabs are saved as a group: a name of an existing
  // group is asked about first, and then that group holds only the page.
  std::string name = ChooseGroupForSave();
  if (name.empty()) return;
  bool exists = groups::GroupExists(name);
  long e = exists ? groups::ReplaceGroupWithTabPages(name, {page})
                  : groups::SaveTabPagesToGroup(name, {page});
  if (e) {
    platform::ShowStoreFailure(Owner(), platform::Compose(_("当前标签没有保存为分组“%1”。"), {name}), e);
    return;
  }
  if (exists) {
    RefreshGroup(name);
    OfferUndo(platform::Compose(_("已用当前标签替换分组: %1"), {name}));
    return;
  }
  ShowNewGroup(name);
  // The new group in sight where it was dropped.
  if (search_words_.empty()) tree_.expand_row(store_->get_path(root_), false);
  imported_.emit(name);
}
