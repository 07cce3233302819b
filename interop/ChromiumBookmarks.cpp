#include "interop/ChromiumBookmarks.h"

#include <array>
#include <utility>

#include "interop/GroupCollector.h"
#include "interop/JsonReader.h"
#include "platform/I18n.h"

namespace interop {
namespace {

// 369 years with 89 leap days are 134774 days, times 86400 seconds.
constexpr std::int64_t kSecondsFrom1601To1970 = 11644473600;

// The roots as Chromium shows them, in its order; the names stored in the
// file are the browser's own and not always the user's language.
constexpr std::array<std::pair<const char*, const char*>, 3> kRoots = {{
    {"bookmark_bar", N_("书签栏")},
    {"other", N_("其他书签")},
    {"synced", N_("移动设备书签")},
}};

void AddFolder(JsonObject* folder, std::vector<std::string>& path, GroupCollector& collector) {
  JsonArray* children = ArrayMember(folder, "children");
  const guint count = ArrayLength(children);
  const std::string name = JoinFolderNames(path);
  for (guint i = 0; i < count; ++i) {
    JsonObject* child = ObjectElement(children, i);
    const std::string type = StringMember(child, "type");
    if (type == "url") {
      collector.Add(name, StringMember(child, "name"), StringMember(child, "url"),
                    ChromiumTimeToUnix(IntMember(child, "date_added")));
    } else if (type == "folder") {
      path.push_back(StringMember(child, "name"));
      AddFolder(child, path, collector);
      path.pop_back();
    }
  }
}

}  // namespace

std::int64_t ChromiumTimeToUnix(std::int64_t microseconds_since_1601) {
  // For example 13000000000000000 gives 13000000000 - 11644473600 = 1355526400; a missing date of
  // 0 turns negative and becomes 0.
  std::int64_t seconds = microseconds_since_1601 / 1000000 - kSecondsFrom1601To1970;
  return seconds > 0 ? seconds : 0;
}

BookmarkRead DecodeChromiumBookmarks(std::string_view json) {
  JsonReader reader(json);
  JsonObject* roots = ObjectMember(reader.RootObject(), "roots");
  if (!roots) return {{}, _("书签文件无法读取：不是 Chromium 的书签文件")};
  GroupCollector collector;
  for (const auto& [key, shown] : kRoots) {
    if (JsonObject* root = ObjectMember(roots, key)) {
      std::vector<std::string> path{_(shown)};
      AddFolder(root, path, collector);
    }
  }
  return {collector.Take(), {}};
}

}  // namespace interop
