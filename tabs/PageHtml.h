// Reading a page's HTML to mail it: the walk over the document's elements
// that the control runs in the page, what its answer means, and the bytes
// of the file that carries the page to the mail program.
#pragma once

#include <string>

#include "platform/webcontrol/WebControl.h"

namespace page_html {

// The walk: the document's elements in order, collecting each one's outer
// HTML (skipping empty ones and ones without a ">"), until one whose opening
// tag names "html". Comments and the document type declaration before the
// root are collected first. Answers "0", the document's character set, a
// line feed and the HTML; or "1", "2", "3" when the elements, their count
// or an element's HTML cannot be read.
extern const char* const kCollectScript;

enum class Failure {
  kNone,
  kNoElements,  // no element collection, or an element cannot be read
  kNoCount,     // the element count cannot be read
  kNoHtml,      // an element's HTML cannot be read
};

struct Collected {
  Failure failure = Failure::kNoElements;
  std::string charset;  // as the document names it
  std::string html;     // UTF-8
};

// What the walk's answer says; a script that did not run counts as a
// document whose elements cannot be read.
Collected Decode(const platform::WebControl::ScriptResult& result);

// The message shown for a failure.
std::string FailureText(Failure failure);

// The text with "&", "\"", "<" and ">" written as references, fit to stand
// inside a quoted attribute.
std::string EscapeAttribute(const std::string& text);

// The mail file: "<BASE HREF=\"address\">" and the HTML, so that relative
// links of the copy resolve against the page's address. A page in another
// character set than UTF-8 is written in its own, as its markup says it is;
// characters that set cannot hold become numeric references.
std::string MailFileContents(const std::string& address, const Collected& collected);

}  // namespace page_html
