/*
 * Checks the sign that compareVersions() returns for pairs of version texts. Each unequal pair
 * runs as a test of its own and is compared in both orders, so an order that holds one way only is
 * caught. Pairs that must compare as zero have a separate test.
 */
#include "oc_engine/core/oc_VersionComparison.h"

#include <gtest/gtest.h>

namespace oc
{
namespace
{

struct VersionCase
{
    const char* newer;
    const char* older;
};

class VersionOrderTest : public ::testing::TestWithParam<VersionCase>
{
};

TEST_P(VersionOrderTest, NewerComparesGreaterBothWays)
{
    EXPECT_GT(compareVersions(GetParam().newer, GetParam().older), 0);
    EXPECT_LT(compareVersions(GetParam().older, GetParam().newer), 0);
}

// Digit runs count as numbers, so "3.10" beats "3.2.0" because 10 is above 2. A further number
// raises a version ("2.1.3" over "2.1"), a letter suffix lowers it ("2.1b" under "2.1").
INSTANTIATE_TEST_SUITE_P(Versions, VersionOrderTest,
                         ::testing::Values(VersionCase { "3.2.1", "3.2.0" }, VersionCase { "3.10", "3.2.0" },
                                           VersionCase { "3.2.0", "3.2.0b" }, VersionCase { "2.1.3", "2.1" },
                                           VersionCase { "2.1", "2.1b" }, VersionCase { "2.1.", "2.1" },
                                           // Digit runs longer than any integer compare by value.
                                           VersionCase { "3.99999999999999999999", "3.2" },
                                           VersionCase { "3.100000000000000000000", "3.99999999999999999999" },
                                           VersionCase { "3.000000000000000000010", "3.9" },
                                           // Digits rank above ".", "." above other text.
                                           VersionCase { "3.1", "3.a" }, VersionCase { "3.1", "3a" },
                                           VersionCase { "3.", "3a" }, VersionCase { "3.2rc", "3.2beta" },
                                           VersionCase { "3.2beta", "3.2b" }, VersionCase { "1", "" }));

TEST(VersionComparisonTest, EqualVersions)
{
    // Leading zeros do not count: 02 equals 2. std::pair turns the literals into const char*,
    // which gives entries of different lengths the one type that the list needs.
    for (auto [a, b] : { std::pair { "3.2.0", "3.2.0" }, std::pair { "3.02", "3.2" }, std::pair { "0", "000" },
                         std::pair { "", "" }, std::pair { "3.2b", "3.2b" } })
        EXPECT_EQ(compareVersions(a, b), 0) << a << " vs " << b;
}

} // namespace
} // namespace oc
