/*
 * Reads typed values out of RapidJSON trees, writes trees and string literals as JSON text, and
 * parses server replies. The member getters share usableMember, which settles whether there is a
 * value at all, and then apply their own type test before converting. ParseReply puts the size and
 * depth check ahead of the parser. Nothing is kept between calls.
 */
#include "oc_basics/string/oc_JsonUtils.h"

#include "oc_basics/string/oc_ReplyLimits.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdio>

namespace oc
{

namespace
{
// The member when it can be used, else null.
const rapidjson::Value* usableMember(const rapidjson::Value& value, const char* name)
{
    // FindMember may be called on objects only, so this test has to come first.
    if (!value.IsObject())
        return nullptr;
    const auto member = value.FindMember(name);
    if (member == value.MemberEnd() || member->value.IsNull())
        return nullptr;
    // Points into the caller's tree, so it is good only while that tree is unchanged.
    return &member->value;
}

std::string textOf(const rapidjson::Value& string)
{
    return std::string(string.GetString(), string.GetStringLength());
}

template <typename Writer> std::string write(const rapidjson::Value& document)
{
    rapidjson::StringBuffer buffer;
    Writer writer(buffer);
    document.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}
} // namespace

std::string JsonUtils::GetStringMemberFromJson(const rapidjson::Value& value, const char* name,
                                               const std::string& defaultValue)
{
    const rapidjson::Value* member = usableMember(value, name);
    return member != nullptr && member->IsString() ? textOf(*member) : defaultValue;
}

bool JsonUtils::GetBoolMemberFromJson(const rapidjson::Value& value, const char* name, bool defaultValue)
{
    const rapidjson::Value* member = usableMember(value, name);
    // The default covers only a missing or null member; a wrong type does not bring it back as in
    // the other getters.
    return member != nullptr ? member->IsTrue() : defaultValue;
}

int JsonUtils::GetIntMemberFromJson(const rapidjson::Value& value, const char* name, int defaultValue)
{
    const rapidjson::Value* member = usableMember(value, name);
    // IsInt tests how the number was stored: 2147483648 is too large and 5.0 is stored as a
    // double, so both give the default.
    return member != nullptr && member->IsInt() ? member->GetInt() : defaultValue;
}

int64_t JsonUtils::GetInt64MemberFromJson(const rapidjson::Value& value, const char* name, int defaultValue)
{
    const rapidjson::Value* member = usableMember(value, name);
    return member != nullptr && member->IsInt64() ? member->GetInt64() : defaultValue;
}

float JsonUtils::GetFloatMemberFromJson(const rapidjson::Value& value, const char* name, float defaultValue)
{
    const rapidjson::Value* member = usableMember(value, name);
    // GetDouble accepts integers as well as fractions; narrowing to float can round large or
    // precise values.
    return member != nullptr && member->IsNumber() ? static_cast<float>(member->GetDouble()) : defaultValue;
}

std::string JsonUtils::GetStringFromJson(const rapidjson::Value& value)
{
    // A number outside the int range, such as 3000000000, or a fraction matches no branch and ends
    // as empty text.
    if (value.IsInt())
        return std::to_string(value.GetInt());
    if (value.IsString())
        return textOf(value);
    if (value.IsBool())
        return value.IsTrue() ? "1" : "0";
    return {};
}

std::string JsonUtils::ToString(const rapidjson::Value& document, bool pretty)
{
    // Without this test a null document would be written as the word null.
    if (document.IsNull())
        return {};
    return pretty ? write<rapidjson::PrettyWriter<rapidjson::StringBuffer>>(document)
                  : write<rapidjson::Writer<rapidjson::StringBuffer>>(document);
}

std::string JsonUtils::escapeJSON(const std::string& text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text)
    {
        switch (c)
        {
        case '\b':
            escaped += "\\b";
            break;
        case '\t':
            escaped += "\\t";
            break;
        case '\n':
            escaped += "\\n";
            break;
        case '\f':
            escaped += "\\f";
            break;
        case '\r':
            escaped += "\\r";
            break;
        case '"':
        case '\\':
        case '/':
            escaped += '\\';
            escaped += c;
            break;
        default:
            // Where char is signed, UTF-8 bytes from 0x80 up are negative; without the cast they
            // would pass for control characters and be escaped.
            if (static_cast<unsigned char>(c) < 0x20)
            {
                char code[7];
                std::snprintf(code, sizeof(code), "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
                escaped += code;
            }
            else
            {
                escaped += c;
            }
        }
    }
    return escaped;
}

bool JsonUtils::ParseReply(rapidjson::Document& document, const std::string& text, std::string& error,
                           size_t* errorOffset)
{
    if (errorOffset != nullptr)
        *errorOffset = 0;
    // Must run before Parse, which recurses per nesting level. An empty result also leaves error
    // empty for the success return below.
    error = ReplyLimits::jsonRefusal(text);
    if (!error.empty())
    {
        // Clears what the caller's document held before, so a refused reply cannot be mistaken for
        // earlier content.
        document.SetNull();
        return false;
    }
    document.Parse(text.data(), text.size());
    if (!document.HasParseError())
        return true;
    error = rapidjson::GetParseError_En(document.GetParseError());
    if (errorOffset != nullptr)
        *errorOffset = document.GetErrorOffset();
    return false;
}

} // namespace oc
