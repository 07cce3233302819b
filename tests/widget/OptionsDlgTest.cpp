/*
 * Drives the options dialog against a scratch settings store and checks what it shows, what Apply
 * writes and what the other ways out leave alone. A test seeds the store, then makes the dialog
 * and a Person whose step works the widgets; DoModal hands the dialog to that step through the
 * modal responder and returns once it is closed. The store is then read back through ValuesOf or
 * Snapshot. A key holds its token as name and data alike, except the width key, where the name is
 * the check state. The last tests open the dialog from the main window.
 */
#include "settings/OptionsDlg.h"

#include <gdk/gdkkeysyms.h>

#include <map>

#include "frame/MainFrame.h"
#include "res/resource.h"
#include "tests/fakes/FakeWebControl.h"
#include "tests/widget/WidgetTest.h"

namespace {

namespace key = settings::key;
using Values = std::vector<std::pair<std::string, std::string>>;

// The keys Snapshot compares. kLoadWhenShown and kUnloadHidden are not among them, so a change to
// those two shows only where a test reads them with ValuesOf.
const char* const kOptionKeys[] = {key::kVisible,     key::kClose,           key::kLimit,
                                   key::kBrowserTabs, key::kStartup,         key::kShowButton,
                                   key::kOpenUrl,     key::kConfirmCloseAll, key::kConfirmShutdown};

platform::Key OpenKey(const std::string& option_key) {
  platform::Key k;
  platform::Store().CreateKey(
      platform::Hive::LocalMachine,
      platform::KeyPath::Parse(std::string(settings::kRoot) + "\\" + option_key), &k);
  return k;
}

// Every value an option key holds, name and data, in order.
Values ValuesOf(const std::string& option_key) {
  platform::Key k = OpenKey(option_key);
  Values out;
  std::string name, data;
  // Values are asked for by index until the store answers something other than success, so a key
  // without values gives an empty list.
  for (uint32_t i = 0; platform::Store().EnumValue(k, i, &name, &data) == platform::reg::kSuccess;
       ++i) {
    out.emplace_back(name, data);
  }
  return out;
}

std::map<std::string, Values> Snapshot() {
  std::map<std::string, Values> all;
  for (const char* k : kOptionKeys) all[k] = ValuesOf(k);
  return all;
}

// Leaves `option_key` holding the one value `name` with `data`.
void Store(const char* option_key, const std::string& name, const std::string& data) {
  platform::Key k = OpenKey(option_key);
  // ValuesOf returns a finished copy, so deleting here does not shift the indexes of an
  // enumeration that is still running.
  for (const auto& [n, d] : ValuesOf(option_key)) platform::Store().DeleteValue(k, n);
  platform::Store().SetValue(k, name, data);
}
// The token is both name and data: Store(key::kStartup, "2") leaves the pair {"2", "2"}. The width
// needs the longer form, as in "1" with "25" for a ticked box and a width of 25.
void Store(const char* option_key, const std::string& token) { Store(option_key, token, token); }

// A store as the first start leaves it: the option keys, no values.
class FreshStore {
 public:
  // store_ is initialised before this body runs, so the keys are created in the scoped store.
  FreshStore() { settings::CreateOptionKeys(); }

 private:
  test::ScopedStore store_{false};
};

// Takes the user's part: `step` answers the options dialog; message boxes
// it raises are recorded and answered with 确定.
class Person {
 public:
  using Step = std::function<void(COptionsDlg&)>;
  // The responder captures `this`, so a Person must stay where it was built. It answers from here
  // until its destructor puts the previous responder back; where two are alive, the later one
  // answers and is destroyed first, which restores them in the right order.
  explicit Person(Step step) : step_(std::move(step)) {
    previous_ = platform::SetModalResponder([this](Gtk::Dialog& d) {
      // Options dialogs and message boxes arrive through the same responder, so the type decides.
      // A message box is recorded without its button labels, and does not reach step_ or count in
      // `opens`.
      if (auto* box = dynamic_cast<Gtk::MessageDialog*>(&d)) {
        boxes.push_back({box->get_title(), box->property_text().get_value(), {}});
        Gtk::Button* ok = platform::FindButton(*box, "确定");
        // ASSERT_NE returns from the lambda alone, so after a failure here the test itself goes
        // on.
        ASSERT_NE(ok, nullptr);
        ok->clicked();
        return;
      }
      auto* dlg = dynamic_cast<COptionsDlg*>(&d);
      ASSERT_NE(dlg, nullptr);
      ++opens;
      step_(*dlg);
    });
  }
  ~Person() { platform::SetModalResponder(previous_); }

