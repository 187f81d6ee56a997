/*
 * Checks how stream addresses are judged private and how they are shortened for display, using
 * tables of literal inputs and expected results. The first test covers the classification of
 * hosts, the second the removal of user info. Both call static functions on plain text, so they
 * need no fixture and no order.
 */
#include "oc_juceui/dialogs/oc_StreamAddressPrivacy.h"

#include <gtest/gtest.h>

namespace oc
{
namespace
{

struct PrivacyCase
{
    const char* address;
    bool isPrivate;
};

TEST(StreamAddressPrivacyTest, OwnMachineAndNetworkAddressesArePrivate)
{
    // Several rows sit on either side of a range's edge: 172.16 and 172.31 are private, 172.15 and
    // 172.32 are not; febf is the last link-local prefix, fec0 is past it. 2130706433 is 127 *
    // 16777216 + 1, so it equals 127.0.0.1. Case, a port, user info and a trailing dot must not
    // change the verdict, and an empty host counts as private.
    const PrivacyCase cases[] = {
        { "http://127.0.0.1:8000/radio", true },
        { "http://127.255.3.4/s", true },
        { "http://127.1/s", true },            // short form of 127.0.0.1
        { "http://2130706433/s", true },       // numeric form of 127.0.0.1
        { "http://0x7f.0.0.1/s", true },
        { "http://10.1.2.3/s", true },
        { "http://172.16.0.1/s", true },
        { "http://172.31.255.255/s", true },
        { "http://172.15.0.1/s", false },
        { "http://172.32.0.1/s", false },
        { "http://192.168.1.20:8000/live.mp3", true },
        { "http://192.169.1.20/s", false },
        { "http://169.254.10.1/s", true },
        { "http://0.0.0.0:8000/s", true },
        { "http://[::1]:8000/s", true },
        { "http://[::]/s", true },
        { "http://[fe80::1%25eth0]/s", true },
        { "http://[febf::1]/s", true },
        { "http://[fec0::1]/s", false },
        { "http://[fc00::1]/s", true },
        { "http://[fdab::1]/s", true },
        { "http://[::ffff:192.168.0.1]/s", true },
        { "http://[::ffff:8.8.8.8]/s", false },
        { "http://[2001:db8::1]/s", false },
        { "http://localhost:8000/s", true },
        { "http://LOCALHOST./s", true },
        { "http://radio.local/s", true },
        { "http://Radio.Local:8000/s", true },
        { "http://nas/stream", true },        // a name without a dot
        { "nas:8000/stream", true },
        { "http://user:pw@192.168.0.2/s", true },
        { "http://user:pw@radio.example.org/s", false },
        { "https://radio.example.org/128.pls", false },
        { "radio.example.org/s", false },
        { "http://93.184.216.34/s", false },
        { "http://local.example.org/s", false },
        { "http://example.org.local./s", true },
        { "http://@/s", true },
    };
    for (const PrivacyCase& c : cases)
        EXPECT_EQ(StreamAddressPrivacy::isPrivate(c.address), c.isPrivate) << c.address;
}

TEST(StreamAddressPrivacyTest, TheUserInfoIsDroppedAndNothingElse)
{
    const std::pair<const char*, const char*> cases[] = {
        { "http://user:pw@radio.example.org/s", "http://radio.example.org/s" },
        { "http://user@radio.example.org:8000/s?x=1", "http://radio.example.org:8000/s?x=1" },
        { "http://a:b@c@radio.example.org/s", "http://radio.example.org/s" },
        { "user:pw@radio.example.org/s", "radio.example.org/s" },
        // An "@" in the path or query belongs to them.
        { "http://radio.example.org/s?mail=a@b.org", "http://radio.example.org/s?mail=a@b.org" },
        { "http://radio.example.org/@live", "http://radio.example.org/@live" },
        { "", "" },
    };
    // Wrapped in a juce::String so the texts are compared, not pointers.
    for (const auto& [address, shown] : cases)
        EXPECT_EQ(StreamAddressPrivacy::withoutUserInfo(address), juce::String(shown)) << address;
}

} // namespace
} // namespace oc
