/*
 * Checks that formatDecimal always writes a fraction, adding ".0" to whole numbers, and keeps
 * every digit a double needs to read back.
 */
#include "core/files/json_text.h"

#include <gtest/gtest.h>

TEST(JsonTextTest, FormatDecimalAlwaysHasAFraction)
{
    EXPECT_EQ(formatDecimal(1.0), "1.0");
    EXPECT_EQ(formatDecimal(1.25), "1.25");
    EXPECT_EQ(formatDecimal(0.8), "0.8");
    EXPECT_EQ(formatDecimal(2), "2.0");
    EXPECT_EQ(formatDecimal(0.1 + 0.2), "0.30000000000000004");
}
