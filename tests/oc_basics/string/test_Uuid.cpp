/*
 * Checks the hex forms of a Uuid built from known bytes, then the layout and uniqueness of newly
 * made ones.
 */
#include "oc_basics/string/oc_Uuid.h"

#include <gtest/gtest.h>

#include <set>

namespace oc
{

TEST(Uuid, HexFormsOfKnownBytes)
{
    uint8_t bytes[16];
    for (int i = 0; i < 16; ++i)
        bytes[i] = static_cast<uint8_t>(i);
    const Uuid uuid(bytes);
    EXPECT_EQ(uuid.toDashedString(), "00010203-0405-0607-0809-0A0B0C0D0E0F");
    EXPECT_EQ(uuid.toString(), "000102030405060708090A0B0C0D0E0F");
    EXPECT_EQ(uuid.getHexRegion(10, 2), "0A0B");
    // Start and length count bytes, not digits, and the region is cut at the sixteenth byte: 10
    // bytes from 14 on leave two.
    EXPECT_EQ(uuid.getHexRegion(14, 10), "0E0F");
    EXPECT_EQ(uuid.getHexRegion(3, 0), "");
    EXPECT_EQ(uuid.getHexRegion(3, -1), "");
    // A null pointer gives sixteen zero bytes.
    EXPECT_EQ(Uuid(nullptr).toString(), std::string(32, '0'));

    Uuid copy(nullptr);
    EXPECT_NE(copy, uuid);
    copy = bytes;
    EXPECT_EQ(copy, uuid);
    EXPECT_EQ(copy.getRawData()[15], 15);
}

TEST(Uuid, NewIdentifiersAreRandomVersionFour)
{
    UuidGenerator::Init();
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i)
    {
        const Uuid uuid = i % 2 == 0 ? Uuid() : UuidGenerator::newUuid();
        const std::string dashed = uuid.toDashedString();
        // Stops the test here, because the fixed positions below need the full length.
        ASSERT_EQ(dashed.size(), 36u);
        // Position 14 opens the third group and holds the version; position 19 opens the fourth,
        // whose top bits 10 allow only 8, 9, A or B.
        EXPECT_EQ(dashed[14], '4');
        EXPECT_NE(std::string("89AB").find(dashed[19]), std::string::npos) << dashed;
        EXPECT_EQ(uuid.toString().find_first_not_of("0123456789ABCDEF"), std::string::npos);
        seen.insert(uuid.toString());
    }
    EXPECT_EQ(seen.size(), 200u);
    UuidGenerator::Cleanup();
}

} // namespace oc
