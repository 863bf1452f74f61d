/*
 * Runs the built tavi once per command line against a simulated receiver and compares the whole of
 * its standard output and its exit status, and in two of the tests the state the receiver keeps.
 * The fixture starts a fresh simulator for each test, and run() puts its address and password
 * ahead of the switches. What a run changes stays in the simulator, as each tavi process ends with
 * its run, so later runs in the same test build on earlier ones and their order matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "E2ESupport.h"
#include "SimulatedK62M26Receiver.h"
#include "k62m26/SdtSectionBytes.h"
#include "support/TaviRun.h"

namespace {

const char* const PASSWORD = "secret";
// Every one-shot run prints an empty line of its own between -reboot and -xmlstatus, so before
// the video-program switches.
const std::string AFTER_REBOOT = "\n";
const std::string NOT_IN_GUIDE_7 = "\nWARNING: Program number 7 is not in program guide.\n";

class VideoProgramsOneShotNet : public ::testing::Test {
protected:
    // A fatal assertion in here makes gtest skip the test body, so no run is tried against a
    // simulator that did not start.
    void SetUp() override {
        K62M26SimConfig config;
        config.password = PASSWORD;
        sim.reset(new SimulatedK62M26Receiver(config));
        ASSERT_TRUE(sim->start()) << sim->error();
        ASSERT_TRUE(factoryBuilds(*sim));
    }

    // The switches keep their order. The default options apply: empty standard input and a limit
    // of 60 seconds.
    TaviResult run(std::vector<std::string> switches) {
        std::vector<std::string> arguments = {"-ip", sim->address(), "-pw", PASSWORD};
        arguments.insert(arguments.end(), switches.begin(), switches.end());
        return runTavi(arguments);
    }

    std::unique_ptr<SimulatedK62M26Receiver> sim;
};

TEST_F(VideoProgramsOneShotNet, ProgramsAreAddedToADestinationOrAsDataShownAndRemoved) {
    TaviResult added = run({"-addvprog", "7", "239.1.1.001", "5000", "-adddprog", "8", "-shvprog"});
    ASSERT_TRUE(loggedIn(added));
    // Stops in the middle of program 7's row: its CA status, "Clear", is joined on in the
    // comparison.
    const std::string shownHead =
        "\n\tDestination\t\tProgram\t\tCA Status\n\n"
        "\t239.1.1.1:5000        \t    7\t\t";
    EXPECT_EQ(added.out, AFTER_REBOOT + NOT_IN_GUIDE_7 +
                             "Program added successfully.\n"
                             "\nWARNING: Program number 8 is not in program guide.\nProgram added successfully.\n" +
                             shownHead + "Clear\n\tData                  \t    8\t\tClear\n\n");
    EXPECT_EQ(added.status, 0);
    K62M26SimState kept = sim->snapshot();
    EXPECT_EQ(kept.programs[0].number, 7);
    EXPECT_EQ(kept.programs[0].ip, (SimAddress{239, 1, 1, 1}));
    EXPECT_EQ(kept.programs[0].port, 5000);
    EXPECT_EQ(kept.programs[1].number, 8);
    // A data program has no destination; it is kept with port 0 and listed as "Data".
    EXPECT_EQ(kept.programs[1].port, 0);
    EXPECT_EQ(kept.listWrites, 2);

    TaviResult refused = run({"-addvprog", "9", "239.1.1.1", "5000", "-adddprog", "7"});
    EXPECT_EQ(refused.out, AFTER_REBOOT +
                               "\nWARNING: Program number 9 is not in program guide.\n"
                               "\nDestination is already being used for program 7.\n" +
                               NOT_IN_GUIDE_7 + "\nData program 7 already being processed.\n");
    EXPECT_EQ(refused.status, 1);

    TaviResult removed = run({"-delvprog", "7", "239.1.1.1", "5000", "-deldprog", "8"});
    EXPECT_EQ(removed.out, AFTER_REBOOT + "\nProgram 7 removed from given destination.\n\nData program 8 removed.\n");
    EXPECT_EQ(removed.status, 0);
    kept = sim->snapshot();
    EXPECT_EQ(kept.programs[0].number, 0);
    EXPECT_EQ(kept.programs[1].number, 0);
    // Two writes for the additions and two for the removals, so the refused run in between wrote
    // nothing.
    EXPECT_EQ(kept.listWrites, 4);
}

// The guide's names come from the broadcast: a control byte in them never reaches the terminal.
TEST_F(VideoProgramsOneShotNet, TheGuideIsReadFromTheStreamAndShownSafely) {
    SdtSectionBytes section;
    section.service(1003, false, "BBC", "One");
    section.service(40000, true, "Sky\x1b[2J", "Movies");
    sim->update([&](K62M26SimState& s) { s.sdtSections = {section.reply(0, 0)}; });
    TaviResult result = run({"-shguide"});
    // Names are padded to 40 columns: "BBC - One" is 9 characters plus 31 spaces, "Sky?[2J -
    // Movies (CA)" is 21 plus 19. Only the escape byte becomes "?"; the "[2J" after it is harmless
    // text and stays.
    EXPECT_EQ(result.out, AFTER_REBOOT + "\n\t\tProgram Guide Contents\n\n" + "1003\tBBC - One" +
                              std::string(31, ' ') + "\t\n" + "40000\tSky?[2J - Movies (CA)" + std::string(19, ' ') +
                              "\t\n\n");
    EXPECT_EQ(result.status, 0);
}

// The video set-up needs the PAT, which this model does not keep: it stops at that step.
TEST_F(VideoProgramsOneShotNet, AddVideoStopsAtItsPATStep) {
    // The errors stand before the runner's empty line, unlike the video-program messages above,
    // because this switch is carried out earlier in the run.
    TaviResult result = run({"-addvid", "239.1.1.1", "5000", "7", "C", "100", "101", "102", "101"});
    EXPECT_EQ(result.out,
              "\nCommand not available for this receiver model.\nError creating PAT entry.\n" + AFTER_REBOOT);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(sim->snapshot().listWrites, 0);
}

}  // namespace
