#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "oracle.h"
#include "process.h"

namespace {

// Lines 1 to 5: the RC4 demonstration. The encrypted line is computed here from
// published RC4 (OpenSSL) and the NUL-avoidance rule, not taken from the demo.
std::string ExpectedRc4Lines() {
    const std::string sample = "This is a test for RC4 cypher";
    return "Demo for RC4 \n\n"
           "Plain text: " + sample + " \n"
           "Encoded string: " + oracle::Rc4WithNulAvoidance(sample, "Jib") + " \n"
           "Decoded string: " + sample + " \n";
}

struct DemoCase {
    const char* name;
    std::vector<std::string> arguments;
    std::string standardInput;
};

TEST(DemoTest, PrintsTheTranscriptWhateverItsArgumentsAndInput) {
    const std::string expected = ExpectedRc4Lines();
    const DemoCase cases[] = {
        {"no arguments, input at end of file", {}, ""},
        {"arguments, input at end of file", {"--help", "", "%s%n%s", std::string(4096, 'a')}, ""},
        {"a character waiting", {}, "x\nmore"},
        {"arguments and a character waiting", {"-", "Jib"}, "y"},
    };
    for (const DemoCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ProcessRun run = RunProcess(DEMO_PATH, c.arguments, c.standardInput);
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_EQ(run.standardOutput, expected);
        EXPECT_EQ(run.standardError, "");
        // The closing wait reads standard input; at end of file there is nothing to move.
        EXPECT_EQ(run.stdinBytesConsumed > 0, !c.standardInput.empty());
    }
}

}  // namespace
