/*
 * Checks how UpdateFeed reads an update description and judges the addresses in it. parse() is
 * given JSON text and a language, and either fills the feed or reports a text and an offset in
 * ParseError. The two address functions are checked on plain strings, without a parsed feed. The
 * tests share no state, and the looped ones stream the input into the expectation so that a
 * failure names its row.
 */
#include "oc_engine/core/oc_UpdateFeed.h"

#include <gtest/gtest.h>

namespace oc
{
namespace
{

TEST(UpdateFeedTest, ReadsTheMembersOfTheLanguage)
{
    UpdateFeed feed;
    UpdateFeed::ParseError error;
    // The language picks one "r_" member: with "de" the notes are "Deutsch" although "r_en" is
    // there too.
    ASSERT_TRUE(UpdateFeed::parse(R"({"d":"https://h/x.deb","s":"abc","v":"3.3","r_en":"English","r_de":"Deutsch"})",
                                  "de", feed, error));
    EXPECT_EQ(feed.downloadAddress, "https://h/x.deb");
    EXPECT_EQ(feed.digest, "abc");
    EXPECT_EQ(feed.version, "3.3");
    EXPECT_EQ(feed.releaseNotes, "Deutsch");
}

TEST(UpdateFeedTest, MissingAndNonStringMembersReadAsEmpty)
{
    // Being valid JSON is enough to succeed: a member of another type, an absent one and a root
    // that is no object all give empty strings, not an error.
    for (const char* text : { R"({"d":1,"s":null,"v":["3.3"],"r_en":{}})", "{}", "[1,2]", R"("text")" })
    {
        UpdateFeed feed;
        UpdateFeed::ParseError error;
        ASSERT_TRUE(UpdateFeed::parse(text, "en", feed, error)) << text;
        EXPECT_EQ(feed.downloadAddress, "") << text;
        EXPECT_EQ(feed.digest, "") << text;
        EXPECT_EQ(feed.version, "") << text;
        EXPECT_EQ(feed.releaseNotes, "") << text;
    }
}

TEST(UpdateFeedTest, NonJsonGivesTheParserMessageAndOffset)
{
    UpdateFeed feed;
    UpdateFeed::ParseError error;
    EXPECT_FALSE(UpdateFeed::parse("<html>", "en", feed, error));
    EXPECT_FALSE(error.text.empty());
    EXPECT_EQ(error.offset, 0u);

    // The offset counts characters from zero: the brace is 0, the first quote 1, and the bare x is
    // 6.
    EXPECT_FALSE(UpdateFeed::parse(R"({"d": x})", "en", feed, error));
    EXPECT_EQ(error.offset, 6u);

    EXPECT_FALSE(UpdateFeed::parse("", "en", feed, error));
    EXPECT_EQ(error.text, "The document is empty.");
}

TEST(UpdateFeedTest, InstallerFileNameIsTheLastPathSegmentOfAWebAddress)
{
    struct Case
    {
        const char* address;
        const char* name;
    };
    // Query and fragment are cut before the last slash is looked for, so "b.deb?file=/../../x#/.."
    // gives "b.deb". Percent escapes stay undecoded, while ":" and "*" are dropped, which leaves
    // nothing of "a/:".
    for (const Case& c : {
             Case { "https://example.org/updates/Orvane-3.3.deb", "Orvane-3.3.deb" },
             Case { "HTTP://example.org/Orvane.deb", "Orvane.deb" },
             Case { "https://example.org/a/b.deb?file=/../../x#/..", "b.deb" },
             Case { "https://example.org/a/b.deb#frag", "b.deb" },
             Case { "https://user:pw@example.org:8080/x/y.tar.gz", "y.tar.gz" },
             Case { "https://example.org/a/%2e%2e", "%2e%2e" },
             Case { "https://example.org/a/in:stall*er.deb", "installer.deb" },
             // Nothing that names a folder, or no file at all.
             Case { "https://example.org/updates/..", "" },
             Case { "https://example.org/updates/.", "" },
             Case { "https://example.org/updates/", "" },
             Case { "https://example.org", "" },
             Case { "https://example.org?x=/y.deb", "" },
             Case { "https://example.org/a/:", "" },
             Case { "Orvane.deb", "" },
             Case { "", "" },
             Case { "file:///etc/passwd", "" },
             Case { "ftp://example.org/Orvane.deb", "" },
             Case { "/updates/Orvane.deb", "" },
         })
        EXPECT_EQ(UpdateFeed::installerFileName(c.address), c.name) << c.address;
}

TEST(UpdateFeedTest, OnlyAnHttpsAddressIsDownloadable)
{
    for (const char* address : { "https://example.org/Orvane.deb", "HTTPS://example.org/Orvane.deb" })
        EXPECT_TRUE(UpdateFeed::isDownloadableAddress(address)) << address;
    // Letter case is ignored in the scheme, but it must start at the first character and have both
    // slashes.
    for (const char* address : { "http://example.org/Orvane.deb", "ftp://example.org/Orvane.deb", "Orvane.deb", "",
                                 " https://example.org/Orvane.deb", "https:/example.org/Orvane.deb" })
        EXPECT_FALSE(UpdateFeed::isDownloadableAddress(address)) << address;
}

} // namespace
} // namespace oc
