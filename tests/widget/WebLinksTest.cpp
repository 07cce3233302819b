#include "frame/WebLinks.h"

#include <gtest/gtest.h>

namespace {

const std::string kPrefix = "http://translate.vextramo.example/translate.dyn?doit=done&BabelFishFrontPage=yes&enc=utf8&bblType=url&url=";

TEST(TranslationTest, EachCommandSendsItsLanguagePair) {
  const char* codes[] = {"en_fr", "en_de", "en_it", "en_pt", "en_es", "fr_en", "de_en",
                         "it_en", "es_en", "pt_en", "de_fr", "fr_de", "ru_en", "en_ja",
                         "en_ko", "en_zh", "ja_en", "ko_en", "zh_en"};
  for (int id = 2857; id <= 2875; ++id) {
    EXPECT_EQ(TranslationRequest("http://a.test/", id),
              kPrefix + "http%3A%2F%2Fa.test%2F&lp=" + codes[id - 2857])
        << id;
  }
  EXPECT_EQ(TranslationRequest("http://a.test/", 2856), "");
  EXPECT_EQ(TranslationRequest("http://a.test/", 2876), "");
}

TEST(TranslationTest, TheAddressTravelsAsOneValue) {
  struct Case {
    std::string address, url;
  };
  const Case cases[] = {
      {"about:blank", "http%3A%2F%2Fabout%3Ablank"},
      {"https://s.test/", "http%3A%2F%2Fhttps%3A%2F%2Fs.test%2F"},
      {"http://q.test/a?b=1&c=2#d", "http%3A%2F%2Fq.test%2Fa%3Fb%3D1%26c%3D2%23d"},
      {"", "http%3A%2F%2F"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TranslationRequest(c.address, 2872), kPrefix + c.url + "&lp=en_zh") << c.address;
  }
  // "http://" found only later (a redirect's query): nothing is opened.
  EXPECT_EQ(TranslationRequest("https://r.test/?to=http://x.test/", 2872), "");
}

TEST(HelpLinksTest, EachLinkEndsInItsOption) {
  struct Case {
    int id;
    const char* option;
  };
  const Case cases[] = {{2937, "1"}, {2917, "7"},   {2918, "2"},   {2919, "3&ver=1.0"},
                        {2938, "4"}, {2939, "5"},   {2942, "8"},   {2943, "9_1"},
                        {2944, "9_2"}, {2945, "9_3"}, {2946, "10"}};
  for (const Case& c : cases) {
    ASSERT_NE(HelpLinkOption(c.id), nullptr) << c.id;
    EXPECT_EQ(HelpLink(HelpLinkOption(c.id)),
              std::string("http://www.quorvin.example/navigate.php?p_id=4&opt=") + c.option);
  }
  EXPECT_EQ(HelpLinkOption(57664), nullptr);
}

}  // namespace
