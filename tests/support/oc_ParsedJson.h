#pragma once

#include <gtest/gtest.h>
#include <rapidjson/document.h>

namespace oc::test
{

// A JSON text of a test, parsed; a text that does not parse fails the test.
inline rapidjson::Document parsedJson(const char* text)
{
    rapidjson::Document document;
    document.Parse(text);
    EXPECT_FALSE(document.HasParseError()) << text;
    return document;
}

} // namespace oc::test
