/*
 * Tests the address bar, the button bar and the close bar as live GTK widgets, through the
 * commands they send, the text they hold and the places their children get. Shown puts a bar in a
 * window and records its commands. The address entry exists in two bars, so its checks are
 * templates run once for each, and ControlsOf brings either bar to the state where the entry is
 * showing. The typed addresses are written to the store before a bar is built, because the list is
 * expected to be filled right after construction.
 */
#include <gdk/gdkkeysyms.h>

#include "bars/AddressBar.h"
#include "bars/ButtonBar.h"
#include "bars/CloseBar.h"
#include "platform/ErrorText.h"
#include "platform/Paths.h"
#include "res/resource.h"
#include "tests/widget/WidgetTest.h"

namespace {

constexpr const char* kTypedUrls = "SOFTWARE\\MICROSOFT\\INTERNET EXPLORER\\TYPEDURLS";

using Values = std::vector<std::pair<std::string, std::string>>;

// Store calls return 0 on success. A failed ASSERT here leaves this helper but not the test that
// called it.
void WriteTyped(const Values& values) {
  platform::Key key;
  ASSERT_EQ(platform::Store().CreateKey(platform::Hive::CurrentUser, kTypedUrls, &key), 0);
  for (const auto& [name, data] : values) ASSERT_EQ(platform::Store().SetValue(key, name, data), 0);
}

// Every value of the typed addresses key, in the store's order.
Values ReadTyped() {
  Values values;
  platform::Key key;
  // A missing key reads as no values, so a test can compare before and after even when nothing was
  // written.
  if (platform::Store().OpenKey(platform::Hive::CurrentUser, kTypedUrls, &key) != 0) return values;
  std::string name, data;
  // The store has no count to ask for here: the index runs up until EnumValue returns something
  // other than 0.
  for (uint32_t i = 0; platform::Store().EnumValue(key, i, &name, &data) == 0; ++i) {
    values.emplace_back(name, data);
  }
  return values;
}

// Reads the model's first column, so the result is in the order the user sees and does not depend
// on the entry's text.
std::vector<std::string> ListOf(Gtk::ComboBoxText& box) {
  std::vector<std::string> list;
  for (const Gtk::TreeRow& row : box.get_model()->children()) {
    Glib::ustring text;
    row.get_value(0, text);
    list.push_back(text);
  }
  return list;
}

// A bar in a window of its own, with the commands it sent.
template <typename Bar>
struct Shown {
  Gtk::Window window;
  Bar bar;
  std::vector<int> commands;
  explicit Shown(int width = 400) {
    // The handler holds `this`, so a Shown must stay where it was built.
    bar.signal_command().connect([this](int id) { commands.push_back(id); });
    window.add(bar);
    window.move(0, 0);
    window.set_default_size(width, -1);
    window.show_all();
    Resize(width);
  }
  // Height 1 is less than the bar needs, so the window ends up at its minimum height. The new
  // width arrives through the main loop, hence the wait; the last pump lets the remaining layout
  // work finish.
  void Resize(int width) {
    window.resize(width, 1);
    ASSERT_TRUE(test::PumpUntil([&] { return bar.get_allocated_width() == width; })) << width;
    test::Pump();
  }
};

// The address controls of either bar, with the button bar showing them.
template <typename Bar>
CAddressControls& ControlsOf(Shown<Bar>& shown);
// The address bar shows its controls from the start, so nothing has to be switched.
template <>
CAddressControls& ControlsOf(Shown<CAddressBar>& shown) { return shown.bar.controls(); }
// The button bar starts with its buttons showing, so they are swapped for the address entry first.
// The bar stays that way for the rest of the test.
template <>
CAddressControls& ControlsOf(Shown<CButtonBar>& shown) {
  shown.bar.ShowButtons(false);
  return shown.bar.address_controls();
}

// Each case fills the store, builds both bars and compares their lists, then checks that the store
// is unchanged.
TEST(AddressBarTest, TheListHoldsTheTypedAddressesSortedWithoutRegardToCase) {
  const std::string name198(198, 'n'), data498(498, 'd');
  struct Case {
    const char* what;
    Values values;
    std::vector<std::string> list;
    size_t errors;  // error boxes shown
  };
  const Case cases[] = {
      {"no key", {}, {"address"}, 0},
      {"mixed case",
       {{"url1", "http://Zeta.example/"}, {"url2", "about:blank"}, {"url3", "HTTP://beta.example/"},
        {"url4", "http://alpha.example/"}, {"url5", "Address"}},
       {"about:blank", "address", "Address", "http://alpha.example/", "HTTP://beta.example/",
        "http://Zeta.example/"},
       0},
      // Long names and addresses are listed whole, with no message: one
      // long address typed must not cost a box at every start.
      {"long names and data", {{name198 + "n", "http://x.example/"}, {"url2", data498 + "dd"},
                               {"url3", "http://a.example/"}, {"url4", std::string(1200, 'z')}},
       {"address", data498 + "dd", "http://a.example/", "http://x.example/", std::string(1200, 'z')}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::ScopedStore store(false);
    if (!c.values.empty()) WriteTyped(c.values);
    // Read back from the store and not taken from the case, so that the comparison at the end does
    // not depend on the order in which the store lists values.
    const Values before = ReadTyped();
    // Must exist before the bar, as a box could be shown while the bar is being built.
    test::BoxRecorder boxes;
    CAddressBar bar;
    EXPECT_EQ(ListOf(bar.address_box()), c.list);
    ASSERT_EQ(boxes.shown().size(), c.errors);
    for (const test::ShownBox& box : boxes.shown()) EXPECT_EQ(box.text, platform::ErrorText(234));
    // The button bar's address box has the same list.
    CButtonBar buttons;
    EXPECT_EQ(ListOf(buttons.address_box()), c.list);
    // The list is only read: the store holds what it held.
    EXPECT_EQ(ReadTyped(), before);
  }
}

// One run through a single bar, where each step starts from the text and the entry the step before
// left. The list has three entries: "address" at 0, alpha at 1 and beta at 2.
template <typename Bar>
void CheckAddressEntry() {
  test::ScopedStore store(false);
  WriteTyped({{"url1", "http://beta.example/"}, {"url2", "http://alpha.example/"}});
  Shown<Bar> shown;
  CAddressControls& controls = ControlsOf(shown);
  Gtk::ComboBoxText& box = shown.bar.address_box();
  // The bar and its controls must hand out the same widget, otherwise the checks below would look
  // at a different box.
  ASSERT_EQ(&box, &controls.address_box());
  test::Pump();
  ASSERT_TRUE(box.get_mapped());

  // Text set from code shows in the entry but counts as no selection, adds nothing to the three
  // entries and sends no command.
  shown.bar.SetAddressText("http://typed.example/");
  EXPECT_EQ(shown.bar.GetEditText(), "http://typed.example/");
  EXPECT_EQ(shown.bar.GetSelectedText(), "");
  EXPECT_EQ(ListOf(box).size(), 3u);
  EXPECT_TRUE(shown.commands.empty());

  // Keys are sent to the window, which passes them to the focused widget.
  box.get_entry()->grab_focus();
  test::SendKey(shown.window, GDK_KEY_Return);
  EXPECT_EQ(shown.commands, std::vector<int>{res::IDOK_ADDRESS});
  // Enter and a chosen entry send the same command; the selected text tells them apart, being
  // empty for typed text.
  EXPECT_EQ(shown.bar.GetSelectedText(), "");

  // Choosing an entry of the list.
  shown.commands.clear();
  box.set_active(1);  // the list is "address", "http://alpha...", "http://beta..."
  EXPECT_EQ(shown.commands, std::vector<int>{res::IDOK_ADDRESS});
  EXPECT_EQ(shown.bar.GetSelectedText(), "http://alpha.example/");
  EXPECT_EQ(shown.bar.GetEditText(), "http://alpha.example/");

  // Typing makes the text the user's own again, and sends nothing.
  shown.commands.clear();
  // End puts the cursor behind the address, so that the x is appended to it.
  test::SendKey(shown.window, GDK_KEY_End);
  test::SendKey(shown.window, GDK_KEY_x);
  EXPECT_EQ(shown.bar.GetEditText(), "http://alpha.example/x");
  EXPECT_EQ(shown.bar.GetSelectedText(), "");
  EXPECT_TRUE(shown.commands.empty());

  // Setting the text sends nothing either, even over a chosen entry.
  box.set_active(2);
  // Choosing entry 2 has sent a command of its own, which must not be counted against
  // SetAddressText.
  shown.commands.clear();
  shown.bar.SetAddressText("http://set.example/");
  EXPECT_EQ(shown.bar.GetSelectedText(), "");
  EXPECT_TRUE(shown.commands.empty());

  // The arrow keys step through the list, each step a choice.
  box.get_entry()->grab_focus();
  // Starts from a known entry, and the command this sends is dropped. Down, Down and Up then go 0
  // to 1, 1 to 2 and 2 to 1, which makes the three commands counted at the end.
  box.set_active(0);
  shown.commands.clear();
  test::SendKey(shown.window, GDK_KEY_Down);
  EXPECT_EQ(shown.commands, std::vector<int>{res::IDOK_ADDRESS});
  EXPECT_EQ(shown.bar.GetSelectedText(), "http://alpha.example/");
  test::SendKey(shown.window, GDK_KEY_Down);
  EXPECT_EQ(shown.bar.GetSelectedText(), "http://beta.example/");
  test::SendKey(shown.window, GDK_KEY_Up);
  EXPECT_EQ(shown.bar.GetSelectedText(), "http://alpha.example/");
  EXPECT_EQ(shown.commands.size(), 3u);

  shown.commands.clear();
  // Go has an id of its own, unlike Enter and a chosen entry.
  shown.bar.go_button().clicked();
  EXPECT_EQ(shown.commands, std::vector<int>{res::IDC_GO});
}

// Both runs fail on the same lines of the template, so the trace names the bar.
TEST(AddressBarTest, EnterAndAChosenEntrySendOneAndGoSends1020) {
  {
    SCOPED_TRACE("address bar");
    CheckAddressEntry<CAddressBar>();
  }
  {
    SCOPED_TRACE("button bar");
    CheckAddressEntry<CButtonBar>();
  }
}

// The limit is 1000 characters: 999 are set, the "b" fills the last place and the "c" must change
// nothing.
TEST(AddressBarTest, TheBoxRefusesTheThousandAndFirstCharacter) {
  test::ScopedStore store(false);
  Shown<CAddressBar> shown;
  Gtk::Entry& entry = *shown.bar.address_box().get_entry();
  entry.grab_focus();
  shown.bar.SetAddressText(std::string(999, 'a'));
  // -1 means the end of the text, where the typed characters are expected.
  entry.set_position(-1);
  test::SendKey(shown.window, GDK_KEY_b);
  EXPECT_EQ(shown.bar.GetEditText(), std::string(999, 'a') + "b");
  test::SendKey(shown.window, GDK_KEY_c);
  EXPECT_EQ(shown.bar.GetEditText(), std::string(999, 'a') + "b");
  // Text put in from outside is held to the same length.
  shown.bar.SetAddressText(std::string(1200, 'z'));
  EXPECT_EQ(shown.bar.GetEditText(), std::string(1000, 'z'));
}

// Where a child lies in the bar, in the bar's coordinates.
template <typename Bar>
Gdk::Rectangle Within(Bar& bar, Gtk::Widget& child) {
  // The subtraction gives a place inside the bar as long as both allocations are relative to the
  // same GdkWindow.
  Gtk::Allocation a = child.get_allocation(), b = bar.get_allocation();
  return Gdk::Rectangle(a.get_x() - b.get_x(), a.get_y() - b.get_y(), a.get_width(), a.get_height());
}

// Checks that extra width goes to the address box alone: the label, the gaps and Go take the same
// room at every width.
template <typename Bar>
void CheckLayout() {
  test::ScopedStore store(false);
  Shown<Bar> shown(400);
  CAddressControls& controls = ControlsOf(shown);
  // The controls span the bar less a margin on each side. Measuring before they have that width
  // would pick up an older layout.
  ASSERT_TRUE(test::PumpUntil(
      [&] { return controls.get_allocated_width() == 400 - 2 * CAddressControls::kMargin; }));
  int rest = -1;  // the bar's width less the box's: the same at every width
  // 401 comes after 640 so that shrinking is covered as well as growing.
  for (int width : {400, 457, 640, 401}) {
    SCOPED_TRACE(width);
    shown.Resize(width);
    Gdk::Rectangle label = Within(shown.bar, controls.label());
    Gdk::Rectangle box = Within(shown.bar, shown.bar.address_box());
    Gdk::Rectangle go = Within(shown.bar, shown.bar.go_button());
    // Taken once, at width 400. If the box is 250 wide there, the rest is 150, and at 457 the box
    // must be 307.
    if (rest < 0) rest = width - box.get_width();
    EXPECT_EQ(box.get_width(), width - rest);
    // Padded from the window's edge and from the box as the toolkit pads.
    EXPECT_GE(label.get_x(), CAddressControls::kMargin);
    EXPECT_GE(box.get_x() - (label.get_x() + label.get_width()), CAddressControls::kLabelGap);
    // Go follows the box's right end and keeps the margin at the right.
    EXPECT_EQ(go.get_x(), box.get_x() + box.get_width() + CAddressControls::kGoGap);
    EXPECT_EQ(go.get_x() + go.get_width(), width - CAddressControls::kMargin);
    int unused = 0, go_natural = 0;
    // Just the natural width matters; the minimum is asked for because the call returns both.
    shown.bar.go_button().get_preferred_width(unused, go_natural);
    EXPECT_GE(go.get_width(), go_natural) << "the caption must fit";
    EXPECT_EQ(go.get_height(), box.get_height());
    EXPECT_TRUE(shown.bar.go_button().get_mapped());
  }
}

TEST(AddressBarTest, WideningTheBarWidensTheBoxAndMovesGoByAsMuch) {
  {
    SCOPED_TRACE("address bar");
    CheckLayout<CAddressBar>();
  }
  {
    SCOPED_TRACE("button bar");
    CheckLayout<CButtonBar>();
  }
}

// Hiding Go lasts until the bar is laid out at a new size, here from 400 to 420.
TEST(AddressBarTest, AHiddenGoButtonComesBackWithTheNextLayout) {
  test::ScopedStore store(false);
  Shown<CAddressBar> shown(400);
  ASSERT_TRUE(shown.bar.go_button().get_mapped());
  shown.bar.ShowGoButton(false);
  ASSERT_TRUE(test::PumpUntil([&] { return !shown.bar.go_button().get_mapped(); }));
  // Gives a stray layout the time to bring the button back before the check that it is still
  // hidden.
  test::Pump(50);
  EXPECT_FALSE(shown.bar.go_button().get_mapped());
  shown.Resize(420);
  EXPECT_TRUE(test::PumpUntil([&] { return shown.bar.go_button().get_mapped(); }));
}

TEST(ButtonBarTest, ShowButtonsSwapsTheButtonsAndTheAddressEntry) {
  test::ScopedStore store(false);
  Shown<CButtonBar> shown;  // shown with show_all(), as the frame does
  // True when all the buttons are mapped. Mapped and not merely visible, since a button inside a
  // hidden row still has its own visible flag set.
  auto buttons_showing = [&] {
    for (const CButtonBar::ButtonInfo& info : CButtonBar::Buttons()) {
      if (!shown.bar.button(info.id)->get_mapped()) return false;
    }
    return true;
  };
  // The box, Go and the label have to appear together.
  auto address_showing = [&] {
    return shown.bar.address_box().get_mapped() && shown.bar.go_button().get_mapped() &&
           shown.bar.address_controls().label().get_mapped();
  };
  // Waits until one side shows and the other does not, as mapping may follow only when the main
  // loop runs.
  auto showing = [&](bool buttons) {
    return test::PumpUntil([&] {
      return buttons_showing() == buttons && address_showing() == !buttons;
    });
  };
  EXPECT_TRUE(shown.bar.buttons_shown());
  EXPECT_TRUE(showing(true));
  shown.bar.ShowButtons(false);
  EXPECT_FALSE(shown.bar.buttons_shown());
  EXPECT_TRUE(showing(false));
  shown.bar.ShowButtons(true);
  EXPECT_TRUE(showing(true));
  // A later show_all() of the window keeps the choice.
  shown.window.show_all();
  EXPECT_TRUE(showing(true));
}

// The table is in the order of the row, and the tooltips are compared exactly, trailing spaces
// included.
TEST(ButtonBarTest, EachButtonSendsItsIdAndCarriesItsToolTip) {
  test::ScopedStore store(false);
  const std::pair<int, const char*> expected[] = {
      {1065, "查看源文件 "},       {1066, "整理收藏夹       "}, {1067, "邮寄当前页面内容  "},
      {1068, "邮寄当前页面链接  "}, {1069, "打开"},             {1070, "将分组项目另存为"},
      {1071, "另存为 "},            {1072, "浏览上一个窗口      "}, {1073, "浏览下一个窗口  "},
      {1074, "主页     "},
  };
  Shown<CButtonBar> shown;
  std::vector<Gtk::Widget*> in_order;
  for (Gtk::Widget* child : shown.bar.button_row().get_children()) in_order.push_back(child);
  ASSERT_EQ(in_order.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const auto& [id, tip] = expected[i];
    SCOPED_TRACE(id);
    CFlatButton* button = shown.bar.button(id);
    ASSERT_NE(button, nullptr);
    // The button found by its id must also be the one at this place in the row.
    EXPECT_EQ(in_order[i], button);
    EXPECT_EQ(button->get_tooltip_text(), tip);
    EXPECT_TRUE(button->get_has_tooltip());
    EXPECT_TRUE(button->has_icon()) << button->icon_name();
    // Emptied before each click, so that exactly one command with the button's own id is accepted.
    shown.commands.clear();
    button->clicked();
    EXPECT_EQ(shown.commands, std::vector<int>{id});
  }
  // The mail-link button is the small one.
  EXPECT_LT(shown.bar.button(1068)->get_allocated_height(), shown.bar.button(1067)->get_allocated_height());
}

// A second start must not add a timer, as two would advance the frames twice as fast.
TEST(CloseBarTest, StartingTwicePlaysOnceAndStopStops) {
  Gtk::Window window;
  CCloseBar bar(".");
  window.add(bar);
  window.show_all();
  // Without a clip, starting would do nothing and the checks below would have no meaning.
  ASSERT_FALSE(bar.animation().empty());
  EXPECT_FALSE(bar.playing());
  bar.StartAnimation();
  bar.StartAnimation();
  EXPECT_TRUE(bar.playing());
  EXPECT_EQ(bar.animation().running_timers(), 1);
  // Waits until the clip has left frame 0, so that finding frame 0 after the stop shows that it
  // was reset.
  ASSERT_TRUE(test::PumpUntil([&] { return bar.animation().current_frame() > 0; }));
  bar.StopAnimation();
  EXPECT_FALSE(bar.playing());
  EXPECT_EQ(bar.animation().running_timers(), 0);
  EXPECT_EQ(bar.animation().current_frame(), 0);
  bar.StopAnimation();
  EXPECT_FALSE(bar.playing());
}

// The temporary directory holds no clip, so opening fails in both rounds. In the second one a clip
// is already playing, and the failure has to drop it and its timer too.
TEST(CloseBarTest, AMissingClipLeavesTheAnimationEmptyAndStartAndStopHarmless) {
  test::TempDir dir;
  for (bool playing_before : {false, true}) {
    SCOPED_TRACE(playing_before ? "over a clip that was playing" : "the first clip");
    CCloseBar bar(".");
    if (playing_before) {
      bar.StartAnimation();
      ASSERT_TRUE(bar.playing());
    }
    EXPECT_FALSE(bar.OpenClip(dir.path() + "/bb.avi"));
    EXPECT_TRUE(bar.animation().empty());
    EXPECT_FALSE(bar.playing());
    bar.StartAnimation();
    EXPECT_FALSE(bar.playing());
    EXPECT_EQ(bar.animation().running_timers(), 0);
    bar.StopAnimation();
    EXPECT_FALSE(bar.playing());
  }
}

// The bar is never put in a window: clicked() emits the button's signal directly and needs no
// pointer.
TEST(CloseBarTest, TheButtonsSendTheirIdsAndCarryTheirToolTips) {
  CCloseBar bar;
  std::vector<int> commands;
  bar.signal_command().connect([&](int id) { commands.push_back(id); });
  struct Case {
    // A reference, so that the cases act on the bar's own buttons.
    CFlatButton& button;
    int id;
    const char* tip;
  };
  for (const Case& c : {Case{bar.close_tab_button(), 1064, "关闭当前浏览窗口 "},
                        Case{bar.close_all_button(), 2177, "关闭全部窗口  "}}) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(c.button.get_tooltip_text(), c.tip);
    EXPECT_TRUE(c.button.has_icon()) << c.button.icon_name();
    commands.clear();
    c.button.clicked();
    EXPECT_EQ(commands, std::vector<int>{c.id});
  }
}

}  // namespace
