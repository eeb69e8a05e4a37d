// A small JSON value with a reader and a writer, for the vObject tool's
// record files (objects, arrays, strings, integers, true, false, null).
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

struct JsonValue {
  enum Kind { kNull, kBool, kNumber, kString, kArray, kObject } kind = kNull;
  bool b = false;
  int64_t number = 0;
  std::string text;  // UTF-8
  std::vector<JsonValue> items;
  std::vector<std::string> names;  // of the members, in text order
  std::vector<JsonValue> values;   // the members' values

  const JsonValue *get(const std::string &name) const;
  bool isNull() const { return kind == kNull; }
};

// Parses a whole document; false with a message on a syntax error.
bool jsonParse(const std::string &text, JsonValue &out, std::string &error);

// Writes JSON: strings are taken as UTF-8 (code points outside it or lone
// surrogates, given as \u escapes by jsonQuoteUnits, stay escaped).
std::string jsonQuote(const std::string &utf8);
// A UCS-2 text as a JSON string.
std::string jsonQuoteUnits(const uint16_t *units);
