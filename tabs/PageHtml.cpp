/*
 * Turns a page shown in the web control into the bytes of a file to mail. kCollectScript runs in
 * the page and answers one string that starts with a status digit. Decode splits that string,
 * FailureText words a failure, and MailFileContents puts the address before the HTML and converts
 * the whole to the page's character set. The digits in the script and the cases in Decode are one
 * protocol and must change together.
 */
#include "tabs/PageHtml.h"

#include "platform/I18n.h"

#include <glib.h>

namespace page_html {

// An element's outerHTML holds its descendants too, so the walk stops at the first opening tag
// that contains "html"; going on would add the nested elements a second time. An exception also
// answers "1".
const char* const kCollectScript = R"JS((function () {
  try {
    var all = document.all;
    if (all === undefined || all === null) return '1';
    var n = all.length;
    if (typeof n !== 'number') return '2';
    var html = '';
    // Nodes before the root are no elements here: they are taken as they
    // stand and never end the walk.
    var root = document.documentElement;
    var serializer = new XMLSerializer();
    for (var k = 0; k < document.childNodes.length; ++k) {
      var node = document.childNodes[k];
      if (node === root) break;
      html += serializer.serializeToString(node);
    }
    for (var i = 0; i < n; ++i) {
      var element = all.item(i);
      if (!element) return '1';
      var outer = element.outerHTML;
      if (typeof outer !== 'string') return '3';
      if (outer === '') continue;
      var t = outer.substring(1).replace(/^[ \t\n\v\f\r]+/, '');
      var end = t.indexOf('>');
      if (end < 0) continue;
      html += outer;
      var opening = t.substring(0, end).replace(/[ \t\n\v\f\r]+$/, '').toLowerCase();
      if (opening.indexOf('html') >= 0) break;
    }
    return '0' + document.characterSet + '\n' + html;
  } catch (e) {
    return '1';
  }
})())JS";

Collected Decode(const platform::WebControl::ScriptResult& result) {
  Collected out;
  const std::string& text = result.text;
  // `out` starts as kNoElements, so a failed or empty result, "1" and unknown digits all report
  // that failure.
  if (!result.ok || text.empty()) return out;
  switch (text[0]) {
    case '0': {
      // The first line feed ends the character set; later ones belong to the HTML. "0GBK\n<html>"
      // has it at 4, so the set is the three characters from 1 and the HTML starts at 5.
      size_t line = text.find('\n');
      if (line == std::string::npos) return out;
      out.failure = Failure::kNone;
      out.charset = text.substr(1, line - 1);
      out.html = text.substr(line + 1);
      return out;
    }
    case '2':
      out.failure = Failure::kNoCount;
      return out;
    case '3':
      out.failure = Failure::kNoHtml;
      return out;
    default:
      return out;
  }
}

namespace {

// The message keeps the line breaks of the platform's message boxes; the
// catalogue holds it with plain ones.
std::string WithCrLf(const char* text) {
  std::string out;
  for (const char* c = text; *c; ++c) {
    if (*c == '\n') out += '\r';
    out += *c;
  }
  return out;
}

}  // namespace

std::string FailureText(Failure failure) {
  switch (failure) {
    case Failure::kNoElements:
      return WithCrLf(_(
          "错误 :\n不能显示当前页面的内容                              .\n不能发送电子邮件   "));
    case Failure::kNoCount:
      return WithCrLf(_(
          "错误 :\n不能确定当前下载文件的大小                        .\n不能发送电子邮件   "));
    case Failure::kNoHtml:
      return WithCrLf(_(
          "错误 :\n不能从当前文档中获取可用的HTML资源               .\n不能发送电子邮件   "));
    case Failure::kNone:
      break;
  }
  return {};
}

// Working byte by byte is sound for UTF-8, whose multi-byte characters contain no ASCII bytes. The
// apostrophe passes unchanged, so the result fits only double-quoted attributes.
std::string EscapeAttribute(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
  return out;
}

namespace {

// `text` (UTF-8) in `charset`, character by character, so that a character
// the set lacks becomes "&#N;" instead of ending the conversion. Returns
// false when the set is unknown.
bool Convert(const std::string& text, const std::string& charset, std::string* out) {
  GIConv cd = g_iconv_open(charset.c_str(), "UTF-8");
  if (cd == reinterpret_cast<GIConv>(-1)) return false;
  out->clear();
  char buffer[64];
  const char* p = text.c_str();
  const char* end = p + text.size();
  while (p < end) {
    const char* next = g_utf8_find_next_char(p, end);
    // GLib answers null when no character follows before `end`, which happens at the last one.
    if (!next) next = end;
    gchar* in = const_cast<gchar*>(p);
    gsize in_left = static_cast<gsize>(next - p);
    gchar* o = buffer;
    gsize o_left = sizeof buffer;
    if (g_iconv(cd, &in, &in_left, &o, &o_left) == static_cast<gsize>(-1)) {
      // Puts the converter back in its initial state after the failure, before the next character.
      // In ISO-8859-1, for example, the euro sign U+20AC fails and becomes "&#8364;".
      g_iconv(cd, nullptr, nullptr, nullptr, nullptr);
      gunichar c = g_utf8_get_char_validated(p, next - p);
      *out += "&#" + std::to_string(static_cast<long>(c)) + ";";
    } else {
      out->append(buffer, static_cast<size_t>(o - buffer));
    }
    p = next;
  }
  // A stateful set returns to its initial state at the end.
  char* o = buffer;
  gsize o_left = sizeof buffer;
  // A null input makes iconv write the closing shift sequence, if the set needs one.
  g_iconv(cd, nullptr, nullptr, &o, &o_left);
  out->append(buffer, static_cast<size_t>(o - buffer));
  g_iconv_close(cd);
  return true;
}

}  // namespace

std::string MailFileContents(const std::string& address, const Collected& collected) {
  std::string text = "<BASE HREF=\"" + EscapeAttribute(address) + "\">" + collected.html;
  // An empty set counts as UTF-8, and case is ignored, so "utf-8" skips the conversion too.
  if (collected.charset.empty() || g_ascii_strcasecmp(collected.charset.c_str(), "UTF-8") == 0) {
    return text;
  }
  std::string converted;
  // With a set iconv does not know, the file stays in UTF-8.
  return Convert(text, collected.charset, &converted) ? converted : text;
}

}  // namespace page_html
