// The control's own commands: what each shows the user, and what it
// writes or stores.
#include <gtk/gtkunixprint.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/Modal.h"
#include "platform/Registry.h"
#include "platform/webcontrol/FindBar.h"
#include "platform/webcontrol/PageProperties.h"
#include "platform/webcontrol/SourceWindow.h"
#include "platform/webcontrol/WebControlSettings.h"
#include "tests/web/TestServer.h"
#include "tests/web/WebTest.h"

namespace webtest {
namespace {

using platform::PageCommand;
using platform::WebControlSettings;

// A file that is missing or cannot be opened reads as an empty string, not an error. The print
// preview test polls on that until the copy exists.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Matches the name given to the widget, not the text it shows, so a test can look up a label whose
// text it does not know yet. Callers must allow for null.
Gtk::Label* NamedLabel(Gtk::Widget& root, const std::string& name) {
  return platform::FindWidget<Gtk::Label>(root,
                                          [&](Gtk::Label& l) { return l.get_name() == name; });
}

// GoogleTest builds these members anew for each test, in this order, and destroys them in reverse,
// so the server goes before the folder and the store.
class CommandsTest : public ::testing::Test {
 protected:
  test::ScopedStore store_;
  test::TempDir dir_;
  TestServer server_;
};

TEST_F(CommandsTest, DocumentCommandsNeedADocument) {
  int dialogs = 0;
  // A dialog that opens after all is counted and cancelled, so the mistake shows as a failed count
  // below.
  Responder answer([&](Gtk::Dialog& d) {
    ++dialogs;
    d.response(Gtk::RESPONSE_CANCEL);
  });
  Page page;
  for (PageCommand command :
       {PageCommand::kFind, PageCommand::kViewSource, PageCommand::kInternetOptions}) {
    page.control().Exec(command);
  }
  // That nothing happens cannot be waited for as an event, so the main loop runs for a fixed time
  // to let a late window or dialog turn up.
  test::Pump(100);
  EXPECT_FALSE(page.web().find_bar().get_visible());
  EXPECT_EQ(dialogs, 0);
  for (Gtk::Window* w : Gtk::Window::list_toplevels()) {
    EXPECT_EQ(dynamic_cast<platform::SourceWindow*>(w), nullptr) << "a source window opened";
  }
}

TEST_F(CommandsTest, TheFindBarCountsMatchesWithAndWithoutCase) {
  Page page;
  ASSERT_TRUE(page.Load(server_.Url("/find"), "Find"));
  platform::FindBar& bar = page.web().find_bar();
  EXPECT_FALSE(bar.get_visible());
  page.control().Exec(PageCommand::kFind);
  EXPECT_TRUE(bar.get_visible());
  EXPECT_TRUE(bar.entry().is_focus());

  auto* match_case = platform::FindWidget<Gtk::CheckButton>(bar);
  ASSERT_NE(match_case, nullptr);
  struct Case {
    const char* text;
    bool match_case;
    std::string status;
  };
  // The page holds "Apple apple APPLE pear": ignoring case "apple" matches three times, with case
  // once.
  const Case cases[] = {
      {"apple", false, "3 个匹配"}, {"apple", true, "1 个匹配"},     {"APPLE", true, "1 个匹配"},
      {"pear", false, "1 个匹配"},  {"plum", false, "找不到“plum”"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // In the second case the entry already holds "apple", and GTK reports no change when the same
    // text is set, so the toggle alone must bring the count from 3 to 1.
    match_case->set_active(c.match_case);
    bar.entry().set_text(c.text);
    EXPECT_TRUE(test::PumpUntil([&] { return bar.status() == c.status; })) << bar.status();
  }
  // Another page: the count of the last one goes, and the next search is
  // made on the new page.
  match_case->set_active(false);
  bar.entry().set_text("pear");
  ASSERT_TRUE(test::PumpUntil([&] { return bar.status() == "1 个匹配"; })) << bar.status();
  ASSERT_TRUE(page.Load(server_.Url("/title/Other"), "Other"));
  // Checked with no further pumping: the old count must be gone by the time the load has been
  // seen.
  EXPECT_EQ(bar.status(), "");
  EXPECT_TRUE(bar.get_visible());
  // The entry still holds "pear", so Enter alone repeats the search. The old page had one match,
  // so "not found" shows that the new page was searched.
  bar.entry().activate();
  EXPECT_TRUE(test::PumpUntil([&] { return bar.status() == "找不到“pear”"; })) << bar.status();
  Gtk::Button* close = platform::FindButton(bar, "关闭");
  ASSERT_NE(close, nullptr);
  close->clicked();
  EXPECT_FALSE(bar.get_visible());
  EXPECT_EQ(bar.status(), "");
}

TEST_F(CommandsTest, ViewSourceShowsTheServedHtmlHighlighted) {
  Page page;
  std::string url = server_.Url("/source");
  ASSERT_TRUE(page.Load(url, "Source"));
  page.control().Exec(PageCommand::kViewSource);
  platform::SourceWindow* source = nullptr;
  // The command hands back no window, so it is picked out of all toplevels by its type. Nothing is
  // pumped in between: the window must exist when Exec returns, though its text may come later.
  for (Gtk::Window* w : Gtk::Window::list_toplevels()) {
    if (auto* s = dynamic_cast<platform::SourceWindow*>(w)) source = s;
  }
  ASSERT_NE(source, nullptr);
  ASSERT_TRUE(test::PumpUntil([&] { return source->loaded(); }));
  EXPECT_EQ(source->text(), kSourcePage);  // as served, not as the script changed it
  EXPECT_EQ(source->language(), "html");
  EXPECT_EQ(source->get_title(), "源文件 - " + url);
  EXPECT_TRUE(source->get_visible());
  source->close();
  // Lets the closing finish before the page and the fixture are destroyed.
  test::Pump(100);
}

TEST_F(CommandsTest, SaveAsWritesAWholePageOrItsHtml) {
  struct Case {
    const char* filter;  // the kind chosen in the dialog
    const char* name;
  };
  const Case cases[] = {{"网页，全部 (*.mht)", "page.mht"},
                        {"网页，仅 HTML (*.htm;*.html)", "page.htm"}};
  Page page;
  ASSERT_TRUE(page.Load(server_.Url("/source"), "Source"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    std::string proposed;
    Responder answer([&](Gtk::Dialog& dialog) {
      auto* chooser = dynamic_cast<Gtk::FileChooser*>(&dialog);
      if (!chooser) return Press(dialog, "none");
      // Must be read before set_current_name below replaces it. Another kind of dialog leaves
      // `proposed` empty, and the check after Exec fails.
      proposed = chooser->get_current_name();
      for (const auto& filter : chooser->list_filters()) {
        if (filter->get_name() == c.filter) chooser->set_filter(filter);
      }
      chooser->set_current_folder(dir_.path());
      chooser->set_current_name(c.name);
      Press(dialog, "保存(_S)");
    });
    page.control().Exec(PageCommand::kSaveAs);
    // The same in both rounds: the page's title with the extension of the whole-page kind, since
    // the name is read before a filter is chosen.
    EXPECT_EQ(proposed, "Source.mht");
    std::string path = dir_.path() + "/" + c.name;
    ASSERT_TRUE(test::PumpUntil([&] {
      std::error_code ec;
      // For a missing file file_size returns the largest value, which is above 0, and sets `ec`.
      // Without the second test the wait would end before the file exists.
      return std::filesystem::file_size(path, ec) > 0 && !ec;
    }));
    test::Pump(200);  // let the writer finish
    std::string saved = ReadFile(path);
    if (std::string(c.name) == "page.htm") {
      EXPECT_EQ(saved, kSourcePage);
    } else {
      // The archive wraps the page in MIME parts, so it is checked by its markers, while the plain
      // HTML must equal the served bytes.
      EXPECT_NE(saved.find("MIME-Version: 1.0"), std::string::npos);
      EXPECT_NE(saved.find("multipart/related"), std::string::npos);
      EXPECT_NE(saved.find("Source"), std::string::npos);
    }
  }
}

TEST_F(CommandsTest, ZoomStepsThroughItsLevelsAndRoundAgain) {
  Page page;
  ASSERT_TRUE(page.Load(server_.Url("/title/Zoom"), "Zoom"));
  // From 1.0 the steps go up to 2.0, wrap to 0.75 and come back to 1.0. The sixth press repeats
  // the first, which closes the round of five levels.
  for (double expected : {1.25, 1.5, 2.0, 0.75, 1.0, 1.25}) {
    page.control().Exec(PageCommand::kZoom);
    EXPECT_DOUBLE_EQ(webkit_web_view_get_zoom_level(page.view()), expected);
  }
}

TEST_F(CommandsTest, SelectAllAndCopyPutThePageTextOnTheClipboard) {
  Page page;
  ASSERT_TRUE(page.Load(server_.Url("/find"), "Find"));
  auto clipboard = Gtk::Clipboard::get();
  // A known text to wait away from: whatever the clipboard held earlier cannot pass for the copied
  // page.
  clipboard->set_text("before");
  page.control().Exec(PageCommand::kSelectAll);
  page.control().Exec(PageCommand::kCopy);
  std::string text;
  ASSERT_TRUE(test::PumpUntil([&] {
    text = clipboard->wait_for_text();
    return text != "before";
  }));
  EXPECT_NE(text.find("Apple apple APPLE pear"), std::string::npos) << text;
}

TEST_F(CommandsTest, PropertiesShowTitleAddressTypeSizeAndConnection) {
  Page page;
  std::string url = server_.Url("/source");
  ASSERT_TRUE(page.Load(url, "Source"));
  std::map<std::string, std::string> shown;
  Responder answer([&](Gtk::Dialog& dialog) {
    shown["caption"] = dialog.get_title();
    for (const char* name : {"property-title", "property-address", "property-type", "property-size",
                             "property-security"}) {
      // A label that is not found gets no entry, and the lookup below then yields an empty string,
      // so it fails as a mismatch.
      if (Gtk::Label* l = NamedLabel(dialog, name)) shown[name] = l->get_text();
    }
    Press(dialog, "确定");
  });
  page.control().Exec(PageCommand::kProperties);
  // The dialog may come up after Exec has returned, so the test waits for the responder to have
  // filled the map.
  ASSERT_TRUE(test::PumpUntil([&] { return !shown.empty(); }));
  EXPECT_EQ(shown["caption"], "属性");
  EXPECT_EQ(shown["property-title"], "Source");
  EXPECT_EQ(shown["property-address"], url);
  EXPECT_EQ(shown["property-type"], "text/html");
  // The expected text is made by the same formatter from the length of the served page, so this
  // checks the byte count and not the wording.
  EXPECT_EQ(shown["property-size"],
            platform::PageProperties::SizeText(static_cast<long long>(std::strlen(kSourcePage))));
  EXPECT_EQ(shown["property-security"], "未加密的连接");
}

TEST_F(CommandsTest, PrintPreviewHandsAPdfToTheDesktopViewer) {
  // The test's PDF viewer (installed by the test main) copies what it gets.
  std::string copy = std::string(getenv("HOME")) + "/previewed.pdf";
  // A copy left by an earlier run would end the wait below at once.
  std::filesystem::remove(copy);
  Page page;
  ASSERT_TRUE(page.Load(server_.Url("/title/Printed"), "Printed"));
  int boxes = 0;
  Responder answer([&](Gtk::Dialog& d) {
    ++boxes;
    d.response(Gtk::RESPONSE_OK);
  });
  page.control().Exec(PageCommand::kPrintPreview);
  ASSERT_TRUE(test::PumpUntil([&] { return ReadFile(copy).size() > 100; }, 30000));
  // Searching backwards from position 0 can match only at the very start, so this asks whether the
  // file begins with the PDF signature.
  EXPECT_EQ(ReadFile(copy).rfind("%PDF-", 0), 0u);
  EXPECT_EQ(boxes, 0);
}

TEST_F(CommandsTest, PrintShowsThePrintDialogOverThePage) {
  Page page;
  ASSERT_TRUE(page.Load(server_.Url("/title/Paper"), "Paper"));
  // The engine runs the toolkit's print dialog itself; close it once it is up.
  bool shown = false;
  GtkWindow* parent = nullptr;
  // Exec does not return until the dialog is answered, so a timer has to answer it from inside. It
  // looks every 50 ms and stops itself by returning false once it has cancelled the dialog.
  sigc::connection closer = Glib::signal_timeout().connect(
      [&] {
        for (Gtk::Window* w : Gtk::Window::list_toplevels()) {
          if (GTK_IS_PRINT_UNIX_DIALOG(w->gobj()) && w->get_visible()) {
            shown = true;
            // Read before the response, after which the dialog may be gone.
            parent = gtk_window_get_transient_for(w->gobj());
            gtk_dialog_response(GTK_DIALOG(w->gobj()), GTK_RESPONSE_CANCEL);
            return false;
          }
        }
        return true;
      },
      50);
  page.control().Exec(PageCommand::kPrint);
  // The callback holds references to locals of this test, so it must not outlive them if no dialog
  // ever came.
  closer.disconnect();
  EXPECT_TRUE(shown);
  EXPECT_EQ(parent, page.window().gobj());
}

TEST_F(CommandsTest, InternetOptionsStoreTheSettingsOnOkOnly) {
  struct Case {
    const char* press;
    bool stored;
  };
  // Both rounds share one store, so Cancel has to come first: the second round still expects the
  // defaults in the dialog, which holds only if the first stored nothing.
  for (const Case& c : {Case{"取消", false}, Case{"确定", true}}) {
    SCOPED_TRACE(c.press);
    Page page;
    ASSERT_TRUE(page.Load(server_.Url("/title/Options"), "Options"));
    std::string shown_home;
    // Starts as the opposite of what is expected, so a dialog that never appears fails the check
    // too.
    bool shown_scripts = true;
    Responder answer([&](Gtk::Dialog& dialog) {
      auto* home = platform::FindWidget<Gtk::Entry>(
          dialog, [](Gtk::Entry& e) { return e.get_name() == "home-page"; });
      auto* search = platform::FindWidget<Gtk::Entry>(
          dialog, [](Gtk::Entry& e) { return e.get_name() == "search-page"; });
      auto* scripts = platform::FindWidget<Gtk::CheckButton>(dialog);
      if (!home || !search || !scripts) return Press(dialog, "none");
      shown_home = home->get_text();
      shown_scripts = scripts->get_active();
      // This and the two edits below change only the dialog's fields. The Cancel round proves it,
      // as the start page stays about:blank.
      Press(dialog, "使用当前页");
      search->set_text("127.0.0.1/title/Found");
      scripts->set_active(true);
      Press(dialog, c.press);
    });
    page.control().Exec(PageCommand::kInternetOptions);
    EXPECT_EQ(shown_home, "about:blank");
    EXPECT_FALSE(shown_scripts) << "windows without a click are blocked by default";
    EXPECT_EQ(WebControlSettings::StartPage(),
              c.stored ? server_.Url("/title/Options") : "about:blank");
    EXPECT_EQ(WebControlSettings::SearchPage(),
              c.stored ? "http://127.0.0.1/title/Found" : WebControlSettings::kDefaultSearchPage);
    EXPECT_EQ(WebControlSettings::ScriptWindows(), c.stored);
  }
  platform::Key key;
  ASSERT_EQ(platform::Store().OpenKey(platform::Hive::CurrentUser,
                                      "SOFTWARE\\VEXTRAMO\\WEB CONTROL", &key),
            platform::reg::kSuccess);
  std::string value;
  // Reads the raw value as well, which pins the stored form: a ticked box is the string "1" under
  // this name.
  ASSERT_EQ(platform::Store().QueryValue(key, "Script Windows", &value), platform::reg::kSuccess);
  EXPECT_EQ(value, "1");

  // Scripts of every site may now open windows by themselves.
  Page opener;
  int asked = 0;
  // Null refuses the window, in line with the "opened:false" the load waits for. The count shows
  // that the request got as far as this handler without a click.
  opener.on_new_window = [&]() -> platform::WebControl* {
    ++asked;
    return nullptr;
  };
  ASSERT_TRUE(opener.Load(server_.Url("/opener"), "opened:false"));
  EXPECT_EQ(asked, 1);
}

}  // namespace
}  // namespace webtest
