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

// Why a change to the store failed, as the user is told it: "磁盘已满" when
// there is no room, "设置文件是只读的" when the file cannot be written, the
// system's text for any other code. No closing full stop.
std::string StoreErrorText(long code);
// The same for a file the program writes or reads, from the C library's
// error number: "磁盘已满" for a full disk, the system's text otherwise.
std::string FileErrorText(int error_number);
// What the user is told of a change that did not happen: `what` (a
// sentence saying what was not saved) and, on a line of its own, the cause.
std::string FailureText(const std::string& what, const std::string& cause);

}  // namespace platform
