/*
 * Binds the program's gettext domain for the process and fills numbered placeholders in translated
 * texts.
 */
#include "platform/I18n.h"

#include <clocale>
#include <vector>

#include "platform/Paths.h"

namespace platform {

void StartTranslations() {
  std::setlocale(LC_ALL, "");
  bindtextdomain(GETTEXT_PACKAGE, LocaleDir().c_str());
  // Catalogue texts then arrive as UTF-8 whatever charset the locale names, which is what GTK
  // expects.
  bind_textdomain_codeset(GETTEXT_PACKAGE, "UTF-8");
  textdomain(GETTEXT_PACKAGE);
}

std::string Compose(const std::string& format, std::initializer_list<std::string> args) {
  std::vector<const std::string*> values;
  for (const std::string& a : args) values.push_back(&a);
  std::string out;
  out.reserve(format.size());
  for (size_t i = 0; i < format.size(); ++i) {
    char c = format[i];
    if (c == '%' && i + 1 < format.size()) {
      char next = format[i + 1];
      if (next == '%') {
        out += '%';
        ++i;
        continue;
      }
      if (next >= '1' && next <= '9') {
        size_t n = static_cast<size_t>(next - '1');
        // "%3" with two arguments adds nothing. Inserted text is not scanned again, so a "%1"
        // inside an argument stays.
        if (n < values.size()) out += *values[n];
        ++i;
        continue;
      }
    }
    out += c;
  }
  return out;
}

}  // namespace platform
