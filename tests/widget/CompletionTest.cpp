// Completion in both address boxes, as a user types: the popup and its
// lines, the host completed inline, the keys that move, choose and close,
// and a click on a line.
#include <gdk/gdkkeysyms.h>

#include <filesystem>
#include <fstream>

#include "bars/AddressBar.h"
#include "bars/ButtonBar.h"
#include "favorites/Favorites.h"
#include "groups/GroupStore.h"
#include "history/TypedAddresses.h"
#include "res/resource.h"
#include "tests/widget/HistoryTest.h"
#include "tests/widget/WidgetTest.h"

namespace {

// The address controls of a bar in a window of their own, with the
// commands the bar sent.
template <typename Bar>
struct Typing {
  Gtk::Window window;
  Bar bar;
  std::vector<int> commands;
  Typing() {
    bar.signal_command().connect([this](int id) { commands.push_back(id); });
    window.add(bar);
    window.move(0, 0);
    window.set_default_size(600, -1);
    window.show_all();
    if constexpr (std::is_same_v<Bar, CButtonBar>) bar.ShowButtons(false);
    EXPECT_TRUE(test::PumpUntil([&] { return controls().address_box().get_mapped(); }));
    entry().grab_focus();
  }
  CAddressControls& controls() {
    if constexpr (std::is_same_v<Bar, CButtonBar>) {
      return bar.address_controls();
    } else {
      return bar.controls();
    }
  }
  Gtk::Entry& entry() { return *controls().address_box().get_entry(); }
  CCompletionPopup& popup() { return controls().completion_popup(); }
  void Type(const std::string& text) {
    for (char c : text) test::SendKey(window, gdk_unicode_to_keyval(static_cast<unsigned char>(c)));
    test::Pump();
  }
  void Key(guint keyval) { test::SendKey(window, keyval); }
  // Starts again from an empty box.
  void Clear() {
    controls().SetAddressText("");
    commands.clear();
  }
  std::vector<std::string> Lines() {
    std::vector<std::string> out;
    for (int i = 0; i < popup().line_count(); ++i) out.push_back(popup().line(i).address);
    return out;
  }
  std::string Selected() {
    int start = 0, end = 0;
    if (!entry().get_selection_bounds(start, end)) return {};
    return entry().get_chars(start, end);
  }
};

class CompletionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const int64_t now = history::Now();
    for (int i = 0; i < 3; ++i) {
      history_.store().AddVisit("https://www.github.com/vextramo", "Vextramo on GitHub",
                                now - i * 60);
    }
    history_.store().AddVisit("http://gitlab.example/", "GitLab", now - 200 * 86400);
    history_.store().AddVisit("http://news.example/today", "今日新闻", now);
    history::RecordTypedAddress("http://typed.example/");
    ASSERT_EQ(groups::WriteGroupItem("Work", "Tracker", "http://tracker.example/"), 0);
    std::ofstream(favorites::FolderPath() + "/Docs site.url", std::ios::binary)
        << "[InternetShortcut]\r\nURL=http://docs.example/\r\n";
  }
  void TearDown() override { std::filesystem::remove(favorites::FolderPath() + "/Docs site.url"); }

  test::ScopedStore store_;
  test::ScopedHistory history_;
};

template <typename Bar>
void CheckTyping() {
  Typing<Bar> t;
  // The host is completed inline, the added part selected; the popup holds
  // the pages by frecency, what matches in bold.
  t.Type("git");
  ASSERT_TRUE(test::PumpUntil([&] { return t.popup().showing(); }));
  EXPECT_EQ(t.Lines(), (std::vector<std::string>{"https://www.github.com/vextramo",
                                                 "http://gitlab.example/"}));
  EXPECT_EQ(t.entry().get_text(), "github.com/");
  EXPECT_EQ(t.Selected(), "hub.com/");
  EXPECT_EQ(CCompletionPopup::Markup(t.popup().line(0).title, t.popup().line(0).title_marks),
            "Vextramo on <b>Git</b>Hub");
  Glib::ustring shown = (*t.popup().rows()->children().begin())[t.popup().columns().address];
  EXPECT_EQ(shown, "https://www.<b>git</b>hub.com/vextramo");
  EXPECT_EQ(t.controls().GetSelectedText(), "https://www.github.com/");
  // Enter opens the completed host, with the scheme it was visited with.
  t.Key(GDK_KEY_Return);
  EXPECT_EQ(t.commands, std::vector<int>{res::IDOK_ADDRESS});
  EXPECT_EQ(t.controls().GetSelectedText(), "https://www.github.com/");
  EXPECT_FALSE(t.popup().showing());

  // The arrow keys move through the lines and show each one's address;
  // past the end the box shows what it showed before.
  t.Clear();
  t.Type("git");
  ASSERT_TRUE(test::PumpUntil([&] { return t.popup().showing(); }));
  t.Key(GDK_KEY_Down);
  EXPECT_EQ(t.popup().highlighted(), 0);
  EXPECT_EQ(t.entry().get_text(), "https://www.github.com/vextramo");
  t.Key(GDK_KEY_Down);
  t.Key(GDK_KEY_Down);
  EXPECT_EQ(t.popup().highlighted(), -1);
  EXPECT_EQ(t.entry().get_text(), "github.com/");
  t.Key(GDK_KEY_Up);
  EXPECT_EQ(t.popup().highlighted(), 1);
  EXPECT_TRUE(t.commands.empty());
  t.Key(GDK_KEY_Return);
  EXPECT_EQ(t.commands, std::vector<int>{res::IDOK_ADDRESS});
  EXPECT_EQ(t.controls().GetSelectedText(), "http://gitlab.example/");
  EXPECT_EQ(t.entry().get_text(), "http://gitlab.example/");

  // Esc closes the popup and takes back the completed part.
  t.Clear();
  t.Type("git");
  ASSERT_TRUE(test::PumpUntil([&] { return t.popup().showing(); }));
  t.Key(GDK_KEY_Escape);
  EXPECT_FALSE(t.popup().showing());
  EXPECT_EQ(t.entry().get_text(), "git");
  EXPECT_EQ(t.controls().GetSelectedText(), "");

  // Deleting completes nothing inline: the user is taking text away.
  t.Clear();
  t.Type("gith");
  ASSERT_TRUE(test::PumpUntil([&] { return t.entry().get_text() == "github.com/"; }));
  t.Key(GDK_KEY_BackSpace);
  test::Pump(30);
  EXPECT_EQ(t.entry().get_text(), "gith");
  EXPECT_EQ(t.controls().GetSelectedText(), "");
  EXPECT_TRUE(t.popup().showing());
  // Text set from outside (the page's address) closes the popup.
  t.controls().SetAddressText("http://page.example/");
  EXPECT_FALSE(t.popup().showing());
  test::Pump(30);
  EXPECT_FALSE(t.popup().showing());
}

