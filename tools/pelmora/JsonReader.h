// A small JSON reader for the tables the tool reads back: values with the path of each, so
// that a message can name the field that is wrong.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelmora::tool {

struct JsonValue {
    enum Kind { Null, Bool, Number, String, Array, Object } kind = Null;
    bool b = false;
    double number = 0;
    std::string text; // a string's value, or a number's own digits
    std::vector<JsonValue> items;
    std::vector<std::pair<std::string, JsonValue>> members; // in the order of the text

    const JsonValue* Member(std::string_view name) const;

    // Defined beside the reader, where the type is complete: a vector of pairs holding the
    // type itself cannot be destroyed in its own definition by every compiler.
    JsonValue();
    JsonValue(const JsonValue&);
    JsonValue(JsonValue&&) noexcept;
    JsonValue& operator=(const JsonValue&);
    JsonValue& operator=(JsonValue&&) noexcept;
    ~JsonValue();
};

// Parses a whole JSON text. Nullopt, with the line and what is wrong in *pError, when it is not
// valid JSON.
std::optional<JsonValue> ParseJson(std::string_view text, std::string* pError);

} // namespace pelmora::tool
