// Shared pieces of the tab group tests: a main window over a store of its
// own, a script that answers the dialogs the program shows one after the
// other, and the mouse as a person uses it on the group tree and the lists.
#pragma once

#include <algorithm>
#include <gtest/gtest.h>
#include <gtkmm.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frame/MainFrame.h"
#include "groups/GroupEditorDlg.h"
#include "groups/GroupStore.h"
#include "groups/ImportPreviewDlg.h"
#include "groups/ImportProgressDlg.h"
#include "platform/Modal.h"
#include "res/resource.h"
#include "tests/fakes/FakeWebControl.h"
#include "tests/widget/WidgetTest.h"

namespace groups {
inline void PrintTo(const GroupItem& item, std::ostream* os) {
  *os << "{\"" << item.name << "\", \"" << item.address << "\"}";
}
}  // namespace groups

namespace test {

using Names = std::vector<std::string>;
using Items = std::vector<groups::GroupItem>;

// Leaves the option key holding only `token`; nothing at all for "".
inline void SetOption(const char* option_key, const std::string& token) {
  platform::Key k;
  platform::Store().CreateKey(
      platform::Hive::LocalMachine,
      platform::KeyPath::Parse(std::string(settings::kRoot) + "\\" + option_key), &k);
  std::string name;
  while (platform::Store().EnumValue(k, 0, &name, nullptr) == 0)
    platform::Store().DeleteValue(k, name);
  if (!token.empty()) platform::Store().SetValue(k, token, token);
}

// Answers the dialogs shown from now on, in order: each step gets the next
// dialog and acts on it as a person would. Message boxes are recorded.
// A dialog beyond the script fails the test and is closed.
class DialogScript {
 public:
  using Step = std::function<void(Gtk::Dialog&)>;

  DialogScript() {
    previous_ = platform::SetModalResponder([this](Gtk::Dialog& d) { Answer(d); });
  }
  ~DialogScript() { platform::SetModalResponder(previous_); }

  DialogScript& Then(Step step) {
    steps_.push_back(std::move(step));
    progress_text_.emplace_back();
    return *this;
  }
  // The next dialog is the import's progress dialog saying `text`. That
  // dialog comes only for a step that takes a while, which depends on the
  // machine: unless the script waits for it, it is left to end by itself.
  DialogScript& Progress(const std::string& text, Step step) {
    Then(std::move(step));
    progress_text_.back() = text;
    return *this;
  }
  // The next dialog is a message box; it is recorded and answered with the
  // button labelled `press`.
  DialogScript& Box(std::string press = "确定") {
    return Then([this, press](Gtk::Dialog& d) {
      auto* box = dynamic_cast<Gtk::MessageDialog*>(&d);
      if (!box) {
        // Closed, so that the test goes on to fail instead of waiting.
        ADD_FAILURE() << "expected a message box, got \"" << d.get_title() << "\"";
        d.response(Gtk::RESPONSE_DELETE_EVENT);
        return;
      }
      AnswerBox(*box, press);
    });
  }
  // A message box shown from inside a step (the dialog that stays open
  // shows it while the step presses its button): recorded and answered.
  void AnswerBox(Gtk::MessageDialog& box, const std::string& press) {
    ShownBox shown;
    shown.caption = box.get_title();
    shown.text = box.property_text().get_value();
    platform::FindWidget<Gtk::Button>(box, [&](Gtk::Button& b) {
      shown.buttons.push_back(b.get_label());
      return false;
    });
    boxes_.push_back(shown);
    Gtk::Button* button = platform::FindButton(box, press);
    ASSERT_NE(button, nullptr) << press;
    button->clicked();
  }

  const std::vector<ShownBox>& boxes() const { return boxes_; }
  // Steps no dialog came for.
  size_t left() const { return steps_.size() - next_; }
  size_t shown() const { return next_ + extra_; }

