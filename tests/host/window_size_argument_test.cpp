/*
 * Checks that a window size is taken only from the first argument, as two numbers split on
 * lowercase x, and that only double-dash arguments are forwarded.
 */
#include "window_size_argument.h"

#include <gtest/gtest.h>

// As the rows show, empty or non-numeric pieces between the x's are skipped, so abcx800x600 gives
// 800 by 600, while an uppercase X does not split.
TEST(WindowSizeArgumentTest, ExactlyTwoNumbersFromTheFirstArgument)
{
    const struct {
        QStringList args;
        std::optional<QSizeF> size;
    } cases[] = {
        {{"--window-size=1280x800"}, QSizeF(1280, 800)},
        {{"--window-size=1280"}, std::nullopt},
        {{"--window-size=1280x800x600"}, std::nullopt},
        {{"--window-size=abcx800x600"}, QSizeF(800, 600)},
        {{"--window-size=1280X800"}, std::nullopt},
        {{"--window-size=x1280xx800x"}, QSizeF(1280, 800)},
        {{"--window-size=300x200.5"}, QSizeF(300, 200.5)},
        {{"--window-size=bad", "--window-size=1280x800"}, std::nullopt},
        {{"--foo"}, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(windowSizeArgument(c.args), c.size) << c.args.join(' ').toStdString();
}

TEST(WindowSizeArgumentTest, OnlyDoubleDashArgumentsAreForwarded)
{
    EXPECT_EQ(forwardedArguments({"--window-size=1280x800", "--foo", "-bar", "plain", "--open-keyboard"}),
              (QStringList{"--window-size=1280x800", "--foo", "--open-keyboard"}));
}
