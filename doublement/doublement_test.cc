/*
 * Runs doublement1 as a program and compares its whole output, error text and exit status with
 * fixed expectations.
 */
#include <gtest/gtest.h>

#include <string>

#include "testing/driver.h"

namespace {

// Exponents are right-aligned in 2 columns and powers in 10; with the line feed that makes 13
// bytes a line, 130 in all.
const std::string powersOfTwo =
    " 1         2\n"
    " 2         4\n"
    " 3         8\n"
    " 4        16\n"
    " 5        32\n"
    " 6        64\n"
    " 7       128\n"
    " 8       256\n"
    " 9       512\n"
    "10      1024\n";

TEST(doublement1, PrintsTwoToTheOneUpToTwoToTheTenOneWriteRequestPerLine) {
    const auto outcome = run({.program = "doublement1", .connection = Connection::packetOutput});
    EXPECT_BYTES(powersOfTwo, outcome.output);
    EXPECT_EQ(130u, outcome.output.size());
    EXPECT_EQ("", outcome.error);
    EXPECT_EQ(0, outcome.status);
    ASSERT_EQ(10u, outcome.writes.size());
    for (const auto& request : outcome.writes) {
        SCOPED_TRACE(visible(request));
        EXPECT_EQ(13u, request.size());
        // The first line feed must be the last byte, so a request can hold neither two lines nor
        // part of one.
        EXPECT_EQ(request.find('\n'), request.size() - 1);
    }
}

TEST(doublement1, IgnoresInputAndArguments) {
    const auto outcome = run({.program = "doublement1", .arguments = {"5", "x"}, .input = "12\nabc\n"});
    EXPECT_BYTES(powersOfTwo, outcome.output);
    EXPECT_EQ("", outcome.error);
    EXPECT_EQ(0, outcome.status);
}

}  // namespace
