#include "oc_basics/diagnostic/oc_OrvaException.h"

#include <gtest/gtest.h>

#include <cwchar>

namespace oc
{

TEST(OrvaException, FormatsItsMessagePrintfStyle)
{
    OrvaException e(__FILE__, __LINE__, "Unknown request method %d", 7);
    EXPECT_STREQ(e.what(), "Unknown request method 7");
    EXPECT_EQ(e.getErrorMessage(), "Unknown request method 7");
}

TEST(OrvaException, CutsLongMessagesTo8191Characters)
{
    const std::string longText(10000, 'x');
    OrvaException e(__FILE__, __LINE__, "%s", longText.c_str());
    EXPECT_EQ(e.getErrorMessage(), longText.substr(0, 8191));
}

TEST(OrvaException, WideFormatIsConvertedToUtf8)
{
    OrvaException e(__FILE__, __LINE__, L"Gr\u00fc\u00dfe %d", 3);
    EXPECT_STREQ(e.what(), "Gr\xc3\xbc\xc3\x9f"
                           "e 3");
}

TEST(OrvaException, WideFormatKeepsCharactersBeyondTheBasicPlane)
{
    OrvaException e(__FILE__, __LINE__, L"%ls \U0001F3B5 %lc", L"Caf\u00e9", static_cast<wint_t>(0x20AC));
    EXPECT_EQ(e.getErrorMessage(), "Caf\xc3\xa9 \xf0\x9f\x8e\xb5 \xe2\x82\xac");
}

TEST(OrvaException, WideFormatNeverRaisesOnValuesThatAreNoCharacters)
{
    OrvaException e(__FILE__, __LINE__, L"a%lcb", static_cast<wint_t>(0xD800));
    EXPECT_EQ(e.getErrorMessage(), "a b");
}

TEST(OrvaException, CutsLongWideMessages)
{
    const std::wstring longText(10000, L'\u00fc');
    OrvaException e(__FILE__, __LINE__, L"%ls", longText.c_str());
    EXPECT_EQ(e.getErrorMessage().size(), 2u * 8191u); // 8191 characters of two bytes each
    EXPECT_EQ(e.getErrorMessage().compare(0, 4, "\xc3\xbc\xc3\xbc"), 0);
}

TEST(OrvaException, IsARuntimeError)
{
    try
    {
        OC_THROW("code %s", "x");
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "code x");
    }
}

} // namespace oc
