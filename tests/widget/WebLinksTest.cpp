/*
 * Checks the addresses that the translation and help commands open, first on the functions that
 * build them and then through the main frame's commands. A translation request is made from the
 * page's address and the command's number and is empty if nothing is to be opened; a help link is
 * a fixed address ended by the command's option. The frame tests run the same numbers on a current
 * page and read the address back from the tab that opened, so both halves expect the same texts.
 */
#include "frame/WebLinks.h"

#include <gtest/gtest.h>

#include "frame/MainFrame.h"
#include "res/resource.h"
#include "tests/widget/WidgetTest.h"

namespace {

// Ends in "url=", so a test adds the encoded page address and then "&lp=" with the language pair.
const std::string kPrefix = std::string("http://") + VEXTRAMO_TRANSLATE_HOST +
                            "/translate.dyn?doit=done&BabelFishFrontPage=yes&enc=utf8&bblType=url&url=";
const std::string kHelp = std::string("http://") + VEXTRAMO_MAKER_SITE + "/navigate.php?p_id=4&opt=";

TEST(TranslationTest, EachCommandSendsItsLanguagePair) {
  // Indexed by the command's number less 2857, so the order must follow the numbers: 2857 is
  // en_fr, 2872 is en_zh and 2875 is zh_en.
  const char* codes[] = {"en_fr", "en_de", "en_it", "en_pt", "en_es", "fr_en", "de_en",
                         "it_en", "es_en", "pt_en", "de_fr", "fr_de", "ru_en", "en_ja",
                         "en_ko", "en_zh", "ja_en", "ko_en", "zh_en"};
  for (int id = 2857; id <= 2875; ++id) {
    EXPECT_EQ(TranslationRequest("http://a.test/", id),
              kPrefix + "http%3A%2F%2Fa.test%2F&lp=" + codes[id - 2857])
        << id;
  }
  // The numbers just below and just above the range give an empty request.
  EXPECT_EQ(TranslationRequest("http://a.test/", 2856), "");
  EXPECT_EQ(TranslationRequest("http://a.test/", 2876), "");
}

TEST(TranslationTest, TheAddressTravelsAsOneValue) {
  struct Case {
    std::string address, url;
  };
  const Case cases[] = {
      {"about:blank", "http%3A%2F%2Fabout%3Ablank"},
      {"https://s.test/", "https%3A%2F%2Fs.test%2F"},
      {"https://r.test/?to=http://x.test/", "https%3A%2F%2Fr.test%2F%3Fto%3Dhttp%3A%2F%2Fx.test%2F"},
      {"http://q.test/a?b=1&c=2#d", "http%3A%2F%2Fq.test%2Fa%3Fb%3D1%26c%3D2%23d"},
      {"", "http%3A%2F%2F"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TranslationRequest(c.address, 2872), kPrefix + c.url + "&lp=en_zh") << c.address;
  }
  // "http://" found only later in another kind of address (a redirect's
  // query): nothing is opened.
  EXPECT_EQ(TranslationRequest("file:///r.htm?to=http://x.test/", 2872), "");
}

TEST(HelpLinksTest, EachLinkEndsInItsOption) {
  struct Case {
    int id;
    const char* option;
  };
  // An option is added as it stands: "3&ver=1.0" brings a second parameter with it.
  const Case cases[] = {{2937, "1"}, {2917, "7"},   {2918, "2"},   {2919, "3&ver=1.0"},
                        {2938, "4"}, {2939, "5"},   {2942, "8"},   {2943, "9_1"},
                        {2944, "9_2"}, {2945, "9_3"}, {2946, "10"}};
  for (const Case& c : cases) {
    // Stops the test before a null option would be passed on to HelpLink.
    ASSERT_NE(HelpLinkOption(c.id), nullptr) << c.id;
    EXPECT_EQ(HelpLink(HelpLinkOption(c.id)), kHelp + c.option);
  }
  EXPECT_EQ(HelpLinkOption(57664), nullptr);
}

// The commands as the menus run them: each opens exactly one new current
// tab on its request, to the right of the page it was given.
class WebLinksFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    frame_.show();
    // Lets the frame finish opening before Run begins to count tabs.
    test::Pump(30);
  }
  CBrowserTabCtrl& strip() { return frame_.GetTabView()->strip(); }
  // Runs `id` on a current page showing `address`; returns the address of
  // the tab it opened, or "<none>".
  std::string Run(int id, const std::string& address) {
    // Tabs from earlier runs stay open, so the counts are taken after this page is added and
    // compared with each other, not with fixed numbers.
    strip().AddTab("", address, true);
    int tabs = strip().tab_count();
    int source = strip().current_tab();
    EXPECT_TRUE(frame_.OnCommand(id));
    std::string opened = "<none>";
    if (strip().tab_count() == tabs + 1) {
      EXPECT_EQ(strip().current_tab(), source + 1) << id;
      opened = strip().current_page()->GetLocationURL();
    } else {
      EXPECT_EQ(strip().tab_count(), tabs) << id << " opened more than one tab";
    }
    return opened;
  }

  test::ScopedStore store_;
  CMainFrame frame_;
};

TEST_F(WebLinksFrameTest, EachCommandOpensOneTabOnItsExactRequest) {
  const char* codes[] = {"en_fr", "en_de", "en_it", "en_pt", "en_es", "fr_en", "de_en",
                         "it_en", "es_en", "pt_en", "de_fr", "fr_de", "ru_en", "en_ja",
                         "en_ko", "en_zh", "ja_en", "ko_en", "zh_en"};
  for (int id = res::ID_TRANSLATE_FIRST; id <= res::ID_TRANSLATE_LAST; ++id) {
    EXPECT_EQ(Run(id, "https://s.test/p"),
              kPrefix + "https%3A%2F%2Fs.test%2Fp&lp=" + codes[id - res::ID_TRANSLATE_FIRST]);
  }
  EXPECT_EQ(Run(2857, "about:blank"), kPrefix + "http%3A%2F%2Fabout%3Ablank&lp=en_fr");
  EXPECT_EQ(Run(2875, "http://q.test/a?b=1&c=2#d"),
            kPrefix + "http%3A%2F%2Fq.test%2Fa%3Fb%3D1%26c%3D2%23d&lp=zh_en");
  // 2862 is a valid translation command, so it is this address that keeps a tab from opening.
  EXPECT_EQ(Run(2862, "file:///r.htm?to=http://x.test/"), "<none>");

  const std::pair<int, const char*> links[] = {
      {2937, "1"}, {2917, "7"},   {2918, "2"},   {2919, "3&ver=1.0"}, {2938, "4"}, {2939, "5"},
      {2942, "8"}, {2943, "9_1"}, {2944, "9_2"}, {2945, "9_3"},       {2946, "10"}};
  for (const auto& [id, option] : links) {
    // The page's address plays no part in a help link.
    EXPECT_EQ(Run(id, "https://s.test/p"), kHelp + option);
  }
}

}  // namespace
