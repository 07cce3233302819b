// The walk that collects a page's HTML for mailing, run by the real engine
// in pages loaded from memory.
#include "platform/Gbk.h"
#include "tabs/PageHtml.h"
#include "tests/web/WebTest.h"

namespace webtest {
namespace {

// Runs the walk in the page and waits for its answer.
platform::WebControl::ScriptResult Walk(Page& page) {
  platform::WebControl::ScriptResult answer;
  bool done = false;
  // The answer comes through the main loop, so the callback fills the locals by reference and the
  // wait below keeps them in scope meanwhile.
  page.control().RunScript(page_html::kCollectScript, [&](const auto& result) {
    answer = result;
    done = true;
  });
  // ASSERT_TRUE needs a function returning void, so a timeout is only recorded here and the caller
  // goes on with a default-constructed result.
  EXPECT_TRUE(test::PumpUntil([&] { return done; }, kWait));
  return answer;
}

// The title is the one sign of arrival waited for, so the HTML must set it, and to something the
// page did not show before.
bool LoadHtml(Page& page, const std::string& html, const std::string& title) {
  webkit_web_view_load_html(page.view(), html.c_str(), "http://127.0.0.1:1/mail/");
  return page.WaitTitle(title);
}

TEST(MailHtmlTest, TheWalkCollectsTheWholeDocumentOnce) {
  Page page;
  page.control().Navigate("about:blank");
  // A blank page sets no title to wait for, so the test waits for a document at rest instead.
  ASSERT_TRUE(test::PumpUntil(
      [&] { return page.control().HasDocument() && !page.control().Busy(); }, kWait));
  page_html::Collected blank = page_html::Decode(Walk(page));
  ASSERT_EQ(blank.failure, page_html::Failure::kNone);
  EXPECT_EQ(page_html::MailFileContents("about:blank", blank),
            "<BASE HREF=\"about:blank\"><html><head></head><body></body></html>");

  // What stands before the root (a document type declaration, comments) is
  // kept, and the declaration naming "html" does not end the walk.
  const std::string doc =
      "<!DOCTYPE html><!-- saved page --><html lang=\"zh\"><head><title>Walk</title></head>"
      "<body><p>一</p><!-- inside --><div><p>二</p></div></body></html>";
  // The source is written just as the engine serializes it, with head and body spelled out and no
  // stray white space, so the result can be compared whole; a node collected twice would fail as
  // well.
  ASSERT_TRUE(LoadHtml(page, doc, "Walk"));
  page_html::Collected collected = page_html::Decode(Walk(page));
  ASSERT_EQ(collected.failure, page_html::Failure::kNone);
  EXPECT_EQ(collected.charset, "UTF-8");
  EXPECT_EQ(collected.html, doc);
}

TEST(MailHtmlTest, ThePagesOwnScriptsCannotChangeWhatIsCollected) {
  Page page;
  const std::string doc =
      "<html><head><title>Tamper</title><script>"
      "Object.defineProperty(Element.prototype, 'outerHTML', {get: function () { return 'forged'; "
      "}});"
      "Object.defineProperty(Document.prototype, 'all', {get: function () { return undefined; }});"
      "XMLSerializer.prototype.serializeToString = function () { return 'forged'; };"
      "</script></head><body>real</body></html>";
  ASSERT_TRUE(LoadHtml(page, doc, "Tamper"));
  // Shows first that the tampering works on ordinary script; without this the test would pass even
  // if the overrides never took hold.
  ASSERT_EQ(Eval(page.view(), "document.documentElement.outerHTML"), "forged");
  page_html::Collected collected = page_html::Decode(Walk(page));
  ASSERT_EQ(collected.failure, page_html::Failure::kNone);
  EXPECT_EQ(collected.html, doc);
}

TEST(MailHtmlTest, APageInAnotherCharacterSetIsMailedInIt) {
  Page page;
  std::string html =
      platform::Utf8ToGbk("<html><head><title>GBK</title></head><body>标签</body></html>");
  // g_bytes_new copies the data, so html stays usable for the comparison at the end, and the view
  // takes its own reference before this one is dropped.
  GBytes* bytes = g_bytes_new(html.data(), html.size());
  webkit_web_view_load_bytes(page.view(), bytes, "text/html", "GBK", "http://127.0.0.1:1/gbk/");
  g_bytes_unref(bytes);
  ASSERT_TRUE(page.WaitTitle("GBK"));
  page_html::Collected collected = page_html::Decode(Walk(page));
  ASSERT_EQ(collected.failure, page_html::Failure::kNone);
  EXPECT_EQ(collected.charset, "GBK");
  // Both sides are GBK bytes: the BASE tag is plain ASCII and html was converted before loading,
  // so a result left in UTF-8 would differ at 标签.
  EXPECT_EQ(page_html::MailFileContents("http://127.0.0.1:1/gbk/", collected),
            "<BASE HREF=\"http://127.0.0.1:1/gbk/\">" + html);
}

}  // namespace
}  // namespace webtest
