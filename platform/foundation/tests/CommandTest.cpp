#include "platform/foundation/testing/Command.h"

#include <gtest/gtest.h>

namespace {

using ns::testing::runCommand;

TEST(CommandTest, GivesTheExitStatusAndEveryByteOfTheOutput)
{
    const auto result = runCommand("printf 'a\\000b\\n'; exit 3");
    EXPECT_EQ(result.status, 3);
    EXPECT_EQ(result.output, std::string("a\0b\n", 4));

    // A command ended by a signal has no exit status.
    EXPECT_EQ(runCommand("kill -9 $$").status, -1);

    int status = -1;
    // Quoted text reaches the command as it is.
    EXPECT_EQ(ns::testing::run("echo " + ns::testing::shellQuoted("it's $HOME") + "; exit 0", &status), "it's $HOME\n");
    EXPECT_EQ(status, 0);
}

} // namespace
