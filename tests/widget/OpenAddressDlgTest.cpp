/*
 * Drives the open-address dialog through a modal responder that acts as the user, then checks what
 * DoModal returns (1 for OK, 2 for the other ways out) and which address the dialog object holds
 * afterwards. A Person has to be in place before DoModal is called, since its steps are what end
 * the dialog. Pressing the browse button inside the first step brings up the file chooser, which
 * goes to the second step before the first one continues. The last test checks that the UI builder
 * throws on bad ids, types and files.
 */
#include "chrome/OpenAddressDlg.h"

#include <gdk/gdkkeysyms.h>

#include <fstream>

#include "chrome/UiBuilder.h"
#include "tests/widget/WidgetTest.h"

namespace {

// The file chooser keeps its settings (last folder, sort order) through
// GSettings; the tests keep them in memory, away from the user's own.
const bool kMemorySettings = g_setenv("GSETTINGS_BACKEND", "memory", FALSE);

// Takes the user's part: `open` answers the Open dialog, `choose` the file
// chooser its browse button brings up.
class Person {
 public:
  using Step = std::function<void(COpenAddressDlg&)>;
  using Choose = std::function<void(Gtk::FileChooserDialog&)>;
  // The responder captures this, so a Person must stay where it was built until its destructor
  // puts the previous responder back.
  Person(Step open, Choose choose = {}) : open_(std::move(open)), choose_(std::move(choose)) {
    previous_ = platform::SetModalResponder([this](Gtk::Dialog& d) {
      // The chooser is recognised first; whatever else arrives has to be the address dialog, or
      // the test fails.
      if (auto* chooser = dynamic_cast<Gtk::FileChooserDialog*>(&d)) {
        ++choosers;
        ASSERT_TRUE(choose_);
        choose_(*chooser);
      } else {
        ++opens;
        auto* dlg = dynamic_cast<COpenAddressDlg*>(&d);
        ASSERT_NE(dlg, nullptr);
        open_(*dlg);
      }
    });
  }
  ~Person() { platform::SetModalResponder(previous_); }
  int opens = 0;
  int choosers = 0;