 private:
  void Answer(Gtk::Dialog& d) {
    if (auto* progress = dynamic_cast<CImportProgressDlg*>(&d)) {
      if (next_ >= steps_.size() || progress->text_label().get_text() != progress_text_[next_])
        return;
    }
    if (next_ >= steps_.size()) {
      ++extra_;
      ADD_FAILURE() << "a dialog the script did not expect: \"" << d.get_title() << "\"";
      if (auto* box = dynamic_cast<Gtk::MessageDialog*>(&d)) {
        ADD_FAILURE() << "  it says: " << box->property_text().get_value();
      }
      d.response(Gtk::RESPONSE_DELETE_EVENT);
      return;
    }
    Step step = steps_[next_++];
    step(d);
  }

  std::vector<Step> steps_;
  std::vector<std::string> progress_text_;  // per step: "" unless it is for a progress dialog
  size_t next_ = 0;
  size_t extra_ = 0;
  std::vector<ShownBox> boxes_;
  platform::ModalResponder previous_;
};

// The import's preview, answered with the button labelled `press` ("全部添加",
// "只添加新项目", "替换分组" or "取消").
inline DialogScript::Step PreviewPressing(const std::string& press) {
  return [press](Gtk::Dialog& d) {
    ASSERT_NE(dynamic_cast<CImportPreviewDlg*>(&d), nullptr) << "got \"" << d.get_title() << "\"";
    Gtk::Button* button = platform::FindButton(d, press);
    ASSERT_NE(button, nullptr) << press;
    button->clicked();
  };
}

// Waits until a widget is on screen with its size, as a person sees it.
inline void WaitShown(Gtk::Widget& w) {
  PumpUntil([&] { return w.get_mapped() && w.get_allocated_height() > 1; }, 5000);
  Pump();
}

// Event times: far apart, so that no two clicks make a double click unless
// a test says so.
inline guint32 NextEventTime(guint32 gap = 1000) {
  static guint32 time = 100000;
  time += gap;
  return time;
}

// A mouse button event at (x, y) of a widget's own window, delivered as the
// display would.
inline void SendButton(GdkWindow* window, double x, double y, guint button, GdkEventType type,
                       guint32 time) {
  GdkDisplay* display = gdk_display_get_default();
  GdkEvent* e = gdk_event_new(type);
  e->button.window = GDK_WINDOW(g_object_ref(window));
  e->button.send_event = TRUE;
  e->button.time = time;
  e->button.x = x;
  e->button.y = y;
  int rx = 0, ry = 0;
  gdk_window_get_root_coords(window, static_cast<int>(x), static_cast<int>(y), &rx, &ry);
  e->button.x_root = rx;
  e->button.y_root = ry;
  e->button.button = button;
  e->button.state = type == GDK_BUTTON_RELEASE ? GdkModifierType(button == 1   ? GDK_BUTTON1_MASK
                                                                 : button == 3 ? GDK_BUTTON3_MASK
                                                                               : 0)
                                               : GdkModifierType(0);
  gdk_event_set_device(e, gdk_seat_get_pointer(gdk_display_get_default_seat(display)));
  gtk_main_do_event(e);
  gdk_event_free(e);
}

// The window that receives a widget's mouse events: its own, or the input
// window it keeps inside its parent's.
inline GdkWindow* EventWindowOf(Gtk::Widget& widget) {
  if (!widget.get_window()) return nullptr;
  GdkWindow* parent = widget.get_window()->gobj();
  if (widget.get_has_window()) return parent;
  for (GList* l = gdk_window_peek_children(parent); l; l = l->next) {
    gpointer owner = nullptr;
    gdk_window_get_user_data(GDK_WINDOW(l->data), &owner);
    if (owner == widget.gobj()) return GDK_WINDOW(l->data);
  }
  return parent;
}

// The pointer moving to (x, y) of a window, as it does before a click.
inline void SendMotion(GdkWindow* window, double x, double y, guint32 time) {
  GdkDisplay* display = gdk_display_get_default();
  GdkEvent* e = gdk_event_new(GDK_MOTION_NOTIFY);
  e->motion.window = GDK_WINDOW(g_object_ref(window));
  e->motion.send_event = TRUE;
  e->motion.time = time;
  e->motion.x = x;
  e->motion.y = y;
  int rx = 0, ry = 0;
  gdk_window_get_root_coords(window, static_cast<int>(x), static_cast<int>(y), &rx, &ry);
  e->motion.x_root = rx;
  e->motion.y_root = ry;
  gdk_event_set_device(e, gdk_seat_get_pointer(gdk_display_get_default_seat(display)));
  gtk_main_do_event(e);
  gdk_event_free(e);
}

// Where a row of a tree or list sits in its bin window: the middle of its
// text, or a point below the last row for an invalid path.
inline void RowPoint(Gtk::TreeView& tree, const Gtk::TreeModel::Path& path, double* x, double* y) {
  Gdk::Rectangle area;
  tree.get_cell_area(path, *tree.get_column(0), area);
  *x = area.get_x() + area.get_width() / 3.0;
  *y = area.get_y() + area.get_height() / 2.0;
}

// A click (press and release) on a point of a tree's rows.
inline void ClickAt(Gtk::TreeView& tree, double x, double y, guint button = 1, guint32 time = 0) {
  if (!time) time = NextEventTime();
  GdkWindow* bin = tree.get_bin_window()->gobj();
  SendMotion(bin, x, y, time - 100);
  Pump();
  SendButton(bin, x, y, button, GDK_BUTTON_PRESS, time);
  SendButton(bin, x, y, button, GDK_BUTTON_RELEASE, time + 30);
  Pump();
}

inline void ClickRow(Gtk::TreeView& tree, const Gtk::TreeModel::Path& path, guint button = 1) {
  double x = 0, y = 0;
  RowPoint(tree, path, &x, &y);
  ClickAt(tree, x, y, button);
}

// Two clicks as one double click: the second press comes with the
// display's double-click event.
inline void DoubleClickRow(Gtk::TreeView& tree, const Gtk::TreeModel::Path& path) {
  double x = 0, y = 0;
  RowPoint(tree, path, &x, &y);
  guint32 t = NextEventTime();
  GdkWindow* bin = tree.get_bin_window()->gobj();
  SendButton(bin, x, y, 1, GDK_BUTTON_PRESS, t);
  SendButton(bin, x, y, 1, GDK_BUTTON_RELEASE, t + 40);
  SendButton(bin, x, y, 1, GDK_BUTTON_PRESS, t + 120);
  SendButton(bin, x, y, 1, GDK_2BUTTON_PRESS, t + 120);
  SendButton(bin, x, y, 1, GDK_BUTTON_RELEASE, t + 160);
  Pump();
}

// The field as a person leaves it after selecting all of it and typing.
inline void Retype(Gtk::Entry& entry, const std::string& text) {
  entry.grab_focus();
  entry.set_text(text);
  entry.set_position(-1);
}

// Text typed at the end of what a field holds, as after a click behind it.
inline void TypeAtEnd(Gtk::Entry& entry, const std::string& text) {
  int position = entry.get_text_length();
  entry.insert_text(text, -1, position);
  entry.set_position(-1);
}

// The rows the group editor shows: page name and address.
inline Items EditorRows(CGroupEditorDlg& editor) {
  Items rows;
  for (const Gtk::TreeRow& row : editor.rows()->children()) {
    rows.push_back(
        {Glib::ustring(row[editor.columns().page]), Glib::ustring(row[editor.columns().address])});
  }
  return rows;
}

// The items of a popup menu as shown: their labels without mnemonic marks,
// "-" for a separator.
inline Names MenuLabels(Gtk::Menu& menu) {
  Names labels;
  for (Gtk::Widget* child : menu.get_children()) {
    if (dynamic_cast<Gtk::SeparatorMenuItem*>(child)) {
      labels.push_back("-");
    } else if (auto* item = dynamic_cast<Gtk::MenuItem*>(child)) {
      labels.push_back(test::MenuItemText(*item));
    }
  }
  return labels;
}

inline Gtk::MenuItem* MenuItemLabelled(Gtk::Menu& menu, const std::string& shown) {
  Names labels = MenuLabels(menu);
  auto children = menu.get_children();
  for (size_t i = 0; i < labels.size(); ++i) {
    if (labels[i] == shown) return dynamic_cast<Gtk::MenuItem*>(children[i]);
  }
  return nullptr;
}

// Chooses an item of an open popup menu, as a click on it does.
inline void ChooseMenuItem(Gtk::Menu& menu, const std::string& shown) {
  Gtk::MenuItem* item = MenuItemLabelled(menu, shown);
  ASSERT_NE(item, nullptr) << shown;
  menu.activate_item(*item, true);
  Pump();
}

}  // namespace test

