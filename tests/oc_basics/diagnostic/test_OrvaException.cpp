#include "oc_basics/diagnostic/oc_OrvaException.h"

#include <gtest/gtest.h>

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
    EXPECT_STREQ(e.what(), "Gr\xc3\xbc\xc3\x9f" "e 3");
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
