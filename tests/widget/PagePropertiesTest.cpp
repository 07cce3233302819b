// The page properties dialog on a screen of the test display's size: it
// opens no taller than the work area, its button in view, and what does not
// fit scrolls.
#include "platform/webcontrol/PageProperties.h"

#include "tests/widget/WidgetTest.h"

namespace {

using platform::PageProperties;

Gdk::Rectangle WorkArea() {
  Gdk::Rectangle area;
  Gdk::Display::get_default()->get_monitor(0)->get_workarea(area);
  return area;
}

// The dialog as the user sees it: mapped, laid out at its opening size.
struct Opened {
  PageProperties dialog;
  explicit Opened(const PageProperties::Facts& facts) : dialog(nullptr, facts) {
    dialog.show();
    EXPECT_TRUE(
        test::PumpUntil([&] { return dialog.get_mapped() && dialog.get_allocated_height() > 1; }));
    test::Pump(50);
  }
  Gtk::Button* ok() { return platform::FindButton(dialog, "确定"); }
};

TEST(PagePropertiesTest, FitsTheWorkAreaAndScrollsWhatIsTooTall) {
  PageProperties::Facts plain;
  plain.title = "示例页面 - Example";
  plain.address = "http://127.0.0.1:8765/";
  plain.mime = "text/html";
  plain.size = 469;
  plain.security = "未加密的连接";

  // An https page with a long address and every certificate problem.
  PageProperties::Facts tall = plain;
  tall.address = "https://127.0.0.1:8443/" + std::string(1500, 'q') + "?" + std::string(900, 'x');
  tall.title = std::string(300, 'T');
  tall.security = "已加密 (TLS)\n颁发给：CN=localhost,O=Test\n颁发者：CN=localhost,O=Test";
  for (int i = 0; i < 60; ++i) tall.security += "\n证书由不受信任的机构颁发。";

  const Gdk::Rectangle area = WorkArea();
  struct Case {
    const char* what;
    const PageProperties::Facts& facts;
    bool scrolls;
  };
  for (const Case& c : {Case{"plain http", plain, false}, Case{"long https", tall, true}}) {
    SCOPED_TRACE(c.what);
    Opened opened(c.facts);
    const int height = opened.dialog.get_allocated_height();
    EXPECT_LE(height, area.get_height() - 100) << "the title bar and a margin must fit too";
    EXPECT_LE(opened.dialog.get_allocated_width(), area.get_width());
    if (!c.scrolls) {
      EXPECT_LT(height, 400) << "a short page needs no tall dialog";
    }

    // The button lies inside the dialog, below the values.
    Gtk::Button* ok = opened.ok();
    ASSERT_NE(ok, nullptr);
    int x = 0, y = 0;
    ASSERT_TRUE(ok->translate_coordinates(opened.dialog, 0, 0, x, y));
    EXPECT_GE(y, 0);
    EXPECT_LE(y + ok->get_allocated_height(), height);

    Glib::RefPtr<Gtk::Adjustment> v = opened.dialog.values_area().get_vadjustment();
    EXPECT_EQ(v->get_upper() > v->get_page_size() + 1, c.scrolls)
        << "upper " << v->get_upper() << ", page " << v->get_page_size();
  }
}

}  // namespace
