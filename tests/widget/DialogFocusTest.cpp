// The program's dialogs used with the keyboard: Tab walks each dialog's
// controls in the order a person reads them (fields top to bottom, then the
// buttons), and Enter in a field presses the dialog's default button, so
// what is typed is never dropped.
#include <gdk/gdkkeysyms.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "chrome/OpenAddressDlg.h"
#include "favorites/AddFavoriteDlg.h"
#include "favorites/FavoriteFolderDlg.h"
#include "favorites/FavoriteNameDlg.h"
#include "favorites/OrganizeFavoritesDlg.h"
#include "groups/GroupEditorDlg.h"
#include "groups/GroupListDlg.h"
#include "groups/GroupStore.h"
#include "groups/BrowserImportDlg.h"
#include "groups/ImportPreviewDlg.h"
#include "groups/ImportProgressDlg.h"
#include "groups/RenameGroupDlg.h"
#include "settings/OptionsDlg.h"
#include "tests/widget/WidgetTest.h"

namespace {

using Names = std::vector<std::string>;

// A control as the walk names it: its id in the layout file, else the
// label of a button, else its kind.
std::string Describe(Gtk::Widget* w) {
  if (!w) return "(none)";
  const char* id = gtk_buildable_get_name(GTK_BUILDABLE(w->gobj()));
  if (id && std::string(id).rfind("___", 0) != 0) return id;
  if (auto* b = dynamic_cast<Gtk::Button*>(w); b && !b->get_label().empty()) return b->get_label();
  std::string type = G_OBJECT_TYPE_NAME(w->gobj());
  return type.rfind("gtkmm__", 0) == 0 ? type.substr(7) : type;
}

// Tab moves on from a focused control only while its window has the
// keyboard; with no window manager to give it, the window takes it itself.
void TakeFocus(Gtk::Window& window) {
  if (window.property_has_toplevel_focus()) return;
  gdk_window_focus(window.get_window()->gobj(), GDK_CURRENT_TIME);
  test::PumpUntil([&] { return window.property_has_toplevel_focus().get_value(); }, 3000);
}

// Keys typed into whatever has the focus, one by one as a keyboard sends
// them; a test fails when the focus is not on a field.
void Type(Gtk::Window& window, const std::string& ascii) {
  Gtk::Widget* focus = window.get_focus();
  ASSERT_NE(dynamic_cast<Gtk::Entry*>(focus), nullptr) << "typed into " << Describe(focus);
  for (char c : ascii) test::SendKey(window, gdk_unicode_to_keyval(static_cast<guint32>(c)));
}

struct Walk {
  Names chain;  // the focus at opening, then after each Tab, once round
  std::string default_button;
};

// Opens a dialog through `open` (which runs it modally) and walks it with Tab.
Walk WalkDialog(const std::function<void()>& open) {
  Walk walk;
  auto previous = platform::SetModalResponder([&](Gtk::Dialog& d) {
    test::PumpUntil([&] { return d.get_mapped(); }, 5000);
    test::Pump(50);
    walk.default_button = Describe(Glib::wrap(gtk_window_get_default_widget(GTK_WINDOW(d.gobj()))));
    const std::string first = Describe(d.get_focus());
    walk.chain.push_back(first);
    for (int i = 0; i < 40; ++i) {
      TakeFocus(d);
      test::SendKey(d, GDK_KEY_Tab);
      std::string now = Describe(d.get_focus());
      if (now == first) break;
      walk.chain.push_back(now);
    }
    // Esc, as a person leaves a dialog without choosing.
    test::SendKey(d, GDK_KEY_Escape);
  });
  open();
  platform::SetModalResponder(previous);
  return walk;
}

struct FocusCase {
  const char* dialog;
  std::function<void()> open;
  Names chain;
  std::string default_button;
};

TEST(DialogFocusTest, TabWalksEveryDialogInReadingOrderAndEnterPressesItsDefault) {
  test::ScopedStore store;
  test::TempDir favorites;
  ASSERT_EQ(groups::WriteGroupItem("News", "0", "http://a.test/"), 0);
  CGroupListDlg list;
  CGroupEditorDlg editor;
  editor.group = "News";
  CRenameGroupDlg rename;
  COptionsDlg options;
  COpenAddressDlg open_address;
  CImportProgressDlg progress;
  CImportPreviewDlg preview;
  CBrowserImportDlg browser;
  const FocusCase cases[] = {
      {"insert item",
       [&] { editor.insert_dialog().DoModal(nullptr); },
       {"page_edit", "address_edit", "ok_button", "cancel_button"},
       "ok_button"},
      {"update item",
       [&] { editor.update_dialog().DoModal(nullptr); },
       {"page_edit", "address_edit", "ok_button", "cancel_button"},
       "ok_button"},
      {"rename group",
       [&] { rename.DoModal(nullptr); },
       {"name_edit", "ok_button", "cancel_button"},
       "ok_button"},
      // The name field has the focus at first; the list above it comes after
      // the buttons, as Tab goes round.
      {"group list",
       [&] { list.DoModal(nullptr); },
       {"name_edit", "ok_button", "cancel_button", "group_list"},
       "ok_button"},
      {"group editor",
       [&] { editor.DoModal(nullptr); },
       {"exit_button", "item_list", "insert_button", "update_button", "delete_button",
        "check_button", "duplicates_button"},
       "exit_button"},
      {"options",
       [&] { options.DoModal(nullptr); },
       {"GtkNotebook", "close_check", "limit_check", "width_edit", "visible_check", "history_check",
        "load_when_shown_check", "unload_hidden_check", "apply_button", "exit_button"},
       "apply_button"},
      {"open address",
       [&] { open_address.DoModal(nullptr); },
       {"address_edit", "ok_button", "cancel_button", "browse_button"},
       "ok_button"},
      {"add favorite",
       [&] {
         CAddFavoriteDlg d(favorites.path(), "http://a.test/");
         d.DoModal(nullptr);
       },
       {"name_edit", "folder_tree", "new_folder_button", "ok_button", "cancel_button"},
       "ok_button"},
      {"favorite name",
       [&] {
         CFavoriteNameDlg d("新建文件夹", "文件夹名称(_N):");
         d.DoModal(nullptr);
       },
       {"name_edit", "ok_button", "cancel_button"},
       "ok_button"},
      {"favorite folder",
       [&] {
         CFavoriteFolderDlg d(favorites.path(), favorites.path());
         d.DoModal(nullptr);
       },
       {"folder_tree", "ok_button", "cancel_button"},
       "ok_button"},
      // Rename, move and delete wait for a selection.
      {"organize favorites",
       [&] {
         COrganizeFavoritesDlg d(favorites.path());
         d.DoModal(nullptr);
       },
       {"new_folder_button", "favorites_tree", "close_button"},
       "close_button"},
      // Its one button; Enter there cancels, as nothing else could be meant.
      {"import progress",
       [&] {
         progress.Run(nullptr, "正在读取 x.tbg ...", [](platform::Worker::Control& c) {
           while (!c.cancelled()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
         });
       },
       {"cancel_button"},
       "(none)"},
      // The first choice has the focus; Tab goes along the buttons, then to
      // the lists.
      {"import preview",
       [&] {
         std::vector<groups::PlannedGroup> plan =
             groups::PlanImport({{"News", {{"A", "http://a.test/", 0}}, {}}}, {});
         preview.Run(nullptr, "News.tbg", plan);
       },
       {"add_all_button", "add_new_button", "replace_button", "cancel_button", "item_list",
        "skipped_list"},
       "add_all_button"},
      {"browser import",
       [&] {
         interop::BrowserProfile profile;
         profile.browser_name = "Firefox";
         profile.name = "default";
         browser.Run(nullptr, {{profile, {{{"Menu", {{"A", "http://a.test/", 0}}, {}}}, ""}, {}}});
       },
       {"import_button", "cancel_button", "source_list"},
       "import_button"},
  };
  for (const FocusCase& c : cases) {
    SCOPED_TRACE(c.dialog);
    Walk walk = WalkDialog(c.open);
    EXPECT_EQ(walk.chain, c.chain);
    EXPECT_EQ(walk.default_button, c.default_button);
  }
}

// Typing a name, Tab, the address and Enter in the insert dialog stores the
// item as typed: Tab reaches the address field, Enter the Insert button.
TEST(DialogFocusTest, NameTabAddressEnterInsertsTheItemAsTyped) {
  test::ScopedStore store;
  ASSERT_EQ(groups::WriteGroupItem("News", "0", "http://a.test/"), 0);
  CGroupEditorDlg editor;
  editor.group = "News";
  bool typed = false;
  auto previous = platform::SetModalResponder([&](Gtk::Dialog& d) {
    if (&d == &editor) {
      test::PumpUntil([&] { return d.get_mapped(); }, 5000);
      editor.insert_button().clicked();
      editor.exit_button().clicked();
      return;
    }
    test::PumpUntil([&] { return d.get_mapped(); }, 5000);
    TakeFocus(d);
    Type(d, "Daily");
    test::SendKey(d, GDK_KEY_Tab);
    Type(d, "http://daily.test/");
    test::SendKey(d, GDK_KEY_Return);
    typed = true;
  });
  editor.DoModal(nullptr);
  platform::SetModalResponder(previous);
  EXPECT_TRUE(typed);
  EXPECT_EQ(
      groups::ReadGroupItems("News"),
      (std::vector<groups::GroupItem>{{"0", "http://a.test/"}, {"Daily", "http://daily.test/"}}));
}

}  // namespace
