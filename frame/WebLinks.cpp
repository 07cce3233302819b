#include "frame/WebLinks.h"

#include "platform/Url.h"

#ifndef VEXTRAMO_TRANSLATE_HOST
#define VEXTRAMO_TRANSLATE_HOST "translate.vextramo.example"
#endif
#ifndef VEXTRAMO_MAKER_SITE
#define VEXTRAMO_MAKER_SITE "www.quorvin.example"
#endif

namespace {

struct Pair {
  int id;
  const char* code;
};

// The codes are the ones the service is sent; 2860 and 2866 name Arabic in
// their menu texts but have always sent the Portuguese pairs.
constexpr Pair kPairs[] = {
    {2857, "en_fr"}, {2858, "en_de"}, {2859, "en_it"}, {2860, "en_pt"}, {2861, "en_es"},
    {2862, "fr_en"}, {2863, "de_en"}, {2864, "it_en"}, {2865, "es_en"}, {2866, "pt_en"},
    {2867, "de_fr"}, {2868, "fr_de"}, {2869, "ru_en"}, {2870, "en_ja"}, {2871, "en_ko"},
    {2872, "en_zh"}, {2873, "ja_en"}, {2874, "ko_en"}, {2875, "zh_en"},
};

struct Link {
  int id;
  const char* option;
};

constexpr Link kLinks[] = {
    {2937, "1"}, {2917, "7"},   {2918, "2"},   {2919, "3&ver=1.0"}, {2938, "4"}, {2939, "5"},
    {2942, "8"}, {2943, "9_1"}, {2944, "9_2"}, {2945, "9_3"},       {2946, "10"},
};

}  // namespace

const char* TranslationPair(int command) {
  for (const Pair& p : kPairs) {
    if (p.id == command) return p.code;
  }
  return nullptr;
}

std::string TranslationRequest(const std::string& address, int command) {
  const char* pair = TranslationPair(command);
  if (!pair) return {};
  // UTF-8 never holds an ASCII byte inside a character, so a byte search
  // finds "http://" only where it really stands.
  size_t at = address.find("http://");
  std::string target;
  if (address.rfind("https://", 0) == 0) {
    // A secure page goes as it is: "http://" in front of it would name no
    // page the service could fetch.
    target = address;
  } else if (at == std::string::npos) {
    target = "http://" + address;
  } else if (at == 0) {
    target = address;
  } else {
    return {};
  }
  return std::string("http://") + VEXTRAMO_TRANSLATE_HOST +
         "/translate.dyn?doit=done&BabelFishFrontPage=yes&enc=utf8&bblType=url&url=" +
         platform::PercentEncode(target) + "&lp=" + pair;
}

const char* HelpLinkOption(int command) {
  for (const Link& l : kLinks) {
    if (l.id == command) return l.option;
  }
  return nullptr;
}

std::string HelpLink(const std::string& option) {
  return std::string("http://") + VEXTRAMO_MAKER_SITE + "/navigate.php?p_id=4&opt=" + option;
}
