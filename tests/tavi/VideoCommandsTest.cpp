/*
 * Runs the commands that add, delete and show video programs against a recording receiver, and
 * compares the printed text, the return value and the stores each apply was asked to send. Most
 * tests log in with a word list that decides which parameters the model has, fill its lists, run
 * one command and then inspect the receiver. The first half works on the PID, destination, PAT and
 * CA lists of the table model, the second on a model with a video-program list and a program
 * guide. Parameterised tables hold the cases that differ only in data; single tests cover the ones
 * that need their own arrangement.
 */
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "VideoCommands.h"
#include "support/CaseNames.h"
#include "tavi/TableModel.h"

namespace {

// Printed once for each PID a command maps, so the number of repeats in an expected text pins the
// number of mapping steps.
const std::string MAPPED = "PID mapped successfully.\n";
// Printed once for each PID entry that loses the destination, whether the entry is then freed or
// keeps another destination.
const std::string REMOVED = "Map entry successfully removed.\n";

// Program 7 (PMT PID 100, with 101) forwarded to 239.1.1.1:5000 and its PMT PID also to
// 239.1.1.2:5000; program 7 is in the CA list.
void programOnTwoDestinations(RecordingReceiver& r) {
    // Destination entry 0 is mask bit 32768 and entry 1 is 16384. PID 100 has both, 32768 + 16384
    // = 49152, while PID 101 goes to entry 0 only.
    routes(r, {{"100", "1", "49152"}, {"101", "1", "32768"}});
    destinations(r, {"239.1.1.1", "239.1.1.2"}, {"5000", "5000"});
    r.setList(PROGRAM_NUMBER, {"7", "0"});
    // PMT PID 100 is also a routed PID, which ties program 7 to the destinations in that PID's
    // mask.
    r.setList(PMT_PID, {"100", "0"});
    r.setList(CA_PROGRAM_NUMBER, {"7", "0"});
}

// Program 7 (PMT PID 100, with 101) forwarded to 239.1.1.1:5000 alone.
void programOnOneDestination(RecordingReceiver& r) {
    programOnTwoDestinations(r);
    routes(r, {{"100", "1", "32768"}, {"101", "1", "32768"}});
}

// Adds nothing to the base; the separate type gives these cases their own suite, so the call
// counts below are checked for them alone.
class VideoSetup : public TableCaseTest {};

TEST_P(VideoSetup, PrintsTheTextsOfEveryStepAndAppliesOnce) {
    // Must come first: it logs in and runs the command whose calls are counted below.
    runCase();
    // One link test and one refresh, whatever the set-up calls.
    EXPECT_EQ(receiver->connectedCalls, 1);
    EXPECT_EQ(events("getStatus").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VideoSetup,
    ::testing::ValuesIn(std::vector<TableCase>{
        TableCase{"AddMapsThePCRPIDOnceAndNoTeletext", nullptr,
                  [] { return addvidwiz_command("239.1.1.1", 5000, 7, false, 100, 101, 102, 101, 0); },
                  "Program entry added to PAT\n" + MAPPED + MAPPED + MAPPED +
                      "Add Video command processed successfully.\n",
                  0,
                  {{"PID[0]=100", "PID[1]=101", "PID[2]=102", "RAW_FORWARD_FLAG[0]=1", "RAW_FORWARD_FLAG[1]=1",
                    "RAW_FORWARD_FLAG[2]=1", "DESTINATION_MASK[0]=32768", "DESTINATION_MASK[1]=32768",
                    "DESTINATION_MASK[2]=32768", "PID_DESTINATION_IP[0]=239.1.1.1", "PID_DESTINATION_PORT[0]=5000",
                    "PROGRAM_NUMBER[0]=7", "PMT_PID[0]=100"}}},
        TableCase{"AddWhoseAudioPIDIsAnMPEPIDDropsEveryStore",
                  [](RecordingReceiver& r) { routes(r, {{"102", "0", "0"}}); },
                  [] { return addvidwiz_command("239.1.1.1", 5000, 7, true, 100, 101, 102, 103, 0); },
                  "Program number added to CAM processing list.\nProgram entry added to PAT\n" + MAPPED + MAPPED +
                      "\nPID 102 is already specified as an MPE PID and cannot be mapped.\n\a"
                      "Error mapping audio PID.\n",
                  -1, {}},
        TableCase{"AddOfAProgramInThePATKeepsItsPMTPID",
                  [](RecordingReceiver& r) {
                      r.setList(PROGRAM_NUMBER, {"7", "0"});
                      // Differs from the 100 passed to the command. The expected apply has no
                      // PROGRAM_NUMBER or PMT_PID store, which shows that 50 is kept.
                      r.setList(PMT_PID, {"50", "0"});
                  },
                  [] { return addvidwiz_command("239.1.1.1", 5000, 7, false, 100, 101, 102, 101, 0); },
                  "\nProgram Association Table already has an entry for program number 7.\n" + MAPPED + MAPPED +
                      MAPPED + "Add Video command processed successfully.\n",
                  0,
                  {{"PID[0]=100", "PID[1]=101", "PID[2]=102", "RAW_FORWARD_FLAG[0]=1", "RAW_FORWARD_FLAG[1]=1",
                    "RAW_FORWARD_FLAG[2]=1", "DESTINATION_MASK[0]=32768", "DESTINATION_MASK[1]=32768",
                    "DESTINATION_MASK[2]=32768", "PID_DESTINATION_IP[0]=239.1.1.1", "PID_DESTINATION_PORT[0]=5000"}}},
        TableCase{"AddWhoseApplyFails", [](RecordingReceiver& r) { r.applyAnswer = false; },
                  [] { return addvidwiz_command("239.1.1.1", 5000, 7, false, 100, 101, 101, 101, 104); },
                  // The audio PID is the video PID: mapped again to the same destination.
                  "Program entry added to PAT\n" + MAPPED + MAPPED + MAPPED + MAPPED +
                      "\nError processing Add Video command.\n",
                  -1,
                  {{"PID[0]=100", "PID[1]=101", "PID[2]=104", "RAW_FORWARD_FLAG[0]=1", "RAW_FORWARD_FLAG[1]=1",
                    "RAW_FORWARD_FLAG[2]=1", "DESTINATION_MASK[0]=32768", "DESTINATION_MASK[1]=32768",
                    "DESTINATION_MASK[2]=32768", "PID_DESTINATION_IP[0]=239.1.1.1", "PID_DESTINATION_PORT[0]=5000",
                    "PROGRAM_NUMBER[0]=7", "PMT_PID[0]=100"}}},
        TableCase{"DeleteOfTheLastDestinationRemovesTheCAAndPATEntries", programOnOneDestination,
                  [] { return delvideoprogram_command("239.1.1.1", 5000, 7); },
                  REMOVED + REMOVED +
                      "Program number removed from CAM processing list.\nProgram entry deleted from PAT\n",
                  0,
                  {{"PID[0]=8191", "PID[1]=8191", "RAW_FORWARD_FLAG[0]=1", "RAW_FORWARD_FLAG[1]=1",
                    "DESTINATION_MASK[0]=0", "DESTINATION_MASK[1]=0", "PID_DESTINATION_IP[0]=0.0.0.0",
                    "PID_DESTINATION_PORT[0]=0", "PROGRAM_NUMBER[0]=0", "PMT_PID[0]=0", "CA_PROGRAM_NUMBER[0]=0"}}},
        TableCase{"DeleteOfOneOfTwoDestinationsKeepsTheCAAndPATEntries", programOnTwoDestinations,
                  [] { return delvideoprogram_command("239.1.1.1", 5000, 7); }, REMOVED + REMOVED, 0,
                  {{"PID[1]=8191", "RAW_FORWARD_FLAG[1]=1", "DESTINATION_MASK[0]=16384", "DESTINATION_MASK[1]=0",
                    "PID_DESTINATION_IP[0]=0.0.0.0", "PID_DESTINATION_PORT[0]=0"}}},
        TableCase{"DeleteNamingAnotherProgramKeepsItsEntries", programOnOneDestination,
                  [] { return delvideoprogram_command("239.1.1.1", 5000, 8); }, REMOVED + REMOVED, 0,
                  {{"PID[0]=8191", "PID[1]=8191", "RAW_FORWARD_FLAG[0]=1", "RAW_FORWARD_FLAG[1]=1",
                    "DESTINATION_MASK[0]=0", "DESTINATION_MASK[1]=0", "PID_DESTINATION_IP[0]=0.0.0.0",
                    "PID_DESTINATION_PORT[0]=0"}}},
        TableCase{"DeleteWhoseApplyFails",
                  [](RecordingReceiver& r) {
                      // One routed PID and no PAT or CA entry, so a single removal text comes
                      // before the error and only the PID and destination lists are sent.
                      routes(r, {{"101", "1", "32768"}});
                      destinations(r, {"239.1.1.1", "0.0.0.0"}, {"5000", "0"});
                      // The refused batch is still recorded in applied, so the case can check both
                      // what was sent and the -1.
                      r.applyAnswer = false;
                  },
                  [] { return delvideoprogram_command("239.1.1.1", 5000, 7); },
                  REMOVED + "\nError processing Delete Video command.\n", -1,
                  {{"PID[0]=8191", "RAW_FORWARD_FLAG[0]=1", "DESTINATION_MASK[0]=0", "PID_DESTINATION_IP[0]=0.0.0.0",
                    "PID_DESTINATION_PORT[0]=0"}}},
        TableCase{"DeleteOfADestinationNotMapped", programOnOneDestination,
                  [] { return delvideoprogram_command("239.1.1.9", 5000, 7); },
                  "\nError deleting video program.  IP destination not currently mapped.\n", -1, {}},
        TableCase{"DeleteToAnAddressThatIsNotOne", nullptr, [] { return delvideoprogram_command("239.1", 5000, 7); },
                  "\nInvalid IP address destination specified for delete video commands.\n", -1, {}},
        TableCase{"DeleteToPortZero", nullptr, [] { return delvideoprogram_command("239.1.1.1", 0, 7); },
                  "\nInvalid port destination specified for delete video command.\n", -1, {}}}), caseNameField);

TEST_F(RecordingReceiverTest, AddVideoAfterARefusedLoginSendsNothing) {
    // The login supplies the receiver whose log is read at the end; the flag is cleared after it,
    // so the command finds no login. The lists stay unfilled because the command has to stop
    // before it needs them.
    logIn(tableModelWords());
    loggedIn = false;
    // Starts at a value other than the expected -1, so a result that was never stored would fail
    // the check.
    int result = 0;
    EXPECT_EQ(printed([] { return addvidwiz_command("239.1.1.1", 5000, 7, true, 100, 101, 102, 103, 0); }, result),
              NOT_LOGGED_IN);
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(receiver->log.empty());
}

TEST_F(RecordingReceiverTest, AddVideoOnAModelWithoutAPATIsNotAvailable) {
    // Only PMT_PID is taken away, and PROGRAM_NUMBER stays: one missing PAT parameter is enough
    // for the command to refuse.
    logIn(without(tableModelWords(), {PMT_PID}));
    int result = 0;
    EXPECT_EQ(printed([] { return addvidwiz_command("239.1.1.1", 5000, 7, false, 100, 101, 102, 103, 0); }, result),
              NOT_AVAILABLE);
    EXPECT_EQ(result, -1);
}

TEST_F(RecordingReceiverTest, ShowVideoGivesAProgramOnTwoDestinationsTwoLines) {
    RecordingReceiver& r = logIn(tableModelWords());
    freeLists(r);
    programOnTwoDestinations(r);
    // The status belongs to the CA entry of program 7, so both of its lines show the same text.
    r.setList(CA_PROGRAM_STATUS, {"Descrambling", ""});
    int result = 1;
    // PID 100 has both mask bits and appears on both lines, PID 101 only on the first. The PID
    // column is 28 characters wide: 12 + 16 on the first line, 6 + 22 on the second. This model
    // lacks the key flags, so the output ends with the last line.
    EXPECT_EQ(printed(showvideo_command, result),
              "\nProgram\t  Destination\t\t\t PIDs\t\t       CA   Status\n\n"
              "     7\t239.1.1.1:5000" + std::string(8, ' ') + "   100   101" + std::string(16, ' ') +
                  "\tY  Descrambling\n"
                  "     7\t239.1.1.2:5000" + std::string(8, ' ') + "   100" + std::string(22, ' ') +
                  "\tY  Descrambling\n");
    EXPECT_EQ(result, 0);
}

TEST_F(RecordingReceiverTest, ShowVideoOrdersByProgramAndPrintsTheKeyFlagsWhereTheModelHasThem) {
    Words words = tableModelWords();
    // The table model has neither key flag; adding both words is what makes the key lines appear.
    words.push_back({RSA_FLAG, W_LOCK_STATUS});
    words.push_back({CS_FLAG, W_LOCK_STATUS});
    RecordingReceiver& r = logIn(words);
    freeLists(r);
    routes(r, {{"200", "1", "32768"}, {"100", "1", "16384"}});
    destinations(r, {"239.1.1.1", "239.1.1.2"}, {"5000", "6000"});
    // Stored in descending order, so printing in list order would put 9 before 8 and fail the
    // comparison below.
    r.setList(PROGRAM_NUMBER, {"9", "8"});
    r.setList(PMT_PID, {"200", "100"});
    r.statusTexts[RSA_FLAG] = "0";
    r.statusTexts[CS_FLAG] = "1";
    int result = 1;
    std::string out = printed(showvideo_command, result);
    EXPECT_LT(out.find("     8\t239.1.1.2:6000"), out.find("     9\t239.1.1.1:5000")) << out;
    // Neither program is in the CA list, hence N and N/A. The key block follows the last line
    // after one blank line, with "0" shown as Missing and "1" as Installed.
    EXPECT_NE(out.find("\tN  N/A  \n\n  RSA Key:\tMissing\n   CS Key: \tInstalled\n\n"), std::string::npos) << out;
}

// The video-program list and the guide, on a model that keeps them.
Words programModelWords(bool destinations) {
    Words words = {
        {SIZE_VPROGRAM_LIST, W_SIZE},
        {SIZE_PROGRAM_GUIDE, W_SIZE},
        {VPROGRAM_NUMBER, W_INDEXED_NUMBER},
        {CA_PROGRAM_SCRAMBLED_FLAG, W_INDEXED_STATUS},
        {PROGRAM_GUIDE_PROGRAM_NUMBER, W_INDEXED_STATUS},
        {PROGRAM_GUIDE_PROGRAM_NAME, W_INDEXED_STATUS},
    };
    if (destinations) {
        words.push_back({VPROGRAM_DESTINATION_IP, W_INDEXED_TEXT});
        words.push_back({VPROGRAM_DESTINATION_PORT, W_INDEXED_NUMBER});
    }
    return words;
}

// Program 7 to 239.1.1.1:5000, data program 8, one free entry; the guide knows 7 and 8.
void programLists(RecordingReceiver& r) {
    // The sizes have to match the lengths of the lists below: three program entries and two guide
    // entries.
    r.setCurrent(SIZE_VPROGRAM_LIST, "3");
    r.setCurrent(SIZE_PROGRAM_GUIDE, "2");
    // Number 0 marks the free entry, so an added program lands at index 2.
    r.setList(VPROGRAM_NUMBER, {"7", "8", "0"});
    r.setList(VPROGRAM_DESTINATION_IP, {"239.1.1.1", "0.0.0.0", "0.0.0.0"});
    r.setList(VPROGRAM_DESTINATION_PORT, {"5000", "0", "0"});
    r.setList(CA_PROGRAM_SCRAMBLED_FLAG, {"Scrambled", "Clear", ""});
    r.setList(PROGRAM_GUIDE_PROGRAM_NUMBER, {"7", "8"});
    // The name carries an escape byte, which the guide has to print as '?' while keeping the "[2J"
    // after it.
    r.setList(PROGRAM_GUIDE_PROGRAM_NAME, {"News", "Data\x1b[2J"});
}

// The last field has a default, so only cases for a model without destinations spell it out, as
// false.
struct ProgramCase {
    const char* name;
    Command command;
    std::string output;
    int result;
    Applies applied;
    bool destinations = true;
};

// GoogleTest finds this through the argument's type and prints the case name in place of the raw
// bytes of the struct.
void PrintTo(const ProgramCase& c, std::ostream* os) {
    *os << c.name;
}

class VideoProgram : public RecordingReceiverTest, public ::testing::WithParamInterface<ProgramCase> {};

// Every case gets a fresh login and the same lists, so the expected indexes always refer to that
// starting state. The final check matters for refused commands too: they must leave no store
// waiting for a later apply.
TEST_P(VideoProgram, PrintsItsTextsAndAppliesWhatItStored) {
    const ProgramCase& c = GetParam();
    RecordingReceiver& r = logIn(programModelWords(c.destinations));
    programLists(r);
    int result = 1;
    EXPECT_EQ(printed(c.command, result), c.output);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(r.applied, c.applied);
    EXPECT_FALSE(r.listsDirty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VideoProgram,
    ::testing::ValuesIn(std::vector<ProgramCase>{
        ProgramCase{"AddToAFreeEntryWarnsOfAProgramTheGuideLacks",
                    [] { return addVProgram_command(9, "239.1.1.002", 5001); },
                    "\nWARNING: Program number 9 is not in program guide.\nProgram added successfully.\n", 0,
                    {{"VPROGRAM_NUMBER[2]=9", "VPROGRAM_DESTINATION_IP[2]=239.1.1.2",
                      "VPROGRAM_DESTINATION_PORT[2]=5001"}}},
        ProgramCase{"AddToTheDestinationItAlreadyHas", [] { return addVProgram_command(7, "239.1.1.1", 5000); },
                    "\nProgram is already being forwarded to the given destination.\n", 0, {}},
        ProgramCase{"AddToADestinationAnotherProgramHas", [] { return addVProgram_command(8, "239.1.1.1", 5000); },
                    "\nDestination is already being used for program 7.\n", -1, {}},
        ProgramCase{"AddADataProgramAlreadyForwarded", [] { return addVProgram_command(7, "0.0.0.0", 0); },
                    "\nData program 7 already being processed.\n", -1, {}},
        ProgramCase{"AddWithAPortOutOfRange", [] { return addVProgram_command(7, "239.1.1.1", 65536); },
                    "\nInvalid port destination specified.\n", -1, {}},
        ProgramCase{"AddToAnAddressThatIsNotOne", [] { return addVProgram_command(7, "239.1.1", 1); },
                    "\nInvalid IP address destination specified.\n", -1, {}},
        ProgramCase{"AddWithADestinationOnAModelWithoutDestinations",
                    [] { return addVProgram_command(9, "239.1.1.2", 5001); },
                    "\nWARNING: Program number 9 is not in program guide.\n"
                    "\nCommand not available for this receiver model.\n",
                    -1, {}, false},
        ProgramCase{"AddADataProgramOnAModelWithoutDestinations", [] { return addVProgram_command(9, "0.0.0.0", 0); },
                    "\nWARNING: Program number 9 is not in program guide.\nProgram added successfully.\n", 0,
                    {{"VPROGRAM_NUMBER[2]=9"}}, false},
        ProgramCase{"DeleteADestinationNotInTheListSaysNothing",
                    [] { return delVProgram_command(7, "239.1.1.9", 5000); }, "", -1, {}},
        ProgramCase{"DeleteAProgramNotAtThatDestination", [] { return delVProgram_command(9, "239.1.1.1", 5000); },
                    "\nProgram 9 not being forwarded to 239.1.1.1:5000.\n", -1, {}},
        ProgramCase{"DeleteFromADestination", [] { return delVProgram_command(7, "239.1.1.1", 5000); },
                    "\nProgram 7 removed from given destination.\n", 0,
                    {{"VPROGRAM_NUMBER[0]=0", "VPROGRAM_DESTINATION_IP[0]=0.0.0.0", "VPROGRAM_DESTINATION_PORT[0]=0"}}},
        ProgramCase{"DeleteADataProgramTakesItsFirstEntryDestinationAndAll",
                    [] { return delVProgram_command(7, "0.0.0.0", 0); }, "\nData program 7 removed.\n", 0,
                    {{"VPROGRAM_NUMBER[0]=0", "VPROGRAM_DESTINATION_IP[0]=0.0.0.0", "VPROGRAM_DESTINATION_PORT[0]=0"}}},
        ProgramCase{"ShowProgramsNamesDataPrograms", showPrograms_command,
                    "\n\tDestination\t\tProgram\t\tCA Status\n\n"
                    "\t239.1.1.1:5000        \t    7\t\tScrambled\n"
                    "\tData                  \t    8\t\tClear\n\n",
                    0, {}},
        ProgramCase{"ShowGuideKeepsControlBytesOffTheTerminal", showGuide_command,
                    "\n\t\tProgram Guide Contents\n\n"
                    "7\tNews" + std::string(36, ' ') + "\t\n"
                    "8\tData?[2J" + std::string(32, ' ') + "\t\n\n",
                    0, {}}}), caseNameField);

TEST_F(RecordingReceiverTest, AFullVideoProgramListTakesNothing) {
    RecordingReceiver& r = logIn(programModelWords(true));
    programLists(r);
    // Program 10 takes the entry that was free, leaving no 0 in the list.
    r.setList(VPROGRAM_NUMBER, {"7", "8", "10"});
    int result = 0;
    // The guide is looked up before a free entry is sought, so the warning still comes ahead of
    // the refusal.
    EXPECT_EQ(printed([] { return addVProgram_command(9, "0.0.0.0", 0); }, result),
              "\nWARNING: Program number 9 is not in program guide.\n"
              "\nVideo Program destination list is full.  9 not added.\n");
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(r.applied.empty());
}

}  // namespace

namespace {

TEST_F(RecordingReceiverTest, AFailedVideoProgramApplyIsReportedAndLeavesNothingPending) {
    RecordingReceiver& r = logIn(programModelWords(true));
    programLists(r);
    // Stays in force for both commands below, which run on the same receiver.
    r.applyAnswer = false;
    int result = 0;
    EXPECT_EQ(printed([] { return addVProgram_command(7, "239.1.1.2", 5001); }, result),
              "\nError adding program.\n");
    EXPECT_EQ(result, -1);
    // Program 8 is the data program in entry 1, so this delete also finds its entry and fails only
    // at the apply.
    EXPECT_EQ(printed([] { return delVProgram_command(8, "0.0.0.0", 0); }, result), "\nError removing program 8.\n");
    EXPECT_EQ(result, -1);
    // Refused applies are counted: one for the add and one for the delete, with no retry.
    EXPECT_EQ(r.applied.size(), 2u);
    EXPECT_FALSE(r.listsDirty());
}

}  // namespace
