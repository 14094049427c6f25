/*
 * Runs a table of texts through TryStrToInt, from both ends of the long long range to signs alone,
 * spaces and fractions.
 */
#include <climits>
#include <gtest/gtest.h>
#include "platform/NumberText.h"

namespace {

TEST(NumberTextTest, OnlyASignAndDigitsThatFitAreAWholeNumber) {
    struct Case {
        const char* text;
        bool parses;
        long long value;
    } cases[] = {
        {"0", true, 0}, {"1070", true, 1070}, {"07", true, 7}, {"+5", true, 5}, {"-12", true, -12},
        {"9223372036854775807", true, LLONG_MAX}, {"-9223372036854775808", true, LLONG_MIN},
        {"9223372036854775808", false, 0}, {"", false, 0}, {"-", false, 0}, {" 5", false, 0},
        {"5 ", false, 0}, {"1.5", false, 0}, {"beta", false, 0},
    };
    for (const auto& c : cases) {
        // No row expects -1, so a call that reports success without storing a number is noticed.
        long long value = -1;
        EXPECT_EQ(TryStrToInt(c.text, value), c.parses) << c.text;
        if (c.parses) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

}  // namespace
