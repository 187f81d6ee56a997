/*
 * Checks the JSON helpers: typed getters that return a fallback where a value does not fit,
 * conversion of single values and whole documents to text, and escaping for string literals.
 * Inputs go through a local parse() that reports malformed test data, so a getter result is not
 * mistaken for a parse failure.
 */
#include "oc_basics/string/oc_JsonUtils.h"

#include <gtest/gtest.h>

#include <rapidjson/document.h>

namespace oc
{

namespace
{
rapidjson::Document parse(const char* json)
{
    rapidjson::Document document;
    document.Parse(json);
    EXPECT_FALSE(document.HasParseError()) << json;
    return document;
}
} // namespace

// The fallback 7 differs from every valid value in the table, so each row shows whether the member
// was used.
TEST(JsonUtils, IntGetterFallsBackOnMissingNullAndWrongTypes)
{
    struct Case
    {
        const char* json;
        int expected;
    };
    // The rows include both sides of the int range: -2147483648 is accepted, 2147483648 is one too
    // many. Roots that are no object also give the fallback, although looking up a member in them
    // is not allowed in RapidJSON.
    const Case cases[] = {
        { R"({"a": 3})", 3 },
        { R"({"a": -2147483648})", -2147483648 },
        { R"({"a": null})", 7 },
        { R"({})", 7 },
        { R"({"a": 2147483648})", 7 },
        { R"({"a": 3.5})", 7 },
        { R"({"a": "3"})", 7 },
        { R"({"a": true})", 7 },
        { R"([1, 2])", 7 },
        { R"(42)", 7 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(JsonUtils::GetIntMemberFromJson(parse(c.json), "a", 7), c.expected) << c.json;
}

TEST(JsonUtils, Int64GetterTakesLargeIntegers)
{
    // This is 2^53 + 1, which a double cannot hold. A detour through one would return
    // 9007199254740992.
    EXPECT_EQ(JsonUtils::GetInt64MemberFromJson(parse(R"({"a": 9007199254740993})"), "a", 1), 9007199254740993LL);
    // The largest unsigned 64-bit number does not fit the signed result, so the fallback is
    // returned and not -1.
    EXPECT_EQ(JsonUtils::GetInt64MemberFromJson(parse(R"({"a": 18446744073709551615})"), "a", 1), 1);
    EXPECT_EQ(JsonUtils::GetInt64MemberFromJson(parse(R"({"a": 1.0})"), "a", 1), 1);
    EXPECT_EQ(JsonUtils::GetInt64MemberFromJson(parse(R"({"a": null})"), "a", -1), -1);
}

// The fallback is true here, which separates two cases. A present value of another type, such as 1
// or "true", gives false, while null, a missing member or a root that is no object gives the
// fallback.
TEST(JsonUtils, BoolGetterIsTrueOnlyForJsonTrue)
{
    struct Case
    {
        const char* json;
        bool expected;
    };
    const Case cases[] = {
        { R"({"a": true})", true },    { R"({"a": false})", false }, { R"({"a": 1})", false },
        { R"({"a": "true"})", false }, { R"({"a": null})", true },   { R"({})", true },
        { R"([true])", true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(JsonUtils::GetBoolMemberFromJson(parse(c.json), "a", true), c.expected) << c.json;
}

TEST(JsonUtils, StringAndFloatGetters)
{
    const rapidjson::Document d = parse(R"({"s": "Gr\u00fc\u00dfe", "n": 5, "f": 2.5, "i": 3, "z": null})");
    EXPECT_EQ(JsonUtils::GetStringMemberFromJson(d, "s", "-"), "Gr\xC3\xBC\xC3\x9F"
                                                               "e");
    EXPECT_EQ(JsonUtils::GetStringMemberFromJson(d, "n", "-"), "-");
    EXPECT_EQ(JsonUtils::GetStringMemberFromJson(d, "z", "-"), "-");
    EXPECT_EQ(JsonUtils::GetStringMemberFromJson(d, "missing", "-"), "-");
    EXPECT_FLOAT_EQ(JsonUtils::GetFloatMemberFromJson(d, "f", -1.0f), 2.5f);
    // An integer is accepted as a float, whereas the integer getters refuse 3.5.
    EXPECT_FLOAT_EQ(JsonUtils::GetFloatMemberFromJson(d, "i", -1.0f), 3.0f);
    EXPECT_FLOAT_EQ(JsonUtils::GetFloatMemberFromJson(d, "s", -1.0f), -1.0f);
    EXPECT_FLOAT_EQ(JsonUtils::GetFloatMemberFromJson(d, "z", -1.0f), -1.0f);

    const rapidjson::Document withNul = parse(R"({"s": "a\u0000b"})");
    // The length is given because a std::string built from the bare literal would end at the NUL
    // and hold only "a".
    EXPECT_EQ(JsonUtils::GetStringMemberFromJson(withNul, "s", ""), std::string("a\0b", 3));
}

TEST(JsonUtils, StringFromPlainValues)
{
    struct Case
    {
        const char* json;
        const char* expected;
    };
    // Whole numbers convert only within the int range, so 4294967296 gives an empty string just as
    // 4.5 does. Booleans become "1" and "0".
    const Case cases[] = {
        { "42", "42" }, { "-7", "-7" }, { R"("text")", "text" }, { "true", "1" }, { "false", "0" },
        { "4.5", "" },  { "null", "" }, { "4294967296", "" },    { "[1]", "" },   { R"({"a": 1})", "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(JsonUtils::GetStringFromJson(parse(c.json)), c.expected) << c.json;
}

TEST(JsonUtils, ToStringCompactAndPretty)
{
    const rapidjson::Document d = parse(R"({"a": [1, 2], "b": {"c": "x"}})");
    EXPECT_EQ(JsonUtils::ToString(d, false), R"({"a":[1,2],"b":{"c":"x"}})");
    EXPECT_EQ(JsonUtils::ToString(d, true), "{\n"
                                            "    \"a\": [\n"
                                            "        1,\n"
                                            "        2\n"
                                            "    ],\n"
                                            "    \"b\": {\n"
                                            "        \"c\": \"x\"\n"
                                            "    }\n"
                                            "}");
    // A document that was never parsed is a JSON null, and it prints as an empty string, not as
    // "null".
    rapidjson::Document empty;
    EXPECT_EQ(JsonUtils::ToString(empty, false), "");
    EXPECT_EQ(JsonUtils::ToString(empty, true), "");
}

TEST(JsonUtils, EscapesForStringLiterals)
{
    EXPECT_EQ(JsonUtils::escapeJSON("say \"hi\" / \x01 \xC3\xA4"), "say \\\"hi\\\" \\/ \\u0001 \xC3\xA4");
    EXPECT_EQ(JsonUtils::escapeJSON("\b\t\n\f\r\\"), "\\b\\t\\n\\f\\r\\\\");
    // 0x1F is the last control character that needs escaping. 0x7F stays as it is.
    EXPECT_EQ(JsonUtils::escapeJSON("\x1f\x7f"), "\\u001f\x7f");
    EXPECT_EQ(JsonUtils::escapeJSON(std::string("a\0b", 3)), "a\\u0000b");

    // The escaped text, put between quotes, parses back to the original.
    const std::string original = "line\nquote\" slash/ tab\t \x02 \xE2\x82\xAC";
    const rapidjson::Document d = parse(("[\"" + JsonUtils::escapeJSON(original) + "\"]").c_str());
    EXPECT_EQ(JsonUtils::GetStringFromJson(d[0]), original);
}

} // namespace oc
