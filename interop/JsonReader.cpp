#include "interop/JsonReader.h"

#include "interop/LateLibrary.h"

namespace interop {
namespace {

// The JSON library, loaded with the first file read (see LateLibrary.h).
struct JsonCalls {
  decltype(&json_parser_new) parser_new;
  decltype(&json_parser_load_from_data) parser_load_from_data;
  decltype(&json_parser_get_root) parser_get_root;
  decltype(&json_node_get_node_type) node_get_node_type;
  decltype(&json_node_get_object) node_get_object;
  decltype(&json_node_get_array) node_get_array;
  decltype(&json_node_get_value_type) node_get_value_type;
  decltype(&json_node_get_string) node_get_string;
  decltype(&json_node_get_int) node_get_int;
  decltype(&json_node_get_double) node_get_double;
  decltype(&json_object_get_member) object_get_member;
  decltype(&json_array_get_length) array_get_length;
  decltype(&json_array_get_element) array_get_element;
};

bool BindJson(GModule* module, JsonCalls& c) {
  return Bind(module, "json_parser_new", &c.parser_new) &&
         Bind(module, "json_parser_load_from_data", &c.parser_load_from_data) &&
         Bind(module, "json_parser_get_root", &c.parser_get_root) &&
         Bind(module, "json_node_get_node_type", &c.node_get_node_type) &&
         Bind(module, "json_node_get_object", &c.node_get_object) &&
         Bind(module, "json_node_get_array", &c.node_get_array) &&
         Bind(module, "json_node_get_value_type", &c.node_get_value_type) &&
         Bind(module, "json_node_get_string", &c.node_get_string) &&
         Bind(module, "json_node_get_int", &c.node_get_int) &&
         Bind(module, "json_node_get_double", &c.node_get_double) &&
         Bind(module, "json_object_get_member", &c.object_get_member) &&
         Bind(module, "json_array_get_length", &c.array_get_length) &&
         Bind(module, "json_array_get_element", &c.array_get_element);
}

// Null when the library cannot be loaded: then no file parses.
const JsonCalls* Json() {
  return LibraryCallsOrTell<JsonCalls>("libjson-glib-1.0.so.0", BindJson);
}

// The nodes of a parsed file exist only where the library was loaded.
bool Holds(JsonNode* node, JsonNodeType type) {
  return node && Json()->node_get_node_type(node) == type;
}

JsonNode* Member(JsonObject* object, const char* name) {
  return object ? Json()->object_get_member(object, name) : nullptr;
}

}  // namespace

JsonReader::JsonReader(std::string_view text) {
  const JsonCalls* json = Json();
  if (!json) return;
  parser_.reset(json->parser_new());
  if (text.empty() || text.size() > static_cast<size_t>(G_MAXSSIZE) ||
      !JsonNestingWithin(text, kMaxJsonDepth))
    return;
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return;
  if (!json->parser_load_from_data(parser_.get(), text.data(), static_cast<gssize>(text.size()),
                                   nullptr)) {
    return;
  }
  root_ = json->parser_get_root(parser_.get());
}

JsonObject* JsonReader::RootObject() const {
  return Holds(root_, JSON_NODE_OBJECT) ? Json()->node_get_object(root_) : nullptr;
}

JsonObject* ObjectMember(JsonObject* object, const char* name) {
  JsonNode* node = Member(object, name);
  return Holds(node, JSON_NODE_OBJECT) ? Json()->node_get_object(node) : nullptr;
}

JsonArray* ArrayMember(JsonObject* object, const char* name) {
  JsonNode* node = Member(object, name);
  return Holds(node, JSON_NODE_ARRAY) ? Json()->node_get_array(node) : nullptr;
}

std::string StringMember(JsonObject* object, const char* name) {
  JsonNode* node = Member(object, name);
  if (!Holds(node, JSON_NODE_VALUE) || Json()->node_get_value_type(node) != G_TYPE_STRING)
    return {};
  const char* text = Json()->node_get_string(node);
  return text ? text : "";
}

std::int64_t IntMember(JsonObject* object, const char* name) {
  JsonNode* node = Member(object, name);
  if (!Holds(node, JSON_NODE_VALUE)) return 0;
  GType type = Json()->node_get_value_type(node);
  if (type == G_TYPE_INT64) return Json()->node_get_int(node);
  if (type == G_TYPE_DOUBLE) {
    double value = Json()->node_get_double(node);
    return value > -9.2e18 && value < 9.2e18 ? static_cast<std::int64_t>(value) : 0;
  }
  if (type == G_TYPE_STRING) {
    const char* text = Json()->node_get_string(node);
    return text ? g_ascii_strtoll(text, nullptr, 10) : 0;
  }
  return 0;
}

guint ArrayLength(JsonArray* array) { return array ? Json()->array_get_length(array) : 0; }

JsonObject* ObjectElement(JsonArray* array, guint index) {
  if (index >= ArrayLength(array)) return nullptr;
  JsonNode* node = Json()->array_get_element(array, index);
  return Holds(node, JSON_NODE_OBJECT) ? Json()->node_get_object(node) : nullptr;
}

// Counts brackets without parsing: with max_depth 1, "[[" reaches depth 2 and is refused, while
// "[][]" stays at 1. The escaped flag keeps a backslashed quote from ending a string early.
bool JsonNestingWithin(std::string_view text, size_t max_depth) {
  size_t depth = 0;
  bool in_string = false, escaped = false;
  for (char c : text) {
    if (in_string) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > max_depth) return false;
    } else if ((c == ']' || c == '}') && depth > 0) {
      // A stray closing bracket is ignored at depth 0, where the unsigned count would wrap; the
      // parser is left to reject such text.
      --depth;
    }
  }
  return true;
}

}  // namespace interop
