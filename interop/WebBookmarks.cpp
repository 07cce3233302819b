/*
 * Turns the bytes of a GNOME Web bookmarks file into groups, one for each tag. DecodeWebBookmarks
 * opens the "bookmarks" table, converts each value with FromVariant, sorts the bookmarks and then
 * files them by tag, so every group inherits the sorted order. A bookmark with several tags
 * appears in each of their groups, and those without tags come last in a group of their own. If
 * the table cannot be opened, the result carries only an error message.
 */
#include "interop/WebBookmarks.h"

#include <algorithm>
#include <map>

#include "interop/GroupCollector.h"
#include "interop/GvdbTable.h"
#include "platform/I18n.h"

namespace interop {
namespace {

constexpr char kFavoritesTag[] = "Favorites";
// N_ only marks the text for translation; _() looks it up when the group is added.
constexpr char kFavoritesShown[] = N_("收藏夹");
constexpr char kUntagged[] = "GNOME Web";

struct WebBookmark {
  std::string address;
  std::string title;
  std::int64_t added = 0;
  std::vector<std::string> tags;
};

std::string Casefold(const std::string& text) {
  gchar* folded = g_utf8_casefold(text.c_str(), -1);
  std::string result = folded;
  g_free(folded);
  return result;
}

// The details GNOME Web stores are "(xssxbas)"; the first 64-bit number is
// the time added, the first string the title, the string array the tags.
WebBookmark FromVariant(std::string address, GVariant* value) {
  // A value that is not a tuple still yields a bookmark with its address, but without title, time
  // or tags.
  WebBookmark bookmark{std::move(address), {}, 0, {}};
  if (!g_variant_is_container(value) || !g_variant_is_of_type(value, G_VARIANT_TYPE_TUPLE))
    return bookmark;
  bool have_time = false, have_title = false;
  const gsize n = g_variant_n_children(value);
  for (gsize i = 0; i < n; ++i) {
    GVariant* child = g_variant_get_child_value(value, i);
    // Fields are found by type and not by position. In "(xssxbas)" the second string and the
    // second number match no branch once the flags are set, and are skipped.
    if (!have_time && g_variant_is_of_type(child, G_VARIANT_TYPE_INT64)) {
      // A negative time becomes 0.
      bookmark.added = std::max<gint64>(g_variant_get_int64(child), 0);
      have_time = true;
    } else if (!have_title && g_variant_is_of_type(child, G_VARIANT_TYPE_STRING)) {
      bookmark.title = g_variant_get_string(child, nullptr);
      have_title = true;
    } else if (g_variant_is_of_type(child, G_VARIANT_TYPE_STRING_ARRAY)) {
      const gsize tags = g_variant_n_children(child);
      for (gsize t = 0; t < tags; ++t) {
        GVariant* tag = g_variant_get_child_value(child, t);
        bookmark.tags.emplace_back(g_variant_get_string(tag, nullptr));
        g_variant_unref(tag);
      }
    }
    g_variant_unref(child);
  }
  return bookmark;
}

// Puts the favorites tag first and sorts the others without regard to case. The final byte
// comparison matters because this orders a map: without it "News" and "news" would be equal keys
// and their groups would merge.
bool TagBefore(const std::string& a, const std::string& b) {
  if ((a == kFavoritesTag) != (b == kFavoritesTag)) return a == kFavoritesTag;
  std::string fa = Casefold(a), fb = Casefold(b);
  return fa != fb ? fa < fb : a < b;
}

// Equal titles are ordered by address, and equal addresses put the newest first.
bool BookmarkBefore(const WebBookmark& a, const WebBookmark& b) {
  std::string fa = Casefold(a.title), fb = Casefold(b.title);
  if (fa != fb) return fa < fb;
  if (a.address != b.address) return a.address < b.address;
  return a.added > b.added;
}

}  // namespace

BookmarkRead DecodeWebBookmarks(std::string_view gvdb) {
  std::optional<GvdbTable> root = GvdbTable::Open(gvdb);
  std::optional<GvdbTable> table = root ? root->Table("bookmarks") : std::nullopt;
  if (!table) return {{}, _("书签文件无法读取：不是 GNOME Web 的书签文件")};

  std::vector<WebBookmark> bookmarks;
  for (GvdbTable::Value& value : table->Values()) {
    bookmarks.push_back(FromVariant(std::move(value.name), value.value));
    // FromVariant has copied the strings it needs, so the reference from Values() can be dropped
    // here.
    g_variant_unref(value.value);
  }
  std::stable_sort(bookmarks.begin(), bookmarks.end(), BookmarkBefore);

  // The lists hold pointers into `bookmarks`, which must not be resized or reordered from here on.
  std::map<std::string, std::vector<const WebBookmark*>, decltype(&TagBefore)> by_tag(&TagBefore);
  std::vector<const WebBookmark*> untagged;
  for (const WebBookmark& bookmark : bookmarks) {
    if (bookmark.tags.empty()) untagged.push_back(&bookmark);
    for (const std::string& tag : bookmark.tags) by_tag[tag].push_back(&bookmark);
  }
  GroupCollector collector;
  auto add = [&collector](const std::string& group, const std::vector<const WebBookmark*>& list) {
    for (const WebBookmark* b : list) collector.Add(group, b->title, b->address, b->added);
  };
  for (const auto& [tag, list] : by_tag) add(tag == kFavoritesTag ? _(kFavoritesShown) : tag, list);
  add(kUntagged, untagged);
  return {collector.Take(), {}};
}

}  // namespace interop
