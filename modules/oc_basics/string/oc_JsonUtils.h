#pragma once

#include <rapidjson/fwd.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace oc
{

// Typed reads of RapidJSON members with defaults, and JSON text output.
// The member getters use the member only when the value is an object and the member exists and is not
// null; otherwise they return the default. They never raise.
struct JsonUtils
{
    // A member that is not a string gives the default.
    static std::string GetStringMemberFromJson(const rapidjson::Value& value, const char* name,
                                               const std::string& defaultValue);
    // True only for JSON true; every other non-null value (numbers and strings too) gives false.
    static bool GetBoolMemberFromJson(const rapidjson::Value& value, const char* name, bool defaultValue);
    // An integer that fits in 32 bits, else the default.
    static int GetIntMemberFromJson(const rapidjson::Value& value, const char* name, int defaultValue);
    // An integer that fits in 64 bits, else the default.
    static int64_t GetInt64MemberFromJson(const rapidjson::Value& value, const char* name, int defaultValue);
    // Any number as float, else the default.
    static float GetFloatMemberFromJson(const rapidjson::Value& value, const char* name, float defaultValue);

    // A 32-bit integer as decimal text, a string as its text, true as "1", false as "0"; anything else "".
    static std::string GetStringFromJson(const rapidjson::Value& value);

    // Compact JSON text, or indented by 4 spaces per level when pretty; a null document gives "".
    static std::string ToString(const rapidjson::Value& document, bool pretty);

    // The text escaped for use inside a JSON string literal; bytes from 0x20 up pass unchanged.
    static std::string escapeJSON(const std::string& text);

    // Parses a server's reply into the document. False, with the reason and the offset of a syntax error,
    // for a reply that is no JSON or lies beyond the size or nesting bounds of ReplyLimits.
    static bool ParseReply(rapidjson::Document& document, const std::string& text, std::string& error,
                           size_t* errorOffset = nullptr);
};

} // namespace oc