  int opens = 0;
  std::vector<test::ShownBox> boxes;

 private:
  Step step_;
  platform::ModalResponder previous_;
};

// A Gtk::RadioButton is a Gtk::CheckButton as well, so it is the label that has to single out the
// box. A reference cannot say "not found", hence the exception.
Gtk::CheckButton& Check(COptionsDlg& d, const std::string& label) {
  auto* box = platform::FindWidget<Gtk::CheckButton>(
      d, [&](Gtk::CheckButton& b) { return b.get_label() == label; });
  if (!box) throw std::runtime_error("no box " + label);
  return *box;
}

// No condition is given, so this relies on the width box being the entry that FindWidget comes to.
Gtk::Entry& WidthBox(COptionsDlg& d) {
  auto* entry = platform::FindWidget<Gtk::Entry>(d);
  if (!entry) throw std::runtime_error("no width box");
  return *entry;
}

// The labels of the radio buttons of a page that are chosen.
std::vector<std::string> ChosenRadios(COptionsDlg& d) {
  std::vector<std::string> chosen;
  // The predicate turns down each button it is given, which makes the search walk on through the
  // rest; the result is gathered in `chosen` and the returned pointer is not used.
  platform::FindWidget<Gtk::RadioButton>(d, [&](Gtk::RadioButton& r) {
    // get_visible() is the button's own flag and not whether its page is in front, so with page 0
    // open the choices of the New button page and the start-up page are still listed.
    if (r.get_active() && r.get_visible()) chosen.push_back(r.get_label());
    return false;
  });
  return chosen;
}

// Clicks the tab of page `index`, then the box labelled `label` on it.
void ClickOnPage(COptionsDlg& d, int index, const std::string& label) {
  // The page is brought to the front and pending events are run before the click, so the box is
  // clicked on the page that shows it.
  d.tab_ctrl().set_current_page(index);
  test::Pump();
  Check(d, label).clicked();
}

// On a label that is not found the assertion leaves only this helper, and the calling step carries
// on.
void Press(COptionsDlg& d, const std::string& label) {
  Gtk::Button* button = platform::FindButton(d, label);
  ASSERT_NE(button, nullptr) << label;
  button->clicked();
}

TEST(OptionsDlgTest,
     FirstOpeningOnAFreshStoreShowsNothingChosenButTheFirstRadiosAndApplyWritesEveryKey) {
  FreshStore store;
  COptionsDlg dlg;
  Person person([&](COptionsDlg& d) {
    EXPECT_EQ(d.get_title(), "Vextramo 选项");
    ASSERT_EQ(d.tab_ctrl().get_n_pages(), 5);
    std::vector<std::string> titles;
    for (int i = 0; i < 5; ++i)
      titles.push_back(d.tab_ctrl().get_tab_label_text(*d.tab_ctrl().get_nth_page(i)));
    EXPECT_EQ(titles, (std::vector<std::string>{"普通   ", "浏览器按钮  ", "启动   ", "地址栏设定 ",
                                                "软件安全认证 "}));
    EXPECT_EQ(d.tab_ctrl().get_current_page(), 0);
    EXPECT_TRUE(d.apply_button().has_default());
    EXPECT_EQ(d.exit_button().get_label(), "退出");
    for (const char* label :
         {"打开分组栏后将关闭其它标签设置", "设置标签栏宽度", "启动Vextramo后将自动激活分组栏",
          "显示[转到]按钮", "在地址栏输出URL将打开新的浏览窗口", "全部关闭要求确认",
          "关闭当前页要求确认"}) {
      EXPECT_FALSE(Check(d, label).get_active()) << label;
      EXPECT_FALSE(Check(d, label).get_inconsistent()) << label;
    }
    EXPECT_EQ(WidthBox(d).get_text(), "30");
    EXPECT_EQ(ChosenRadios(d),
              (std::vector<std::string>{"新建空白页", "启动后显示Vextramo官方网站"}));
    EXPECT_NE(platform::FindWidget<Gtk::Label>(
                  d, [](Gtk::Label& l) { return l.get_text() == "默认[新建]按钮设置"; }),
              nullptr);
    // The box "显示[转到]按钮" is there but never seen.
    EXPECT_FALSE(Check(d, "显示[转到]按钮").get_visible());
    Press(d, "应用");
  });
  EXPECT_EQ(dlg.DoModal(), COptionsDlg::kOk);
  EXPECT_EQ(person.opens, 1);
  EXPECT_TRUE(person.boxes.empty());
  EXPECT_FALSE(dlg.is_visible());
  // Apply writes the unchecked boxes and first radios as "0" too. The width key alone differs:
  // name "0" for the unticked box, data "30" for the width shown.
  std::map<std::string, Values> expected;
  for (const char* k : kOptionKeys) expected[k] = {{"0", "0"}};
  expected[key::kLimit] = {{"0", "30"}};
  EXPECT_EQ(Snapshot(), expected);
}

TEST(OptionsDlgTest, BackgroundTabsLoadWhenShownUnlessTheBoxIsCleared) {
  FreshStore store;
  COptionsDlg dlg;
  std::vector<bool> shown;
  Person person([&](COptionsDlg& d) {
    // The step runs once for each DoModal and reads the box before clicking it: the first opening
    // finds it on and stores 0, the second finds it off and stores 1.
    Gtk::CheckButton& box = Check(d, "后台标签页在首次显示时才载入");
    shown.push_back(box.get_active());
    box.clicked();
    Press(d, "应用");
  });
  // On by default: a store without the value reads as on.
  EXPECT_TRUE(settings::LoadTabsWhenShown());
  EXPECT_EQ(dlg.DoModal(), COptionsDlg::kOk);
  EXPECT_EQ(ValuesOf(key::kLoadWhenShown), (Values{{"0", "0"}}));
  EXPECT_FALSE(settings::LoadTabsWhenShown());
  EXPECT_EQ(dlg.DoModal(), COptionsDlg::kOk);
  EXPECT_EQ(ValuesOf(key::kLoadWhenShown), (Values{{"1", "1"}}));
  EXPECT_EQ(shown, (std::vector<bool>{true, false}));
}

TEST(OptionsDlgTest, LongHiddenTabsAreUnloadedUnderMemoryPressureOnlyOnceTheBoxIsTicked) {
  FreshStore store;
  COptionsDlg dlg;
  std::vector<bool> shown;
  // The same two openings as for background tabs, from the opposite default: off is found and 1
  // stored, then on is found and 0 stored.
  Person person([&](COptionsDlg& d) {
    Gtk::CheckButton& box = Check(d, "长时间未显示的标签页在内存不足时卸载");
    shown.push_back(box.get_active());
    box.clicked();
    Press(d, "应用");
  });
  // Off by default: a store without the value reads as off.
  EXPECT_FALSE(settings::UnloadHiddenTabs());
  EXPECT_EQ(dlg.DoModal(), COptionsDlg::kOk);
  EXPECT_EQ(ValuesOf(key::kUnloadHidden), (Values{{"1", "1"}}));
  EXPECT_TRUE(settings::UnloadHiddenTabs());
  EXPECT_EQ(dlg.DoModal(), COptionsDlg::kOk);
  EXPECT_EQ(ValuesOf(key::kUnloadHidden), (Values{{"0", "0"}}));
  EXPECT_FALSE(settings::UnloadHiddenTabs());
  EXPECT_EQ(shown, (std::vector<bool>{false, true}));
}

TEST(OptionsDlgTest, LoadsWhatTheStoreHoldsAndWritesItBack) {
  FreshStore store;
  Store(key::kVisible, "1");
  Store(key::kClose, "1");
  // Radio tokens count from 0 in the group: for the New button 0 is a blank page, 1 the current
  // page and 2 the home page; at start-up 0 is the web site, 1 the home page, 2 a blank page and 3
  // the last tabs.
  Store(key::kBrowserTabs, "2");
  Store(key::kStartup, "1");
  Store(key::kShowButton, "1");
  Store(key::kOpenUrl, "1");
  Store(key::kConfirmCloseAll, "0");
  Store(key::kConfirmShutdown, "1");
  Store(key::kLimit, "0", "30");
  const auto before = Snapshot();
  COptionsDlg dlg;
  Person person([&](COptionsDlg& d) {
    for (const char* label :
         {"打开分组栏后将关闭其它标签设置", "启动Vextramo后将自动激活分组栏", "显示[转到]按钮",
          "在地址栏输出URL将打开新的浏览窗口", "关闭当前页要求确认"}) {
      EXPECT_TRUE(Check(d, label).get_active()) << label;
    }
    EXPECT_FALSE(Check(d, "全部关闭要求确认").get_active());
    EXPECT_EQ(ChosenRadios(d), (std::vector<std::string>{"新建主页", "启动后显示主页"}));
    Press(d, "应用");
  });
  EXPECT_EQ(dlg.DoModal(), COptionsDlg::kOk);
  // Equality of the whole lists also shows that Apply replaces the old value; one added beside it
  // would make a key hold two.
  EXPECT_EQ(Snapshot(), before);
}

TEST(OptionsDlgTest, ARadioGroupWithNoChoiceShowsNoneWritesMinusOneAndAChoiceReplacesIt) {
  // A token outside the group (written by hand) shows no button chosen;
  // applying without choosing one stores the text of -1. Choosing one at
  // the next opening leaves that choice alone in the key, where the
  // commands read it.
  FreshStore store;
  Store(key::kBrowserTabs, "5");
  Store(key::kStartup, "-1");
  COptionsDlg dlg;
  std::vector<std::vector<std::string>> shown;
  bool choose = false;
  Person person([&](COptionsDlg& d) {
    shown.push_back(ChosenRadios(d));
    // Only the second opening chooses. The first has to apply the groups as it finds them, to get
    // -1 written.
    if (choose) {
      for (const char* label : {"新建主页", "启动后显示主页"}) {
        platform::FindWidget<Gtk::RadioButton>(d, [&](Gtk::RadioButton& r) {
          return r.get_label() == label;
        })->clicked();
      }
    }
    Press(d, "应用");
  });
  EXPECT_EQ(dlg.DoModal(), COptionsDlg::kOk);
  EXPECT_EQ(ValuesOf(key::kBrowserTabs), (Values{{"-1", "-1"}}));
  EXPECT_EQ(ValuesOf(key::kStartup), (Values{{"-1", "-1"}}));
  choose = true;
  EXPECT_EQ(dlg.DoModal(), COptionsDlg::kOk);
  // The 2 is a count: two openings, each with an empty list. The second is empty because the -1
  // written by the first Apply names no button either.
  EXPECT_EQ(shown, (std::vector<std::vector<std::string>>(2)));
  EXPECT_EQ(ValuesOf(key::kBrowserTabs), (Values{{"2", "2"}}));
  EXPECT_EQ(ValuesOf(key::kStartup), (Values{{"1", "1"}}));
}

TEST(OptionsDlgTest, TheStartUpPageOffersTheLastTabsAsAChoice) {
  FreshStore store;
  Store(key::kBrowserTabs, "0");
  Store(key::kStartup, "3");
  COptionsDlg dlg;
  std::vector<std::vector<std::string>> shown;
  Person person([&](COptionsDlg& d) {
    shown.push_back(ChosenRadios(d));
    platform::FindWidget<Gtk::RadioButton>(d, [](Gtk::RadioButton& r) {
      // The store still holds the token of this opening, since Apply comes later. So 3 leads to
      // the home page and stores 1, and the next opening finds 1, picks the last tabs and stores
      // 3.
      return r.get_label() == (ValuesOf(key::kStartup) == Values{{"3", "3"}} ? "启动后显示主页"
                                                                              : "恢复上次的标签页");
    })->clicked();
    Press(d, "应用");
  });
  EXPECT_EQ(dlg.DoModal(), COptionsDlg::kOk);
  EXPECT_EQ(ValuesOf(key::kStartup), (Values{{"1", "1"}}));
  EXPECT_EQ(dlg.DoModal(), COptionsDlg::kOk);
  EXPECT_EQ(ValuesOf(key::kStartup), (Values{{"3", "3"}}));
  EXPECT_EQ(shown, (std::vector<std::vector<std::string>>{{"新建空白页", "恢复上次的标签页"},
                                                          {"新建空白页", "启动后显示主页"}}));
}

TEST(OptionsDlgTest, ChoicesMadeOnEveryPageAreWrittenByApply) {
  FreshStore store;
  COptionsDlg dlg;
  Person person([&](COptionsDlg& d) {
    ClickOnPage(d, 0, "打开分组栏后将关闭其它标签设置");
    Check(d, "启动Vextramo后将自动激活分组栏").clicked();
    Check(d, "设置标签栏宽度").clicked();
    WidthBox(d).set_text("12");
    d.tab_ctrl().set_current_page(1);
    platform::FindWidget<Gtk::RadioButton>(d, [](Gtk::RadioButton& r) {
      return r.get_label() == "主建当前页面";
    })->clicked();
    d.tab_ctrl().set_current_page(2);
    platform::FindWidget<Gtk::RadioButton>(d, [](Gtk::RadioButton& r) {
      return r.get_label() == "启动后显示空白页";
    })->clicked();
    ClickOnPage(d, 3, "在地址栏输出URL将打开新的浏览窗口");
    ClickOnPage(d, 4, "全部关闭要求确认");
    Check(d, "关闭当前页要求确认").clicked();
    EXPECT_EQ(d.tab_ctrl().current_index(), 4);
    Press(d, "应用");
  });
  EXPECT_EQ(dlg.DoModal(), COptionsDlg::kOk);
  std::map<std::string, Values> expected;
  // Ticked boxes give "1", and the lines below set the exceptions. kShowButton stays "0" because
  // its box is hidden and the step does not click it.
  for (const char* k : kOptionKeys) expected[k] = {{"1", "1"}};
  expected[key::kLimit] = {{"1", "12"}};
  expected[key::kBrowserTabs] = {{"1", "1"}};
  expected[key::kStartup] = {{"2", "2"}};
  expected[key::kShowButton] = {{"0", "0"}};
  EXPECT_EQ(Snapshot(), expected);
  // The next opening starts again on the first page.
  Person again([&](COptionsDlg& d) {
    EXPECT_EQ(d.tab_ctrl().get_current_page(), 0);
    EXPECT_EQ(d.tab_ctrl().current_index(), 0);
    Press(d, "退出");
  });
  EXPECT_EQ(dlg.DoModal(), COptionsDlg::kCancel);
}

TEST(OptionsDlgTest, TheStoredTabWidthIsShownAndKeptByApply) {
  // Applying the dialog for some other setting keeps the width in use.
  FreshStore store;
  Store(key::kLimit, "1", "20");
  COptionsDlg dlg;
  Person person([&](COptionsDlg& d) {
    // The stored name "1" ticks the box and the data "20" fills the entry; with an unticked box
    // Apply would write 30 instead.
    EXPECT_TRUE(Check(d, "设置标签栏宽度").get_active());
    EXPECT_EQ(WidthBox(d).get_text(), "20");
    Press(d, "应用");
  });
  EXPECT_EQ(dlg.DoModal(), COptionsDlg::kOk);
  EXPECT_EQ(ValuesOf(key::kLimit), (Values{{"1", "20"}}));
}

TEST(OptionsDlgTest, ARejectedWidthIsToldOnceKeepsTheStoredWidthAndTheRestIsWritten) {
  struct Case {
    const char* typed;
    bool checked;
    const char* message;  // "" for none
    Values limit_after;
  };
  // A refused width leaves the whole key as it was, check state included: in the case of 41
  // unchecked the box is cleared, yet the key still reads {"1", "25"}. The limits themselves are
  // accepted, as 10 and 40 show against 9 and 41, and blanks around the number do not matter.
  const Values stored = {{"1", "25"}};
  const Case cases[] = {
      {"9", true, "请输入在 10 和 40 之间的一个整数。", stored},
      {"41", true, "请输入在 10 和 40 之间的一个整数。", stored},
      {"41", false, "请输入在 10 和 40 之间的一个整数。", stored},
      {"abc", true, "请输入一个整数。", stored},
      {"", true, "请输入一个整数。", stored},
      {"3O", true, "请输入一个整数。", stored},
      {" 35 ", true, "", {{"1", "35"}}},
      {"10", true, "", {{"1", "10"}}},
      {"40", true, "", {{"1", "40"}}},
      // Unchecked, the width is not used: the data is 30 whatever was typed.
      {"25", false, "", {{"0", "30"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.typed + "\" " + (c.checked ? "checked" : "unchecked"));
    // A new store for each case, declared before the dialog and the Person so that it is destroyed
    // after them.
    FreshStore store;
    Store(key::kLimit, "1", "25");
    Store(key::kClose, "0");
    Store(key::kStartup, "2");
    COptionsDlg dlg;
    Person person([&](COptionsDlg& d) {
      // The seeded "1" opens the dialog with the box ticked, so a single click clears it.
      if (!c.checked) Check(d, "设置标签栏宽度").clicked();
      WidthBox(d).set_text(c.typed);
      Check(d, "打开分组栏后将关闭其它标签设置").clicked();
      Press(d, "应用");
    });
    // A refused width does not hold the dialog open: it closes and answers kOk just as for a good
    // one.
    EXPECT_EQ(dlg.DoModal(), COptionsDlg::kOk);
    EXPECT_FALSE(dlg.is_visible());
    if (*c.message) {
      ASSERT_EQ(person.boxes.size(), 1u);
      EXPECT_EQ(person.boxes[0].text, c.message);
      EXPECT_EQ(person.boxes[0].caption, "Morlent");
    } else {
      EXPECT_TRUE(person.boxes.empty());
    }
    EXPECT_EQ(ValuesOf(key::kLimit), c.limit_after);
    // The pages before and after the width are written all the same.
    EXPECT_EQ(ValuesOf(key::kClose), (Values{{"1", "1"}}));
    EXPECT_EQ(ValuesOf(key::kStartup), (Values{{"2", "2"}}));
    // kStartup would read "2" even if its page had been passed over. This key had no value before,
    // so its "0" proves that the last page was written.
    EXPECT_EQ(ValuesOf(key::kConfirmShutdown), (Values{{"0", "0"}}));
  }
}

TEST(OptionsDlgTest, TheWidthBoxKeepsWhatWasLastEnteredForTheRun) {
  FreshStore store;
  COptionsDlg dlg;
  std::vector<std::string> shown;
  // The first opening shows 30 and enters 41, which is out of range. The second shows 41 and its
  // entry is no number, so the third shows 41 again and enters 22. The box is never ticked, but
  // the first two entries still raise a message each.
  std::vector<const char*> typed = {"41", "", "22"};
  size_t opening = 0;
  Person person([&](COptionsDlg& d) {
    shown.push_back(WidthBox(d).get_text());
    WidthBox(d).set_text(typed[opening++]);
    Press(d, "应用");
  });
  for (size_t i = 0; i < typed.size(); ++i) dlg.DoModal();
  // 41 is kept though it was rejected; letters (here nothing) are not.
  EXPECT_EQ(shown, (std::vector<std::string>{"30", "41", "41"}));
  ASSERT_EQ(person.boxes.size(), 2u);
  // 22 is in range but the box is not ticked, so the data written is 30.
  EXPECT_EQ(ValuesOf(key::kLimit), (Values{{"0", "30"}}));
  // A dialog of a new run starts at 30 again.
  COptionsDlg next;
  Person fresh([&](COptionsDlg& d) {
    EXPECT_EQ(WidthBox(d).get_text(), "30");
    Press(d, "退出");
  });
  next.DoModal();
}

TEST(OptionsDlgTest, ExitEscapeAndTheCloseBoxWriteNothing) {
  enum class Leave { Exit, Escape, Close };
  for (int page = 0; page < 5; ++page) {
    // Five pages by three ways out, each with its own store and dialog, so a change left over from
    // one run cannot show in another.
    for (Leave leave : {Leave::Exit, Leave::Escape, Leave::Close}) {
      SCOPED_TRACE("page " + std::to_string(page) + " leave " + std::to_string(int(leave)));
      FreshStore store;
      Store(key::kLimit, "1", "25");
      COptionsDlg dlg;
      Person person([&](COptionsDlg& d) {
        // Change something on the page, with the focus on it.
        static const char* const kBoxOnPage[] = {"打开分组栏后将关闭其它标签设置", nullptr, nullptr,
                                                 "在地址栏输出URL将打开新的浏览窗口",
                                                 "关闭当前页要求确认"};
        d.tab_ctrl().set_current_page(page);
        test::Pump();
        // Pages 1 and 2 have no entry in kBoxOnPage, so a radio button is clicked there. That
        // search starts at the page's own root, or it could find a radio of another page.
        if (kBoxOnPage[page]) {
          Check(d, kBoxOnPage[page]).clicked();
          Check(d, kBoxOnPage[page]).grab_focus();
        } else {
          auto* last = platform::FindWidget<Gtk::RadioButton>(
              d.tab_ctrl().page(page).root(), [](Gtk::RadioButton& r) { return r.get_visible(); });
          ASSERT_NE(last, nullptr);
          last->clicked();
        }
        if (page == 0) WidthBox(d).set_text("33");
        switch (leave) {
          case Leave::Exit:
            Press(d, "退出");
            break;
          case Leave::Escape:
            test::SendKey(d, GDK_KEY_Escape);
            break;
          case Leave::Close:
            // GTK gives this response when the close box of a dialog is used.
            d.response(Gtk::RESPONSE_DELETE_EVENT);
            break;
        }
      });
      // Taken after the width is seeded and before the dialog runs, so a difference can only come
      // from the dialog.
      const auto before = Snapshot();
      EXPECT_EQ(dlg.DoModal(), COptionsDlg::kCancel);
      EXPECT_FALSE(dlg.is_visible());
      EXPECT_EQ(Snapshot(), before);
    }
  }
}

TEST(OptionsDlgTest, EscapeInTheWidthBoxClosesTheDialog) {
  FreshStore store;
  COptionsDlg dlg;
  Person person([&](COptionsDlg& d) {
    WidthBox(d).grab_focus();
    // Apply would refuse these letters with a message. No box and an unchanged store show that
    // Escape leaves without checking the entry, although the entry has the focus.
    WidthBox(d).set_text("abc");
    test::SendKey(d, GDK_KEY_Escape);
  });
  const auto before = Snapshot();
  EXPECT_EQ(dlg.DoModal(), COptionsDlg::kCancel);
  EXPECT_TRUE(person.boxes.empty());
  EXPECT_EQ(Snapshot(), before);
}

TEST(OptionsDlgTest, EnterInTheWidthBoxApplies) {
  FreshStore store;
  COptionsDlg dlg;
  Person person([&](COptionsDlg& d) {
    Check(d, "设置标签栏宽度").clicked();
    WidthBox(d).grab_focus();
    WidthBox(d).set_text("18");
    test::SendKey(d, GDK_KEY_Return);
  });
  EXPECT_EQ(dlg.DoModal(), COptionsDlg::kOk);
  EXPECT_EQ(ValuesOf(key::kLimit), (Values{{"1", "18"}}));
  // The step did not touch this box, so its "0" shows that Enter ran the whole of Apply and not
  // just the width.
  EXPECT_EQ(ValuesOf(key::kConfirmShutdown), (Values{{"0", "0"}}));
}

TEST(OptionsDlgTest, AMixedCheckStateIsShownAndKeptUntilClicked) {
  FreshStore store;
  // 2 is the mixed state, shown as inconsistent and written back as 2. A token such as 7, which is
  // no check state, is shown unchecked and written as 0.
  Store(key::kConfirmCloseAll, "2");
  Store(key::kConfirmShutdown, "2");
  Store(key::kOpenUrl, "7");
  COptionsDlg dlg;
  Person person([&](COptionsDlg& d) {
    EXPECT_TRUE(Check(d, "全部关闭要求确认").get_inconsistent());
    EXPECT_FALSE(Check(d, "在地址栏输出URL将打开新的浏览窗口").get_active());
    EXPECT_FALSE(Check(d, "在地址栏输出URL将打开新的浏览窗口").get_inconsistent());
    // A click on a mixed box makes it checked, so 1 is stored for it below.
    Check(d, "关闭当前页要求确认").clicked();
    EXPECT_FALSE(Check(d, "关闭当前页要求确认").get_inconsistent());
    Press(d, "应用");
  });
  EXPECT_EQ(dlg.DoModal(), COptionsDlg::kOk);
  EXPECT_EQ(ValuesOf(key::kConfirmCloseAll), (Values{{"2", "2"}}));
  EXPECT_EQ(ValuesOf(key::kConfirmShutdown), (Values{{"1", "1"}}));
  EXPECT_EQ(ValuesOf(key::kOpenUrl), (Values{{"0", "0"}}));
}

// The dialog as the main window shows it on command 2847.
class OptionsFromFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The window must find the option keys when it is built, so they are created first.
    settings::CreateOptionKeys();
    frame_ = std::make_unique<CMainFrame>();
    frame_->show();
    test::Pump(50);
  }
  // Asked for afresh at each use, because a test may put another window in frame_ and a kept
  // reference would then point into the destroyed one.
  CBrowserTabCtrl& strip() { return frame_->GetTabView()->strip(); }

  // Declared before frame_, so the store exists before the window and is destroyed after it.
  test::ScopedStore store_{false};
  std::unique_ptr<CMainFrame> frame_;
};

TEST_F(OptionsFromFrameTest, ApplyShowsOrHidesTheAddressBarsGoButtonByTheHiddenBox) {
  struct Case {
    const char* stored;
    bool go_shown;
  };
  // A fresh store leaves the hidden box unchecked, so Apply hides Go.
  for (const Case& c : {Case{"", false}, Case{"0", false}, Case{"1", true}}) {
    SCOPED_TRACE(c.stored);
    if (*c.stored) Store(key::kShowButton, c.stored);
    // The button is first set to the opposite of what is expected, so the check below passes only
    // if Apply really changes it.
    frame_->address_bar().ShowGoButton(!c.go_shown);
    // The button bar has a Go button of its own, which this setting must not touch; its state is
    // noted to be compared after Apply.
    const bool button_bar_go = frame_->button_bar().go_button().get_child_visible();
    Person person([&](COptionsDlg& d) {
      EXPECT_EQ(d.get_transient_for(), frame_.get());
      Press(d, "应用");
    });
    EXPECT_TRUE(frame_->OnCommand(res::ID_TOOLS_OPTIONS));
    EXPECT_EQ(person.opens, 1);
    EXPECT_EQ(frame_->address_bar().go_button().get_child_visible(), c.go_shown);
    EXPECT_EQ(frame_->button_bar().go_button().get_child_visible(), button_bar_go);
    EXPECT_EQ(ValuesOf(key::kShowButton),
              (Values{{c.go_shown ? "1" : "0", c.go_shown ? "1" : "0"}}));
  }
}

TEST_F(OptionsFromFrameTest, TheMemoryWatchFollowsItsBoxFromTheStartAndEachApply) {
  // The Person lives only for this call, so the earlier responder is back before the caller goes
  // on. Each call flips the box: the first turns the watch on, the last turns it off.
  auto click_box = [&] {
    Person person([&](COptionsDlg& d) {
      Check(d, "长时间未显示的标签页在内存不足时卸载").clicked();
      Press(d, "应用");
    });
    EXPECT_TRUE(frame_->OnCommand(res::ID_TOOLS_OPTIONS));
  };
  EXPECT_FALSE(strip().watching_memory()) << "off on a fresh store";
  click_box();
  EXPECT_TRUE(strip().watching_memory());
  // The next window watches from the start of its tabs.
  frame_ = std::make_unique<CMainFrame>();
  frame_->show();
  // The watch may begin only once events have run, so this waits for it; after an Apply it is
  // checked at once.
  EXPECT_TRUE(test::PumpUntil([&] { return strip().watching_memory(); }));
  click_box();
  EXPECT_FALSE(strip().watching_memory());
}

TEST_F(OptionsFromFrameTest, EachSettingTakesEffectOnTheNextCommand) {
  // Gives the recording control behind a page, whose `calls` list tells what the page was asked to
  // do.
  auto fake = [](CBrowserPageDlg* page) {
    return dynamic_cast<test::FakeWebControl*>(page->browser().control());
  };
  // 40 bytes, longer than both widths used below, so captions cut for 12 and for 30 differ.
  const std::string title = "A page title well over twelve bytes long";
  // Sets the boxes of the New button, the address bar, close-all and the
  // tab width as `on` says, through the dialog.
  auto apply = [&](bool on) {
    Person person([&](COptionsDlg& d) {
      for (const char* label :
           {"设置标签栏宽度", "在地址栏输出URL将打开新的浏览窗口", "全部关闭要求确认"}) {
        // A click toggles, and the dialog opens with the states of the round before, so a box is
        // clicked only when it differs from the state wanted.
        if (Check(d, label).get_active() != on) Check(d, label).clicked();
      }
      WidthBox(d).set_text("12");
      platform::FindWidget<Gtk::RadioButton>(d, [&](Gtk::RadioButton& r) {
        return r.get_label() == (on ? "新建主页" : "新建空白页");
      })->clicked();
      Press(d, "应用");
    });
    frame_->OnCommand(res::ID_TOOLS_OPTIONS);
    ASSERT_EQ(person.opens, 1);
  };
  // On, off and on again, so each setting is seen to be taken up and dropped within the life of
  // one window.
  for (bool on : {true, false, true}) {
    SCOPED_TRACE(on);
    apply(on);
    // Made after apply(), whose own Person is gone by then. It answers the close-all question with
    // 确定 and reports a failure if a command brings up the options dialog.
    Person boxes([](COptionsDlg&) { ADD_FAILURE() << "the options dialog again"; });

    int tabs = strip().tab_count();
    frame_->OnCommand(res::ID_FILE_NEW_BUTTON);
    ASSERT_EQ(strip().tab_count(), tabs + 1);
    const auto& calls = fake(strip().current_page())->calls;
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "GoHome"), on ? 1 : 0);

