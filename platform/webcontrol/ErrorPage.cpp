/*
 * Builds the HTML pages shown in place of a document, and the sentences that explain the failure
 * on them. The public builders put together a body from small helpers and pass it to Document,
 * which wraps it in the markup and styles they share. Nothing is stored between calls, so they can
 * be called in any order. Text from outside, such as an address or an error line, is escaped at
 * the point where it is added, because the finished body is inserted as markup.
 */
#include "platform/webcontrol/ErrorPage.h"

#include <gio/gio.h>
#include <webkit2/webkit2.h>

#include "platform/HtmlText.h"
#include "platform/I18n.h"

namespace platform {
namespace {

// Escapes `title`, which it uses twice, but inserts `body` as it stands. A caller must therefore
// have escaped all text inside `body`. The style rules match the class names that AddressLine,
// ActionLink and LoadFailed write, so a class renamed there must be renamed here too.
std::string Document(const std::string& title, const std::string& body) {
  return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + EscapeHtml(title) +
         "</title><style>"
         "body{font-family:sans-serif;margin:3em auto;max-width:40em;color:#222}"
         "h1{font-size:1.4em}.address{color:#555;word-break:break-all}"
         ".detail{color:#777;font-size:.85em}"
         "a.action{display:inline-block;margin-top:1em;padding:.4em 1em;border:1px solid #888;"
         "border-radius:3px;color:#000;text-decoration:none;background:#eee}"
         "</style></head><body><h1>" +
         EscapeHtml(title) + "</h1>" + body + "</body></html>";
}

std::string AddressLine(const std::string& uri) {
  return "<p class=\"address\">" + EscapeHtml(uri) + "</p>";
}

// `id` goes in unescaped, so it must be a plain literal as in the calls below. The link is escaped
// as well as the label, since a quote in it would otherwise end the attribute early.
std::string ActionLink(const char* id, const std::string& link, const std::string& label) {
  return std::string("<p><a class=\"action\" id=\"") + id + "\" href=\"" + EscapeHtml(link) +
         "\">" + EscapeHtml(label) + "</a></p>";
}

}  // namespace

std::vector<std::string> ErrorPage::CertificateProblems(unsigned flags) {
  // N_ only marks the sentences for translation, since a constant table cannot call the
  // translator. The lookup is made with _ in the loop, when the page is built.
  static constexpr struct {
    unsigned flag;
    const char* text;
  } kProblems[] = {
      {G_TLS_CERTIFICATE_UNKNOWN_CA, N_("此网站的安全证书不是由受信任的证书颁发机构颁发的。")},
      {G_TLS_CERTIFICATE_BAD_IDENTITY, N_("此网站出具的安全证书是为其他网站地址颁发的。")},
      {G_TLS_CERTIFICATE_NOT_ACTIVATED, N_("此网站的安全证书尚未生效。")},
      {G_TLS_CERTIFICATE_EXPIRED, N_("此网站的安全证书已过期。")},
      {G_TLS_CERTIFICATE_REVOKED, N_("此网站的安全证书已被吊销。")},
      {G_TLS_CERTIFICATE_INSECURE, N_("此网站的安全证书使用了不安全的算法。")},
      {G_TLS_CERTIFICATE_GENERIC_ERROR, N_("验证此网站的安全证书时出错。")},
  };
  std::vector<std::string> out;
  // The flags are a bit mask, so one certificate can yield several sentences, in table order. For
  // example, expired (8) together with bad identity (2) is 10, and gives the identity sentence
  // first and the expiry sentence second.
  for (const auto& p : kProblems) {
    if (flags & p.flag) out.push_back(_(p.text));
  }
  // Reached for zero and for bits the table lacks. The result thus has at least one sentence, and
  // the warning's list is never empty.
  if (out.empty()) out.push_back(_("此网站的安全证书未通过验证。"));
  return out;
}

std::string ErrorPage::CertificateWarningTitle() { return _("此网站的安全证书有问题"); }

std::string ErrorPage::CertificateWarning(const std::string& uri, unsigned flags,
                                          const std::string& continue_link) {
  std::string body = AddressLine(uri) + "<ul>";
  for (const std::string& problem : CertificateProblems(flags)) {
    body += "<li>" + EscapeHtml(problem) + "</li>";
  }
  body += "</ul><p>" +
          EscapeHtml(_("安全证书问题可能表明有人试图欺骗你，或截获你向服务器发送的数据。"
                       "建议关闭此网页，不要继续浏览该网站。")) +
          "</p>";
  body += ActionLink("continue", continue_link, _("继续浏览此网站（不推荐）"));
  return Document(CertificateWarningTitle(), body);
}

// The return after the switch covers a value outside the enumerators, and gives it the same title
// as a stopped process.
std::string ErrorPage::ProcessEndedTitle(ProcessEnd why) {
  switch (why) {
    case ProcessEnd::kCrashed:
      return _("此网页已崩溃");
    case ProcessEnd::kMemoryLimit:
      return _("此网页占用内存过多，已被停止");
    case ProcessEnd::kStopped:
      return _("此网页已被停止");
  }
  return _("此网页已被停止");
}

std::string ErrorPage::ProcessEnded(const std::string& uri, ProcessEnd why,
                                    const std::string& reload_link, int others,
                                    const std::string& reload_all_link) {
  // ngettext takes an unsigned count. A negative `others` becomes 0 here instead of wrapping to a
  // huge number.
  const unsigned long n = others > 0 ? static_cast<unsigned long>(others) : 0;
  std::string body = AddressLine(uri) + "<p>" + EscapeHtml(_("显示此网页的进程已经结束。"));
  // With `others` at 2, this sentence speaks of 2 further tabs, while the link below offers to
  // reload 3, because that link counts this page too. With 0 or less, the other sentence is used
  // and the second link is left out.
  if (others > 0) {
    body += "<span id=\"others\">" +
            EscapeHtml(Compose(ngettext("与它共用这一进程的另外 %1 个标签页也已停止。",
                                        "与它共用这一进程的另外 %1 个标签页也已停止。", n),
                               {std::to_string(others)})) +
            "</span>" + EscapeHtml(_("其余标签页不受影响。"));
  } else {
    body += EscapeHtml(_("其他网页不受影响。"));
  }
  body += EscapeHtml(_("重新加载可以再次打开它。")) + "</p>" +
          ActionLink("reload", reload_link, _("重新加载"));
  if (others > 0) {
    body += ActionLink("reload-all", reload_all_link,
                       Compose(ngettext("全部重新加载（%1 个标签页）", "全部重新加载（%1 个标签页）", n + 1),
                               {std::to_string(others + 1)}));
  }
  return Document(ProcessEndedTitle(why), body);
}

std::string ErrorPage::LoadFailedTitle() { return _("无法显示网页"); }

// Codes are only meaningful within their domain, so the domain is compared first and the same
// number may appear under several of them. Resolver and TLS errors get one sentence each, whatever
// the code.
std::string ErrorPage::LoadFailureText(GQuark domain, int code) {
  // The network library's and the engine's codes, by the error's domain.
  if (domain == G_RESOLVER_ERROR) return _("找不到此网站的服务器。请检查地址是否拼写正确。");
  if (domain == G_TLS_ERROR) return _("无法与此网站建立安全连接。");
  if (domain == G_IO_ERROR) {
    switch (code) {
      case G_IO_ERROR_CONNECTION_REFUSED:
        return _("服务器拒绝了连接。网站可能暂时关闭，或者地址中的端口不对。");
      case G_IO_ERROR_TIMED_OUT:
        return _("服务器在规定的时间内没有响应。");
      case G_IO_ERROR_HOST_UNREACHABLE:
      case G_IO_ERROR_NETWORK_UNREACHABLE:
        return _("无法连接到网络。请检查网络连接。");
      case G_IO_ERROR_CONNECTION_CLOSED:
        return _("连接被服务器意外关闭。");
      case G_IO_ERROR_PROXY_FAILED:
      case G_IO_ERROR_PROXY_AUTH_FAILED:
      case G_IO_ERROR_PROXY_NEED_AUTH:
      case G_IO_ERROR_PROXY_NOT_ALLOWED:
        return _("无法通过代理服务器连接。");
      case G_IO_ERROR_NOT_FOUND:
        return _("找不到此文件。");
      case G_IO_ERROR_PERMISSION_DENIED:
        return _("没有读取此文件的权限。");
      default:
        // A code not listed leaves the switch and matches none of the later domains, so it ends at
        // the general sentence on the last line. The engine's own domains below have a default
        // sentence of their own instead.
        break;
    }
  }
  // libsoup's session errors, by the name of their domain: the control does
  // not link the library itself.
  if (domain == g_quark_try_string("soup-session-error-quark")) {
    switch (code) {
      case 2:  // too many redirects
      case 3:  // too many restarts
        return _("此网页的重定向次数太多。");
      case 4:  // a redirect without a location
      case 5:  // a redirect to a bad address
        return _("服务器把此网页重定向到了无效的地址。");
      default:
        return _("服务器的响应无法识别。");
    }
  }
  if (domain == WEBKIT_NETWORK_ERROR) {
    switch (code) {
      case WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL:
        return _("Vextramo 不能打开这种地址。");
      case WEBKIT_NETWORK_ERROR_FILE_DOES_NOT_EXIST:
        return _("找不到此文件。");
      default:
        return _("网络连接出错，无法载入此网页。");
    }
  }
  if (domain == WEBKIT_POLICY_ERROR) {
    switch (code) {
      case WEBKIT_POLICY_ERROR_CANNOT_SHOW_MIME_TYPE:
        return _("无法显示这种类型的内容。");
      case WEBKIT_POLICY_ERROR_CANNOT_USE_RESTRICTED_PORT:
        return _("为了安全，不能打开使用这个端口的地址。");
      default:
        return _("不能打开此地址。");
    }
  }
  return _("无法载入此网页。");
}

std::string ErrorPage::LoadFailed(const std::string& uri, const std::string& why,
                                  const std::string& detail, const std::string& reload_link) {
  // `why` and `detail` arrive as plain text and are escaped here, so a caller must not escape them
  // beforehand.
  std::string body = AddressLine(uri) + "<p id=\"why\">" + EscapeHtml(why) + "</p>";
  // The library's own line stays, small, for whoever looks into it.
  if (!detail.empty()) body += "<p class=\"detail\">" + EscapeHtml(detail) + "</p>";
  body += ActionLink("reload", reload_link, _("重试"));
  return Document(LoadFailedTitle(), body);
}

}  // namespace platform
