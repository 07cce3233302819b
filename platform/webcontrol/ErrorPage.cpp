#include "platform/webcontrol/ErrorPage.h"

#include <gio/gio.h>

namespace platform {
namespace {

std::string Document(const std::string& title, const std::string& body) {
  return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + ErrorPage::Escape(title) +
         "</title><style>"
         "body{font-family:sans-serif;margin:3em auto;max-width:40em;color:#222}"
         "h1{font-size:1.4em}.address{color:#555;word-break:break-all}"
         "a.action{display:inline-block;margin-top:1em;padding:.4em 1em;border:1px solid #888;"
         "border-radius:3px;color:#000;text-decoration:none;background:#eee}"
         "</style></head><body><h1>" +
         ErrorPage::Escape(title) + "</h1>" + body + "</body></html>";
}

std::string AddressLine(const std::string& uri) {
  return "<p class=\"address\">" + ErrorPage::Escape(uri) + "</p>";
}

std::string ActionLink(const char* id, const std::string& link, const char* label) {
  return std::string("<p><a class=\"action\" id=\"") + id + "\" href=\"" + ErrorPage::Escape(link) +
         "\">" + label + "</a></p>";
}

}  // namespace

std::string ErrorPage::Escape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::vector<std::string> ErrorPage::CertificateProblems(unsigned flags) {
  static const struct {
    unsigned flag;
    const char* text;
  } kProblems[] = {
      {G_TLS_CERTIFICATE_UNKNOWN_CA, "此网站的安全证书不是由受信任的证书颁发机构颁发的。"},
      {G_TLS_CERTIFICATE_BAD_IDENTITY, "此网站出具的安全证书是为其他网站地址颁发的。"},
      {G_TLS_CERTIFICATE_NOT_ACTIVATED, "此网站的安全证书尚未生效。"},
      {G_TLS_CERTIFICATE_EXPIRED, "此网站的安全证书已过期。"},
      {G_TLS_CERTIFICATE_REVOKED, "此网站的安全证书已被吊销。"},
      {G_TLS_CERTIFICATE_INSECURE, "此网站的安全证书使用了不安全的算法。"},
      {G_TLS_CERTIFICATE_GENERIC_ERROR, "验证此网站的安全证书时出错。"},
  };
  std::vector<std::string> out;
  for (const auto& p : kProblems) {
    if (flags & p.flag) out.push_back(p.text);
  }
  if (out.empty()) out.push_back("此网站的安全证书未通过验证。");
  return out;
}

std::string ErrorPage::CertificateWarningTitle() { return "此网站的安全证书有问题"; }

std::string ErrorPage::CertificateWarning(const std::string& uri, unsigned flags,
                                          const std::string& continue_link) {
  std::string body = AddressLine(uri) + "<ul>";
  for (const std::string& problem : CertificateProblems(flags)) {
    body += "<li>" + Escape(problem) + "</li>";
  }
  body +=
      "</ul><p>安全证书问题可能表明有人试图欺骗你，或截获你向服务器发送的数据。"
      "建议关闭此网页，不要继续浏览该网站。</p>";
  body += ActionLink("continue", continue_link, "继续浏览此网站（不推荐）");
  return Document(CertificateWarningTitle(), body);
}

std::string ErrorPage::ProcessEndedTitle(ProcessEnd why) {
  switch (why) {
    case ProcessEnd::kCrashed:
      return "此网页已崩溃";
    case ProcessEnd::kMemoryLimit:
      return "此网页占用内存过多，已被停止";
    case ProcessEnd::kStopped:
      return "此网页已被停止";
  }
  return "此网页已被停止";
}

std::string ErrorPage::ProcessEnded(const std::string& uri, ProcessEnd why,
                                    const std::string& reload_link, int others,
                                    const std::string& reload_all_link) {
  std::string body = AddressLine(uri) + "<p>显示此网页的进程已经结束。";
  if (others > 0) {
    body += "<span id=\"others\">与它共用这一进程的另外 " + std::to_string(others) +
            " 个标签页也已停止。</span>其余标签页不受影响。";
  } else {
    body += "其他网页不受影响。";
  }
  body += "重新加载可以再次打开它。</p>" + ActionLink("reload", reload_link, "重新加载");
  if (others > 0) {
    body += ActionLink("reload-all", reload_all_link,
                       ("全部重新加载（" + std::to_string(others + 1) + " 个标签页）").c_str());
  }
  return Document(ProcessEndedTitle(why), body);
}

std::string ErrorPage::LoadFailedTitle() { return "无法显示网页"; }

std::string ErrorPage::LoadFailed(const std::string& uri, const std::string& message,
                                  const std::string& reload_link) {
  std::string body = AddressLine(uri) + "<p>" + Escape(message) + "</p>" +
                     ActionLink("reload", reload_link, "重试");
  return Document(LoadFailedTitle(), body);
}

}  // namespace platform
