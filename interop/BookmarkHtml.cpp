#include "interop/BookmarkHtml.h"

#include <glib.h>
#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <climits>
#include <memory>
#include <optional>

#include "interop/GroupCollector.h"
#include "interop/LateLibrary.h"
#include "platform/HtmlText.h"

namespace interop {
namespace {

const char kHeader[] =
    "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
    "<!-- This is an automatically generated file.\n"
    "     It will be read and overwritten.\n"
    "     DO NOT EDIT! -->\n"
    "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
    "<TITLE>Bookmarks</TITLE>\n"
    "<H1>Bookmarks</H1>\n"
    "<DL><p>\n";

void AppendItem(std::string& out, const BookmarkItem& item, std::int64_t now) {
  out += "        <DT><A HREF=\"" + platform::EscapeHtml(CleanBookmarkAddress(item.address)) +
         "\" ADD_DATE=\"" + std::to_string(item.added ? item.added : now) + "\">" +
         platform::EscapeHtml(CleanBookmarkText(item.title)) + "</A>\n";
}

// The HTML parser's library, loaded with the first file read (see
// LateLibrary.h).
struct XmlCalls {
  decltype(&xmlInitParser) init_parser;
  decltype(&htmlReadMemory) read_memory;
  decltype(&xmlDocGetRootElement) doc_get_root_element;
  decltype(&xmlFreeDoc) free_doc;
  decltype(&xmlNodeGetContent) node_get_content;
  decltype(&xmlGetProp) get_prop;
  decltype(&xmlSetGenericErrorFunc) set_generic_error_func;
  // The error functions of the calling thread.
  decltype(&__xmlGenericError) generic_error;
  decltype(&__xmlGenericErrorContext) generic_error_context;
  xmlFreeFunc* free;  // the library's own free, a variable
};

bool BindXml(GModule* module, XmlCalls& c) {
  const bool bound = Bind(module, "xmlInitParser", &c.init_parser) &&
                     Bind(module, "htmlReadMemory", &c.read_memory) &&
                     Bind(module, "xmlDocGetRootElement", &c.doc_get_root_element) &&
                     Bind(module, "xmlFreeDoc", &c.free_doc) &&
                     Bind(module, "xmlNodeGetContent", &c.node_get_content) &&
                     Bind(module, "xmlGetProp", &c.get_prop) &&
                     Bind(module, "xmlSetGenericErrorFunc", &c.set_generic_error_func) &&
                     Bind(module, "__xmlGenericError", &c.generic_error) &&
                     Bind(module, "__xmlGenericErrorContext", &c.generic_error_context) &&
                     Bind(module, "xmlFree", &c.free);
  // Its global set-up, once, before any thread parses.
  if (bound) c.init_parser();
  return bound;
}

// Null when the library cannot be loaded: then no file gives bookmarks.
const XmlCalls* Xml() { return LibraryCallsOrTell<XmlCalls>("libxml2.so.2", BindXml); }

// The parser reports what it cannot decode through libxml2's error
// functions for this thread, which print by default; a damaged file is no
// news for the terminal. Restores the previous functions on leaving.
class QuietParser {
 public:
  explicit QuietParser(const XmlCalls& xml)
      : xml_(xml), context_(*xml.generic_error_context()), generic_(*xml.generic_error()) {
    xml_.set_generic_error_func(nullptr, Ignore);
  }
  ~QuietParser() { xml_.set_generic_error_func(context_, generic_); }
  QuietParser(const QuietParser&) = delete;
  QuietParser& operator=(const QuietParser&) = delete;

