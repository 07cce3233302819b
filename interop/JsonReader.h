// Reading the JSON files of other browsers with json-glib, defensively: any
// member may be missing or of another type, and nesting is bounded before
// the parser (which recurses) sees the text.
#pragma once

#include <json-glib/json-glib.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace interop {

// Deeper nesting than this is refused unparsed.
inline constexpr size_t kMaxJsonDepth = 256;

class JsonReader {
 public:
  // Parses `text`; `ok()` tells whether it was JSON within the bounds.
  explicit JsonReader(std::string_view text);
  bool ok() const { return root_ != nullptr; }
  // The root, when it is an object; null otherwise.
  JsonObject* RootObject() const;

 private:
  struct ParserUnref {
    void operator()(JsonParser* parser) const { g_object_unref(parser); }
  };
  std::unique_ptr<JsonParser, ParserUnref> parser_;
  JsonNode* root_ = nullptr;
};

// Members of an object, null or empty when missing or of another type.
JsonObject* ObjectMember(JsonObject* object, const char* name);
JsonArray* ArrayMember(JsonObject* object, const char* name);
std::string StringMember(JsonObject* object, const char* name);
// A number member, or a string of digits (as Chromium writes its dates).
std::int64_t IntMember(JsonObject* object, const char* name);
// The number of elements of `array`; 0 for null.
guint ArrayLength(JsonArray* array);
// An element of an array when it is an object, else null.
JsonObject* ObjectElement(JsonArray* array, guint index);

// Whether brackets nest no deeper than `max_depth` outside strings.
bool JsonNestingWithin(std::string_view text, size_t max_depth);

}  // namespace interop
