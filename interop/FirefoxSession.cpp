#include "interop/FirefoxSession.h"

#include "interop/GroupCollector.h"
#include "interop/JsonReader.h"
#include "interop/MozLz4.h"
#include "platform/I18n.h"

namespace interop {
namespace {

// The entry a tab shows: "index" counts from 1; a missing or wrong index
// means the last entry.
JsonObject* CurrentEntry(JsonObject* tab) {
  JsonArray* entries = ArrayMember(tab, "entries");
  const guint count = ArrayLength(entries);
  if (count == 0) return nullptr;
  std::int64_t index = IntMember(tab, "index");
  if (index < 1 || index > count) index = count;
  return ObjectElement(entries, static_cast<guint>(index - 1));
}

}  // namespace

BookmarkRead DecodeFirefoxSession(std::string_view jsonlz4, const std::string& browser) {
  std::optional<std::string> json = DecodeMozLz4(jsonlz4);
  JsonReader reader(json ? *json : std::string_view());
  JsonArray* windows = ArrayMember(reader.RootObject(), "windows");
  if (!windows) return {{}, _("会话文件无法读取：不是 Firefox 的会话文件")};
  GroupCollector collector;
  for (guint w = 0; w < ArrayLength(windows); ++w) {
    JsonArray* tabs = ArrayMember(ObjectElement(windows, w), "tabs");
    const std::string name = platform::Compose(_("%1 窗口 %2"), {browser, std::to_string(w + 1)});
    for (guint t = 0; t < ArrayLength(tabs); ++t) {
      JsonObject* entry = CurrentEntry(ObjectElement(tabs, t));
      if (entry) collector.Add(name, StringMember(entry, "title"), StringMember(entry, "url"));
    }
  }
  return {collector.Take(), {}};
}

}  // namespace interop
