#include "oc_basics/string/oc_JsonUtils.h"
#include "oc_basics/string/oc_ReplyLimits.h"

#include <gtest/gtest.h>

#include <rapidjson/document.h>
#include <rapidxml/rapidxml.hpp>

#include <algorithm>
#include <random>
#include <vector>

namespace oc
{

namespace
{
std::string nestedJson(size_t levels)
{
    return std::string(levels, '[') + std::string(levels, ']');
}

std::string repeated(const std::string& text, size_t times)
{
    std::string result;
    for (size_t i = 0; i < times; ++i)
        result += text;
    return result;
}

// The depth of the deepest element of a parsed document.
size_t treeDepth(const rapidxml::xml_node<char>* node)
{
    size_t deepest = 0;
    for (auto* child = node->first_node(); child != nullptr; child = child->next_sibling())
        if (child->type() == rapidxml::node_element)
            deepest = std::max(deepest, 1 + treeDepth(child));
    return deepest;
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
        // Comments and CDATA open no level; a self-closing element is one level deep for as long as it lasts.
        { "<r>" + std::string(1000, ' ') + "<e/><e/><!-- <a><a> --><![CDATA[<a><a>]]></r>", false, true },
        { nestedXml(63).insert(63 * 11, "<e/>"), false, true },
        { nestedXml(64).insert(64 * 11, "<e/>"), false, false },
        // The parser skips a DOCTYPE's whole "[...]" subset, end tags in it included, and takes it anywhere.
        { repeated("<a><!DOCTYPE x [></>]>", 65), false, false },
        { "<!DOCTYPE x [<!ENTITY e \"[x]\">]><r>" + nestedXml(63) + "</r>", false, true },
        { "<!DOCTYPE x [<!ENTITY e \"[x]\">]><r>" + nestedXml(64) + "</r>", false, false },
        // A quote in an element name is a name character, not the start of a value hiding the tags after it.
        { repeated("<a\">", 65) + "\">", false, false },
        // A lower-case doctype is an unknown "<!" node, skipped to its first ">", as the parser does.
        { repeated("<a><!doctype x [>", 65), false, false },
        // A NUL ends the parser's copy.
        { std::string("<r>") + '\0' + repeated("<a>", 100), false, true },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.json ? ReplyLimits::jsonNestingWithinLimit(c.text) : ReplyLimits::xmlNestingWithinLimit(c.text),
                  c.within)
            << c.text.substr(0, 80);
}

// Texts made of the pieces where the parser's and a simpler reading part ways; for each that the parser
// takes, the walk sees the depth of the parsed tree exactly.
TEST(ReplyLimits, XmlDepthIsTheDepthTheParserBuilds)
{
    const std::vector<std::string> plain = { "<a>", "</a>", "<a/>", "<b x='1'>", "</b>", " ", "t" };
    const std::vector<std::string> tricky = { "<!DOCTYPE x [", "]>", "[", "]", "<!--", "-->", "\"", "'", " y=\"",
                                              "<![CDATA[", "]]>", "<?", "?>", ">", "<!", "<c\">", "</c\">" };
    std::mt19937 random(101);
    int parsed = 0;
    for (int round = 0; round < 20000; ++round)
    {
        std::string text;
        const size_t count = 1 + random() % 24;
        for (size_t i = 0; i < count; ++i)
            text += random() % 3 != 0 ? plain[random() % plain.size()] : tricky[random() % tricky.size()];
        std::vector<char> buffer(text.begin(), text.end());
        buffer.push_back('\0');
        rapidxml::xml_document<char> document;
        try
        {
            document.parse<0>(buffer.data());
        }
        catch (const rapidxml::parse_error&)
        {
            continue;
        }
        ++parsed;
        const size_t depth = treeDepth(&document);
        EXPECT_TRUE(ReplyLimits::xmlNestingWithinLimit(text, depth)) << text;
        if (depth > 0)
            EXPECT_FALSE(ReplyLimits::xmlNestingWithinLimit(text, depth - 1)) << text;
    }
    EXPECT_GT(parsed, 300); // the generator still reaches the parser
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
