/*
 * Runs both scheduling programs through run() and compares their output byte for byte with one
 * fixed schedule. The text expected of repartition1 is derived from that of repartition2, so a
 * change to the schedule is made once.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/latin1.h"
#include "testing/driver.h"

namespace {

// 24 hours over 3 machines give 8, above the longest task (5); task 4 finds 4 hours left on
// machine 2, so its fifth opens machine 3.
const std::string repartition2Output = R"( Il y avait 3 machines et 6 taches à répartir.
 Voici la durée des taches : 
   Tache    Durée (en heures)
       1       5
       2       3
       3       4
       4       5
       5       2
       6       5

 La durée minimale calculée est 8 heures.

  -- machine 1
             tache 1 durée 5
             tache 2 durée 3
  -- machine 2
             tache 3 durée 4
             tache 4 durée 4
  -- machine 3
             tache 4 durée 1
             tache 5 durée 2
             tache 6 durée 5
)"_latin1;

// repartition1 prints the same lines, with " : " after each machine number.
std::string repartition1Output() {
    std::string text = repartition2Output;
    for (const char* machine : {"machine 1\n", "machine 2\n", "machine 3\n"}) {
        // The digit and line end in the searched text keep "machines" in the first line from
        // matching; all 10 bytes are replaced, line end included.
        const auto at = text.find(machine);
        text.replace(at, 10, std::string(machine, 9) + " : \n");
    }
    return text;
}

TEST(repartition2, PrintsTheSchedule) {
    const auto outcome = run({.program = "repartition2"});
    EXPECT_BYTES(repartition2Output, outcome.output);
    EXPECT_EQ("", outcome.error);
    EXPECT_EQ(0, outcome.status);
}

TEST(repartition1, PrintsTheScheduleOneWriteRequestPerLine) {
    // A packet socket keeps each write separate, where a pipe could merge several into one read.
    const auto outcome = run({.program = "repartition1", .connection = Connection::packetOutput});
    EXPECT_BYTES(repartition1Output(), outcome.output);
    EXPECT_EQ("", outcome.error);
    EXPECT_EQ(0, outcome.status);
    ASSERT_EQ(22u, outcome.writes.size());
    for (const auto& request : outcome.writes) {
        SCOPED_TRACE(visible(request));
        // The first line end must be the last byte, so a request holding two lines or an
        // unfinished one fails.
        EXPECT_EQ(request.find('\n'), request.size() - 1);
    }
}

TEST(repartition, IgnoreInputAndArguments) {
    for (const char* program : {"repartition1", "repartition2"}) {
        SCOPED_TRACE(program);
        const auto outcome = run({.program = program, .arguments = {"9", "x"}, .input = "5\n"});
        EXPECT_EQ(program == std::string("repartition1") ? repartition1Output() : repartition2Output, outcome.output);
    }
}

TEST(repartition1, RunsToItsEndWithOutputClosed) {
    const auto outcome = run({.program = "repartition1", .connection = Connection::closedOutput});
    EXPECT_EQ(0, outcome.status);
    EXPECT_EQ("", outcome.error);
}

}  // namespace