 private:
  static void Ignore(void*, const char*, ...) {}
  const XmlCalls& xml_;
  void* context_;
  xmlGenericErrorFunc generic_;
};

struct DocDeleter {
  void operator()(xmlDoc* doc) const { Xml()->free_doc(doc); }
};

bool IsElement(const xmlNode* node, const char* name) {
  return node->type == XML_ELEMENT_NODE &&
         g_ascii_strcasecmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

std::string TextOf(const xmlNode* node) {
  xmlChar* content = Xml()->node_get_content(node);
  std::string text = content ? reinterpret_cast<const char*>(content) : "";
  if (content) (*Xml()->free)(content);
  return CleanBookmarkText(text);
}

std::optional<std::string> Attribute(const xmlNode* node, const char* name) {
  xmlChar* value = Xml()->get_prop(node, reinterpret_cast<const xmlChar*>(name));
  if (!value) return std::nullopt;
  std::string text = reinterpret_cast<const char*>(value);
  (*Xml()->free)(value);
  return text;
}

// Walks the parsed file in document order. A heading (H3) names the next
// list (DL) that starts; a list without a heading belongs to the folder
// around it; links (A) belong to the innermost named folder.
class FolderWalk {
 public:
  explicit FolderWalk(const std::string& loose_name) : loose_name_(loose_name) {}

  void Run(xmlNode* root) {
    xmlNode* node = root;
    while (node) {
      if (Enter(node) && node->children) {
        node = node->children;
        continue;
      }
      // The node is done: leave it and every ancestor that has nothing more.
      for (;;) {
        Leave(node);
        if (node == root) return;
        if (node->next) {
          node = node->next;
          break;
        }
        node = node->parent;
      }
    }
  }

  std::vector<BookmarkGroup> Take() { return collector_.Take(); }

 private:
  // Returns whether to walk into the node's children.
  bool Enter(xmlNode* node) {
    if (IsElement(node, "h3")) {
      pending_ = TextOf(node);
      return false;
    }
    if (IsElement(node, "a")) {
      pending_.reset();
      AddLink(node);
      return false;
    }
    if (IsElement(node, "dl")) {
      folders_.push_back(pending_);
      pending_.reset();
    }
    return true;
  }

  void Leave(xmlNode* node) {
    if (IsElement(node, "dl") && !folders_.empty()) folders_.pop_back();
  }

  void AddLink(xmlNode* node) {
    std::string address = Attribute(node, "href").value_or("");
    std::int64_t added = 0;
    if (auto date = Attribute(node, "add_date"))
      added = g_ascii_strtoll(date->c_str(), nullptr, 10);
    collector_.Add(FolderName(), TextOf(node), address, added > 0 ? added : 0);
  }

  std::string FolderName() const {
    std::vector<std::string> names;
    for (const auto& folder : folders_) {
      if (folder) names.push_back(*folder);
    }
    return names.empty() ? loose_name_ : JoinFolderNames(names);
  }

  const std::string& loose_name_;
  std::optional<std::string> pending_;
  std::vector<std::optional<std::string>> folders_;
  GroupCollector collector_;
};

}  // namespace

std::string EncodeBookmarkHtml(const std::vector<BookmarkGroup>& groups, std::int64_t now) {
  std::string out = kHeader;
  const std::string date = std::to_string(now);
  for (const BookmarkGroup& group : groups) {
    out += "    <DT><H3 ADD_DATE=\"" + date + "\" LAST_MODIFIED=\"" + date + "\">" +
           platform::EscapeHtml(CleanBookmarkText(group.name)) + "</H3>\n    <DL><p>\n";
    for (const BookmarkItem& item : group.items) AppendItem(out, item, now);
    out += "    </DL><p>\n";
  }
  out += "</DL><p>\n";
  return out;
}

std::vector<BookmarkGroup> DecodeBookmarkHtml(std::string_view bytes,
                                              const std::string& loose_name) {
  if (bytes.empty() || bytes.size() > INT_MAX) return {};
  const XmlCalls* xml = Xml();
  if (!xml) return {};
  QuietParser quiet(*xml);
  const bool utf8 = g_utf8_validate(bytes.data(), static_cast<gssize>(bytes.size()), nullptr);
  // The parser does not end one DT at the next, so every bookmark of a
  // folder nests one level deeper than the one before; past its default
  // depth of 256 it stops reading, and a folder would lose the rest of its
  // bookmarks. The walk below keeps no recursion of its own.
  std::unique_ptr<xmlDoc, DocDeleter> doc(xml->read_memory(
      bytes.data(), static_cast<int>(bytes.size()), nullptr, utf8 ? "UTF-8" : nullptr,
      HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET |
          XML_PARSE_HUGE));
  if (!doc) return {};
  xmlNode* root = xml->doc_get_root_element(doc.get());
  if (!root) return {};
  FolderWalk walk(loose_name);
  walk.Run(root);
  return walk.Take();
}

std::string GroupNameFromBookmarkFile(const std::string& file_name) {
  gchar* base = g_path_get_basename(file_name.c_str());
  std::string name = base;
  g_free(base);
  size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

}  // namespace interop
