#include "platform/ErrorText.h"

#include "platform/I18n.h"

#include <glib.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

namespace platform {
namespace {

// The system's own table, in both of its languages: its texts do not come
// from the program's catalogue. i18n: off
struct Entry {
  long code;
  const char* english;
  const char* chinese;
};

constexpr Entry kTexts[] = {
    {0, "The operation completed successfully.", "操作成功完成。"},
    {2, "The system cannot find the file specified.", "系统找不到指定的文件。"},
    {5, "Access is denied.", "拒绝访问。"},
    {6, "The handle is invalid.", "句柄无效。"},
    {14, "Not enough memory resources are available to complete this operation.",
     "内存资源不足，无法完成此操作。"},
    {87, "The parameter is incorrect.", "参数错误。"},
    {112, "There is not enough space on the disk.", "磁盘空间不足。"},
    {170, "The requested resource is in use.", "请求的资源在使用中。"},
    {183, "Cannot create a file when that file already exists.", "当文件已存在时，无法创建该文件。"},
    {234, "More data is available.", "有更多数据可用。"},
    {259, "No more data is available.", "没有可用的数据了。"},
    {1009, "The configuration registry database is corrupt.", "配置注册表数据库损坏。"},
    {1016, "An I/O operation initiated by the registry failed unrecoverably.",
     "由注册表启动的 I/O 操作失败，无法恢复。"},
    {1018, "Illegal operation attempted on a registry key that has been marked for deletion.",
     "试图在标记为删除的注册表项上进行不合法的操作。"},
    {1223, "The operation was canceled by the user.", "操作已被用户取消。"},
};
// i18n: on

}  // namespace

Language UserLanguage() {
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(var);
    if (!v || !*v) continue;
    std::string_view locale(v);
    // The list of languages counts as the C library's catalogues count it:
    // not under the C locale.
    const char* languages = std::getenv("LANGUAGE");
    if (languages && *languages && locale != "C" && locale != "POSIX") locale = languages;
    return locale.substr(0, 2) == "zh" ? Language::Chinese : Language::English;
  }
  return Language::English;
}

std::string ErrorText(long code, Language language) {
  for (const Entry& e : kTexts) {
    if (e.code == code) return language == Language::Chinese ? e.chinese : e.english;
  }
  // i18n: off
  return language == Language::Chinese ? "未知错误 " + std::to_string(code) + "。"
                                       : "Unknown error " + std::to_string(code) + ".";
  // i18n: on
}

std::string ErrorText(long code) { return ErrorText(code, UserLanguage()); }

namespace {

constexpr const char* kDiskFullText = N_("磁盘已满");

// A sentence of the system without its closing full stop, so that it reads
// as the cause within a sentence of ours.
std::string WithoutFullStop(std::string text) {
  for (std::string_view stop : {"。", "."}) {  // i18n: not shown
    if (text.size() >= stop.size() &&
        text.compare(text.size() - stop.size(), stop.size(), stop) == 0) {
      text.erase(text.size() - stop.size());
    }
  }
  return text;
}

}  // namespace

std::string StoreErrorText(long code) {
  switch (code) {
    case 112:
      return _(kDiskFullText);
    case 5:
      return _("设置文件是只读的");
    default:
      return WithoutFullStop(ErrorText(code));
  }
}

std::string FailureText(const std::string& what, const std::string& cause) {
  // What did not happen, and on a line of its own why.
  return Compose(_("%1\n原因：%2。"), {what, cause});
}

std::string FileErrorText(int error_number) {
  if (error_number == ENOSPC || error_number == EDQUOT) return _(kDiskFullText);
  return WithoutFullStop(g_strerror(error_number));
}

}  // namespace platform
