/*
 * Parses a JSON text once and hands out parts of its tree through accessors that turn a wrong
 * shape into null, an empty string or 0. The reader owns the parser and the parser owns the nodes,
 * so the objects and arrays returned here are borrowed and must not be used once the JsonReader is
 * gone. The accessors accept a null object or array, so lookups can be chained without a test at
 * each step.
 */
#include "interop/JsonReader.h"

namespace interop {

JsonReader::JsonReader(std::string_view text) : parser_(json_parser_new()) {
  // Each early return leaves root_ null, which ok() reports as failure.
  if (text.empty() || text.size() > static_cast<size_t>(G_MAXSSIZE) ||
      !JsonNestingWithin(text, kMaxJsonDepth))
    return;
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return;
  if (!json_parser_load_from_data(parser_.get(), text.data(), static_cast<gssize>(text.size()),
                                  nullptr)) {
    return;
  }
  root_ = json_parser_get_root(parser_.get());
}

JsonObject* JsonReader::RootObject() const {
  return root_ && JSON_NODE_HOLDS_OBJECT(root_) ? json_node_get_object(root_) : nullptr;
}

namespace {

JsonNode* Member(JsonObject* object, const char* name) {
  return object ? json_object_get_member(object, name) : nullptr;
}

}  // namespace

JsonObject* ObjectMember(JsonObject* object, const char* name) {
  JsonNode* node = Member(object, name);
  return node && JSON_NODE_HOLDS_OBJECT(node) ? json_node_get_object(node) : nullptr;
}

JsonArray* ArrayMember(JsonObject* object, const char* name) {
  JsonNode* node = Member(object, name);
  return node && JSON_NODE_HOLDS_ARRAY(node) ? json_node_get_array(node) : nullptr;
}

std::string StringMember(JsonObject* object, const char* name) {
  JsonNode* node = Member(object, name);
  if (!node || !JSON_NODE_HOLDS_VALUE(node) || json_node_get_value_type(node) != G_TYPE_STRING)
    return {};
  const char* text = json_node_get_string(node);
  return text ? text : "";
}

std::int64_t IntMember(JsonObject* object, const char* name) {
  JsonNode* node = Member(object, name);
  if (!node || !JSON_NODE_HOLDS_VALUE(node)) return 0;
  GType type = json_node_get_value_type(node);
  if (type == G_TYPE_INT64) return json_node_get_int(node);
  if (type == G_TYPE_DOUBLE) {
    double value = json_node_get_double(node);
    // Casting a double outside the int64 range is undefined, so the bounds stay just inside 2^63
    // (about 9.22e18). NaN fails both comparisons and gives 0; 1900.7 gives 1900.
    return value > -9.2e18 && value < 9.2e18 ? static_cast<std::int64_t>(value) : 0;
  }
  if (type == G_TYPE_STRING) {
    const char* text = json_node_get_string(node);
    // Reads the leading digits: "12ab" gives 12, and text that starts with no number gives 0.
    return text ? g_ascii_strtoll(text, nullptr, 10) : 0;
  }
  return 0;
}

JsonObject* ObjectElement(JsonArray* array, guint index) {
  if (!array || index >= json_array_get_length(array)) return nullptr;
  JsonNode* node = json_array_get_element(array, index);
  return node && JSON_NODE_HOLDS_OBJECT(node) ? json_node_get_object(node) : nullptr;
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