 private:
  Step open_;
  Choose choose_;
  platform::ModalResponder previous_;
};

// A failed ASSERT returns from this helper alone, so the calling step carries on after the failure
// is recorded.
void Press(Gtk::Dialog& dialog, const std::string& label) {
  Gtk::Button* button = platform::FindButton(dialog, label);
  ASSERT_NE(button, nullptr) << label;
  button->clicked();
}

// Picks `path` in the chooser as a person would, then presses its Open button.
Person::Choose Pick(const std::string& path) {
  // The path is captured by value because the returned function runs after Pick has ended.
  return [path](Gtk::FileChooserDialog& chooser) {
    chooser.set_filename(path);
    // The chooser selects the file once it has read the folder.
    ASSERT_TRUE(test::PumpUntil([&] { return chooser.get_filename() == path; }));
    Press(chooser, "打开");
  };
}

std::string MakeFile(const test::TempDir& dir, const std::string& name) {
  std::string path = dir.path() + "/" + name;
  // The temporary stream closes at the end of this statement, so the content is on disk before the
  // path is handed out.
  std::ofstream(path) << "<html></html>\n";
  return path;
}

TEST(OpenAddressDlgTest, ShowsItsTextsAndTheAddressAndCancellingKeepsTheAddress) {
  enum class Leave { Cancel, Escape, Close };
  for (Leave leave : {Leave::Cancel, Leave::Escape, Leave::Close}) {
    SCOPED_TRACE(int(leave));
    COpenAddressDlg dlg;
    dlg.address = "http://before.example/";
    Person person([&](COpenAddressDlg& d) {
      EXPECT_EQ(d.get_title(), "打开");
      for (const char* text : {"在下面填入URL,或点击[浏览]在其他位置查找.Vextramo 会为你打开它.", "打开URL"}) {
        EXPECT_NE(platform::FindWidget<Gtk::Label>(d, [&](Gtk::Label& l) { return l.get_text() == text; }),
                  nullptr)
            << text;
      }
      for (const char* label : {"确定", "取消", "浏览"}) EXPECT_NE(platform::FindButton(d, label), nullptr);
      EXPECT_TRUE(d.ok_button().has_default());
      EXPECT_EQ(d.address_edit().get_text(), "http://before.example/");
      // Typed text must be dropped on the three ways out below, so the address is still the one
      // set before DoModal.
      d.address_edit().set_text("http://typed.example/");
      switch (leave) {
        case Leave::Cancel:
          Press(d, "取消");
          break;
        case Leave::Escape:
          test::SendKey(d, GDK_KEY_Escape);
          break;
        case Leave::Close:
          // This is the response GTK gives when a dialog's window is closed.
          d.response(Gtk::RESPONSE_DELETE_EVENT);
          break;
      }
    });
    EXPECT_EQ(dlg.DoModal(), 2);
    EXPECT_EQ(person.opens, 1);
    EXPECT_EQ(dlg.address, "http://before.example/");
  }
}

TEST(OpenAddressDlgTest, APickedFileThenEditedIsWhatOkReturns) {
  test::TempDir dir;
  const std::string file = MakeFile(dir, "page.html");
  COpenAddressDlg dlg;
  std::vector<std::string> filters;
  std::string first_filter;
  Person person(
      [&](COpenAddressDlg& d) {
        Press(d, "浏览");
        // Back from the chooser, the dialog is still up with the file's path.
        EXPECT_TRUE(d.is_visible());
        EXPECT_EQ(d.address_edit().get_text(), file);
        // Focusing an entry normally selects its text, and typing would then replace the path.
        // Moving the cursor to position -1 clears the selection and puts it at the end, so the
        // four keys give the path followed by "#top".
        d.address_edit().grab_focus();
        d.address_edit().set_position(-1);
        for (guint key : {GDK_KEY_numbersign, GDK_KEY_t, GDK_KEY_o, GDK_KEY_p}) test::SendKey(d, key);
        Press(d, "确定");
      },
      [&](Gtk::FileChooserDialog& chooser) {
        EXPECT_EQ(chooser.get_action(), Gtk::FILE_CHOOSER_ACTION_OPEN);
        EXPECT_EQ(chooser.get_transient_for(), &dlg);
        for (const auto& filter : chooser.list_filters()) filters.push_back(filter->get_name());
        if (chooser.get_filter()) first_filter = chooser.get_filter()->get_name();
        // Pick returns a function, which is called here at once on the same chooser.
        Pick(file)(chooser);
      });
  EXPECT_EQ(dlg.DoModal(), 1);
  EXPECT_EQ(person.choosers, 1);
  EXPECT_EQ(dlg.address, file + "#top");
  // Compared in order and with the exact spacing of the names; the first one must also be the
  // filter in force when the chooser opens.
  const std::vector<std::string> expected = {
      "HTML 文件  (*.htm;*.html)", "文本文件   (*.txt)",   "GIF 文件  (*.gif)", "JPEG 文件  (*.jpg;*.jpeg)",
      "PNG 文件  (*.png)",         "ART 文件  (*.art)",    "AU 文件  (*.au)",   "AIFF 文件  (*.aiff)",
      "XBM 文件  (*.xbm)",         "所有文件  (*.*)"};
  EXPECT_EQ(filters, expected);
  EXPECT_EQ(first_filter, expected[0]);
}

// An empty address is accepted like any other text: DoModal returns 1 and the old address is
// replaced by "".
TEST(OpenAddressDlgTest, OkOrEnterOnAnEmptyBoxReturnsAnEmptyAddress) {
  for (bool enter : {false, true}) {
    SCOPED_TRACE(enter ? "Enter" : "OK");
    COpenAddressDlg dlg;
    dlg.address = "http://before.example/";
    Person person([&](COpenAddressDlg& d) {
      d.address_edit().set_text("");
      if (enter) {
        d.address_edit().grab_focus();
        test::SendKey(d, GDK_KEY_Return);
      } else {
        Press(d, "确定");
      }
    });
    EXPECT_EQ(dlg.DoModal(), 1);
    EXPECT_EQ(dlg.address, "");
  }
}

TEST(OpenAddressDlgTest, AFilePickedBeforeCancelStaysTheAddressAndACancelledChooserChangesNothing) {
  test::TempDir dir;
  const std::string file = MakeFile(dir, "picked.htm");
  struct Case {
    const char* what;
    bool pick;
    std::string address;  // after Cancel
  };
  const Case cases[] = {{"picked", true, file}, {"chooser cancelled", false, "http://before.example/"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    COpenAddressDlg dlg;
    dlg.address = "http://before.example/";
    // Both arms of the conditional below end up as a Choose: Pick returns one and the lambda
    // converts to it.
    Person person(
        [&](COpenAddressDlg& d) {
          Press(d, "浏览");
          EXPECT_EQ(d.address_edit().get_text(), c.address);
          Press(d, "取消");
        },
        c.pick ? Pick(file) : [](Gtk::FileChooserDialog& chooser) { Press(chooser, "取消"); });
    EXPECT_EQ(dlg.DoModal(), 2);
    EXPECT_EQ(person.choosers, 1);
    EXPECT_EQ(dlg.address, c.address);
  }
}

TEST(UiBuilderTest, AMissingOrMistypedIdOrFileThrows) {
  // The id "address_edit" names an entry, so asking for it as a button throws just as an unknown
  // id does.
  CUiBuilder ui("/org/vextramo/ui/OpenAddressDlg.ui");
  EXPECT_NO_THROW(ui.get_widget<Gtk::Entry>("address_edit"));
  EXPECT_THROW(ui.get_widget<Gtk::Entry>("no_such_widget"), std::runtime_error);
  EXPECT_THROW(ui.get_widget<Gtk::Button>("address_edit"), std::runtime_error);
  EXPECT_THROW(CUiBuilder("/org/vextramo/ui/NoSuchFile.ui"), std::runtime_error);
  // A top-level window of the file lives until it is destroyed.
  gtk_widget_destroy(GTK_WIDGET(ui.object("open_address_dlg", GTK_TYPE_DIALOG)));
}

}  // namespace