namespace test {

// A main window over a store of its own, with helpers to look at the group
// tree, the group menu and the tabs as a person sees them.
class GroupWindowTest : public ::testing::Test {
 protected:
  void TearDown() override {
    frame_.reset();
    Pump();
  }
  // Stores groups (each with its items) before the window opens.
  static void Store(const std::string& group, const Items& items) {
    if (items.empty()) groups::ReadGroupItems(group);  // the key alone
    for (const auto& item : items)
      ASSERT_EQ(groups::WriteGroupItem(group, item.name, item.address), 0);
  }
  void Open() {
    frame_ = std::make_unique<CMainFrame>();
    frame_->show();
    Pump(30);
    WaitShown(tree());
  }
  COneView& pane() { return frame_->group_tree(); }
  Gtk::TreeView& tree() { return pane().tree(); }
  CBrowserTabCtrl& strip() { return frame_->GetTabView()->strip(); }
  Names Addresses() {
    Names out;
    for (int i = 0; i < strip().tab_count(); ++i) out.push_back(strip().tab_address(i));
    return out;
  }
  Names Captions() {
    Names out;
    for (int i = 0; i < strip().tab_count(); ++i)
      out.push_back(strip().model().tab(i)->creation_caption());
    return out;
  }
  // Tabs showing these addresses, after the start tab.
  void OpenTabs(const Names& addresses) {
    for (const auto& a : addresses) strip().AddTab("", a, true);
    Pump();
  }
  Names TreeGroups() { return pane().GroupNames(); }
  // The group menu's items after its three commands and the separator.
  Names MenuGroups() {
    Gtk::Menu* menu = frame_->menus().Popup(frame_->menu_bar(), 5);
    // The groups follow the menu's commands and their separator.
    Names labels = MenuLabels(*menu);
    auto separator = std::find(labels.begin(), labels.end(), "-");
    return Names(separator == labels.end() ? labels.end() : separator + 1, labels.end());
  }
  std::vector<int> MenuIds() {
    std::vector<int> ids;
    for (const auto& [id, entry] : frame_->group_menu_entries()) ids.push_back(id);
    return ids;
  }
  Gtk::TreeModel::Path RootPath() { return pane().model()->get_path(pane().root()); }
  // The path of the root's child at `index`; the root is opened first, as
  // a person opens it to see the groups.
  Gtk::TreeModel::Path GroupPath(int index) {
    tree().expand_row(RootPath(), false);
    Pump();
    Gtk::TreeModel::Path path = RootPath();
    path.push_back(index);
    return path;
  }
  // Two groups of titled pages: "Alpha" (two items, the second untitled)
  // and "新闻" (one).
  void StoreTitled() {
    ASSERT_EQ(groups::SaveTabPagesToGroup("Alpha", {{"http://a0.test/", "首页 Alpha"},
                                                    {"http://a1.test/", ""}}),
              0);
    ASSERT_EQ(groups::SaveTabPagesToGroup("新闻", {{"http://news.test/", "今日新闻"}}), 0);
  }
  // Group `index` opened to show its items.
  void Expand(int index) {
    tree().expand_row(GroupPath(index), false);
    Pump();
  }
  // The path of item `item` of group `group`.
  Gtk::TreeModel::Path ItemPath(int group, int item) {
    Gtk::TreeModel::Path path = GroupPath(group);
    path.push_back(item);
    return path;
  }
  std::string Selected() {
    Gtk::TreeIter it = tree().get_selection()->get_selected();
    return it ? std::string(Glib::ustring((*it)[pane().columns().name])) : std::string("(none)");
  }

  ScopedStore store_;
  std::unique_ptr<CMainFrame> frame_;
};

}  // namespace test
