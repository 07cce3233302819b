// The system's message texts for the store's error codes, the counterpart
// of the operating system's message table.
#pragma once

#include <string>

namespace platform {

enum class Language { English, Chinese };

// The language of the user's messages: Chinese under a zh locale, English
// otherwise (LC_ALL, LC_MESSAGES, then LANG, as the C library decides).
Language UserLanguage();
// The text for a store error code; unknown codes get a generic text that
// names the number.
std::string ErrorText(long code, Language language);
std::string ErrorText(long code);

}  // namespace platform