TEST_F(CompletionTest, TypingSuggestsCompletesInlineAndTheKeysChooseInBothBoxes) {
  {
    SCOPED_TRACE("address bar");
    CheckTyping<CAddressBar>();
  }
  {
    SCOPED_TRACE("button bar");
    CheckTyping<CButtonBar>();
  }
}

TEST_F(CompletionTest, TypedAddressesFavoritesAndGroupItemsAreSuggestedToo) {
  Typing<CAddressBar> t;
  struct Case {
    const char* typed;
    const char* address;
    const char* title;
  };
  for (const Case& c : {Case{"typed", "http://typed.example/", ""},
                        Case{"docs s", "http://docs.example/", "Docs site"},
                        Case{"track", "http://tracker.example/", "Tracker"},
                        Case{"新闻", "http://news.example/today", "今日新闻"}}) {
    SCOPED_TRACE(c.typed);
    t.Clear();
    int position = 0;
    // Text that a keyboard layout cannot type comes in as an input method puts it.
    t.entry().insert_text(c.typed, -1, position);
    ASSERT_TRUE(test::PumpUntil([&] { return t.popup().showing(); }));
    ASSERT_EQ(t.popup().line_count(), 1);
    EXPECT_EQ(t.popup().line(0).address, c.address);
    EXPECT_EQ(t.popup().line(0).title, c.title);
  }
  // Nothing matches: no popup.
  t.Clear();
  t.Type("zzzq");
  test::Pump(30);
  EXPECT_FALSE(t.popup().showing());
  // An address opened from the box may join the sources: the next typing
  // reads them again.
  t.Key(GDK_KEY_Return);
  history::RecordTypedAddress("http://later.example/");
  t.entry().set_text("");
  t.Type("later");
  ASSERT_TRUE(test::PumpUntil([&] { return t.popup().showing(); }));
  EXPECT_EQ(t.Lines(), std::vector<std::string>{"http://later.example/"});
}

TEST_F(CompletionTest, AClickOnALineChoosesItAndHidingTheBoxClosesThePopup) {
  Typing<CButtonBar> t;
  t.Type("git");
  ASSERT_TRUE(
      test::PumpUntil([&] { return t.popup().showing() && t.popup().view().get_mapped(); }));
  Gtk::TreeView& view = t.popup().view();
  Gdk::Rectangle cell;
  Gtk::TreeModel::Path path;
  path.push_back(1);
  view.get_cell_area(path, *view.get_column(0), cell);
  GdkEvent* press = gdk_event_new(GDK_BUTTON_PRESS);
  press->button.window = GDK_WINDOW(g_object_ref(view.get_bin_window()->gobj()));
  press->button.send_event = TRUE;
  press->button.button = 1;
  press->button.x = cell.get_x() + 5;
  press->button.y = cell.get_y() + cell.get_height() / 2;
  gdk_event_set_device(
      press, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
  gtk_main_do_event(press);
  gdk_event_free(press);
  test::Pump();
  EXPECT_EQ(t.commands, std::vector<int>{res::IDOK_ADDRESS});
  EXPECT_EQ(t.controls().GetSelectedText(), "http://gitlab.example/");
  EXPECT_FALSE(t.popup().showing());

  t.Clear();
  t.Type("git");
  ASSERT_TRUE(test::PumpUntil([&] { return t.popup().showing(); }));
  t.bar.ShowButtons(true);  // the address bar came back: these controls hide
  EXPECT_TRUE(test::PumpUntil([&] { return !t.popup().showing(); }));
}

}  // namespace