    fake(strip().current_page())->FireTitle(title);
    // With the box cleared Apply stores 30 even though 12 was typed, hence the 30 for an off
    // round.
    EXPECT_EQ(strip().caption(strip().current_tab()), CTabStripModel::Caption(title, on ? 12 : 30));

    // Counted again because the New button has just added a tab.
    tabs = strip().tab_count();
    CBrowserPageDlg* current = strip().current_page();
    frame_->address_bar().SetAddressText("http://typed.test/");
    frame_->OnCommand(res::IDC_GO);
    if (on) {
      EXPECT_EQ(strip().tab_count(), tabs + 1);  // in another tab
    } else {
      EXPECT_EQ(strip().tab_count(), tabs);
      EXPECT_EQ(strip().current_page(), current);
      EXPECT_EQ(fake(current)->calls.back(), "Navigate http://typed.test/");
    }

    frame_->OnCommand(res::ID_FILE_CLOSE_ALL);
    // The question comes only with the setting on; the tabs are closed in both cases, down to the
    // one the next round starts from.
    ASSERT_EQ(boxes.boxes.size(), on ? 1u : 0u);
    if (on) {
      EXPECT_EQ(boxes.boxes[0].text, "你想要关闭全部的浏览器窗口吗 ?");
    }
    EXPECT_EQ(strip().tab_count(), 1);
  }
}

}  // namespace
