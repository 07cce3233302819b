// The menus in English: every item that has a mnemonic in the source keeps
// one in its translation, and no two items of one menu share a letter, so a
// letter always runs its item at once. Read from the catalogue the build
// made, as the program reads it.
#include <gtest/gtest.h>

#include <glib.h>
#include <glib/gi18n.h>

#include <clocale>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "res/Menus.h"

namespace {

// The letter after the first single "&", lower-cased; 0 when there is none.
gunichar Mnemonic(const std::string& text) {
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] == '&') {
      ++i;
      continue;
    }
    return g_unichar_tolower(g_utf8_get_char(text.c_str() + i + 1));
  }
  return 0;
}

bool HasHan(const std::string& text) {
  for (const gchar* c = text.c_str(); *c; c = g_utf8_next_char(c)) {
    if (g_unichar_get_script(g_utf8_get_char(c)) == G_UNICODE_SCRIPT_HAN) return true;
  }
  return false;
}

class MenuMnemonicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("LANGUAGE");
    if (old) saved_ = old;
    had_ = old != nullptr;
    setenv("LANGUAGE", "en", 1);
    locale_ = std::setlocale(LC_MESSAGES, nullptr);
    // The C library reads LANGUAGE only under a locale other than "C".
    std::setlocale(LC_MESSAGES, "C.UTF-8");
    bindtextdomain(GETTEXT_PACKAGE, VEXTRAMO_BUILD_LOCALEDIR);
    bind_textdomain_codeset(GETTEXT_PACKAGE, "UTF-8");
  }
  void TearDown() override {
    std::setlocale(LC_MESSAGES, locale_.c_str());
    if (had_) {
      setenv("LANGUAGE", saved_.c_str(), 1);
    } else {
      unsetenv("LANGUAGE");
    }
  }

  // Checks the items of one menu, then each of its submenus.
  void Check(const std::vector<res::MenuItem>& items, const std::string& path) {
    std::map<gunichar, std::string> taken;
    for (const res::MenuItem& item : items) {
      if (!item.text) continue;
      std::string english = g_dgettext(GETTEXT_PACKAGE, item.text);
      // Names that are English already ("&DELPHI") stay as they are.
      if (HasHan(item.text)) {
        EXPECT_NE(english, item.text) << path << ": not translated";
      }
      if (Mnemonic(item.text)) {
        gunichar letter = Mnemonic(english);
        EXPECT_NE(letter, 0u) << path << " > " << english << ": no mnemonic";
        auto [at, fresh] = taken.emplace(letter, english);
        EXPECT_TRUE(fresh || letter == 0) << path << ": \"" << english << "\" and \"" << at->second
                                          << "\" share a letter";
      }
      if (!item.items.empty()) Check(item.items, path + " > " + english);
    }
  }

  std::string saved_;
  bool had_ = false;
  std::string locale_;
};

TEST_F(MenuMnemonicsTest, EachEnglishMenuGivesEveryItemALetterOfItsOwn) {
  // The catalogue answers at all: a missing one would pass every item
  // through untranslated.
  ASSERT_STREQ(g_dgettext(GETTEXT_PACKAGE, "文件(&F)"), "&File");
  Check(res::MainMenu(), "menu bar");
  Check(res::TabMenu(), "tab menu");
  Check(res::GroupTreeMenu(), "group tree menu");
}

}  // namespace
