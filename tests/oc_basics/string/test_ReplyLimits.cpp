#include "oc_basics/string/oc_JsonUtils.h"
#include "oc_basics/string/oc_ReplyLimits.h"

#include <gtest/gtest.h>

#include <rapidjson/document.h>

namespace oc
{

namespace
{
std::string nestedJson(size_t levels)
{
    return std::string(levels, '[') + std::string(levels, ']');
}

std::string nestedXml(size_t levels)
{
    std::string text;
    for (size_t i = 0; i < levels; ++i)
        text += "<a x=\"<b>\">";
    for (size_t i = 0; i < levels; ++i)
        text += "</a>";
    return text;
}
} // namespace

TEST(ReplyLimits, NestingIsCountedAsTheParsersDescend)
{
    const struct
    {
        std::string text;
        bool json;
        bool within;
    } cases[] = {
        { nestedJson(64), true, true },
        { nestedJson(65), true, false },
        { "[" + std::string(100, '{') + "]", true, false },
        // Brackets inside strings, escaped quotes included, open nothing.
        { R"(["\"[[[[", "{{{{"])" + std::string(), true, true },
        { "{\"a\":" + nestedJson(63) + "}", true, true },
        { nestedXml(64), false, true },
        { nestedXml(65), false, false },
        // Self-closing elements, comments and CDATA open no level.
        { "<r>" + std::string(1000, ' ') + "<e/><e/><!-- <a><a> --><![CDATA[<a><a>]]></r>", false, true },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.json ? ReplyLimits::jsonNestingWithinLimit(c.text) : ReplyLimits::xmlNestingWithinLimit(c.text),
                  c.within)
            << c.text.substr(0, 80);
}

TEST(ReplyLimits, ParseReplyRefusesTooDeepOrTooLongRepliesUnparsed)
{
    rapidjson::Document document;
    std::string error;
    size_t offset = 99;
    EXPECT_FALSE(JsonUtils::ParseReply(document, nestedJson(66363), error, &offset));
    EXPECT_EQ(error, "reply nested deeper than 64 levels");
    EXPECT_EQ(offset, 0u);
    EXPECT_TRUE(document.IsNull());

    EXPECT_FALSE(JsonUtils::ParseReply(document, "\"" + std::string(ReplyLimits::maximumBytes, 'x') + "\"", error));
    EXPECT_EQ(error, "reply longer than 4194304 bytes");

    EXPECT_FALSE(JsonUtils::ParseReply(document, "{\"a\":}", error, &offset));
    EXPECT_EQ(error, "Invalid value.");
    EXPECT_EQ(offset, 5u);

    EXPECT_TRUE(JsonUtils::ParseReply(document, "{\"a\":" + nestedJson(63) + "}", error));
    EXPECT_TRUE(document.IsObject());
}

} // namespace oc
