/*
 * Calls the table commands directly against a recording receiver and checks the text, the result
 * and the stores of each apply. A row names the case, may arrange the receiver's lists, makes the
 * call and gives the three expectations. Four tables feed one parameterized test; a second one
 * puts commands through the failures they share before any store. The plain tests at the end cover
 * models with fewer lists and stores left pending. Many rows depend on the small list sizes: four
 * PIDs, two destinations, two CAM programs and two PAT entries.
 */
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "TableCommands.h"
#include "support/CaseNames.h"
#include "tavi/TableModel.h"

namespace {

class TableCommand : public TableCaseTest {};

// The inherited runCase takes what it needs from the row, so a new case needs only a new row. A
// nullptr arrangement leaves the lists as the fixture provides them.
TEST_P(TableCommand, PrintsItsTextsAndAppliesWhatItStored) {
    runCase();
}

// A route is a PID, its raw flag and its destination mask. Flag 0 with mask 0 is an MPE PID, here
// 5 in entry 0; flag 1 is a PID forwarded raw, here 6 in entry 1. The entries not named are free
// and hold PID 8191.
const Arrange MPE_5_RAW_6 = [](RecordingReceiver& r) { routes(r, {{"5", "0", "0"}, {"6", "1", "32768"}}); };
const Arrange THREE_PIDS_USED = [](RecordingReceiver& r) {
    // Leaves only entry 3 free, so one more PID fills the list.
    routes(r, {{"1", "0", "0"}, {"2", "0", "0"}, {"3", "0", "0"}});
};
// PID 100 forwarded raw to 239.1.1.1:1234.
const Arrange PID_100_MAPPED = [](RecordingReceiver& r) {
    // Destination 0 has the top bit of a 16-bit mask, 0x8000 or 32768, and destination 1 the next
    // one, 0x4000 or 16384.
    routes(r, {{"100", "1", "32768"}});
    destinations(r, {"239.1.1.1", "0.0.0.0"}, {"1234", "0"});
};
// 0 marks a free entry, so there is a gap in entry 0 before program 7 in entry 1. Adding has to
// fill the gap, and deleting has to clear entry 1 in place.
const Arrange CA_7 = [](RecordingReceiver& r) { r.setList(CA_PROGRAM_NUMBER, {"0", "7"}); };
const Arrange PAT_7 = [](RecordingReceiver& r) {
    // The two lists are read side by side, so they are set together: program 7 has PMT PID 100,
    // and entry 1 is free.
    r.setList(PROGRAM_NUMBER, {"7", "0"});
    r.setList(PMT_PID, {"100", "0"});
};
// A store to a list named here is refused, and the command has to report an error without
// applying.
const Arrange REFUSE_DESTINATIONS = [](RecordingReceiver& r) { r.refusedLists = {PID_DESTINATION_IP}; };
// The receiver records an apply even when it answers false, so rows with this setting list the
// stores and still expect -1.
const Arrange APPLY_FAILS = [](RecordingReceiver& r) { r.applyAnswer = false; };

// 9000 is above the highest usable PID, 8190, and stands between two good ones to show whether the
// loop goes on after it.
const int PIDS_100_9000_200[] = {100, 9000, 200};
// 8191 is what a free entry holds, so it is reported as already in the list, not as out of range.
const int PIDS_8191_5[] = {8191, 5};
// Against MPE_5_RAW_6 these are an MPE PID, a raw PID and one that is not in the list.
const int PIDS_5_6_7[] = {5, 6, 7};
const int PIDS_5[] = {5};

// Adding applies once per stored PID, deleting once per call. The bad 9000 uses up no entry, so
// 200 lands in entry 1. With one entry left, 100 takes it and 9000 meets the full list before its
// range is checked; the loop ends there, so 200 gets no message. In these rows adding answers 0 if
// at least one PID went in and -1 if none did. A freed entry becomes PID 8191 with raw flag 1 and
// mask 0.
INSTANTIATE_TEST_SUITE_P(
    PIDList, TableCommand,
    ::testing::ValuesIn(std::vector<TableCase>{
        TableCase{"AddAppliesEachPIDAlone", nullptr, [] { return addpidmpe_command(PIDS_100_9000_200, 3); },
                  "PID list saved successfully.\n"
                  "\nPID 9000 is an invalid identifier.  It must be between 0 and 8190.\n"
                  "PID list saved successfully.\n",
                  0,
                  {{"PID[0]=100", "RAW_FORWARD_FLAG[0]=0", "DESTINATION_MASK[0]=0"},
                   {"PID[1]=200", "RAW_FORWARD_FLAG[1]=0", "DESTINATION_MASK[1]=0"}}},
        TableCase{"AddStopsAtAFullList", THREE_PIDS_USED, [] { return addpidmpe_command(PIDS_100_9000_200, 3); },
                  "PID list saved successfully.\n\nPID list is full.  9000 not added.\n", 0,
                  {{"PID[3]=100", "RAW_FORWARD_FLAG[3]=0", "DESTINATION_MASK[3]=0"}}},
        TableCase{"AddOfAKnownPIDOr8191WithAFreeEntry", MPE_5_RAW_6, [] { return addpidmpe_command(PIDS_8191_5, 2); },
                  "\nPID 8191 already in list.\n\nPID 5 already in list.\n", -1, {}},
        TableCase{"AddWhoseStoreIsRefused", [](RecordingReceiver& r) { r.refusedLists = {RAW_FORWARD_FLAG}; },
                  [] { return addpidmpe_command(PIDS_5, 1); }, "\nError saving PID list.\n", -1, {}},
        TableCase{"AddWhoseApplyFails", APPLY_FAILS, [] { return addpidmpe_command(PIDS_5, 1); },
                  "\nError saving PID list.\n", -1,
                  {{"PID[0]=5", "RAW_FORWARD_FLAG[0]=0", "DESTINATION_MASK[0]=0"}}},
        TableCase{"DeleteFreesMPEPIDsOnlyAndAppliesOnce", MPE_5_RAW_6, [] { return delpidmpe_command(PIDS_5_6_7, 3); },
                  "\nRemoved pid 5\n\nPID 6 not deleted as it is not an MPE PID.\n\nCould not remove pid 7\n", 0,
                  {{"PID[0]=8191", "RAW_FORWARD_FLAG[0]=1", "DESTINATION_MASK[0]=0"}}},
        TableCase{"DeleteOfARawPIDStillApplies", MPE_5_RAW_6,
                  [] {
                      const int raw[] = {6};
                      // Nothing is freed, yet the command applies and answers 0. The expected {{}}
                      // is one apply without stores, whereas {} would be no apply at all.
                      return delpidmpe_command(raw, 1);
                  },
                  "\nPID 6 not deleted as it is not an MPE PID.\n", 0, {{}}},
        TableCase{"DeleteWhoseApplyFails",
                  [](RecordingReceiver& r) {
                      MPE_5_RAW_6(r);
                      // Fails only the apply: the entry has been freed and its message printed by
                      // then, so both texts appear.
                      r.applyAnswer = false;
                  },
                  [] { return delpidmpe_command(PIDS_5, 1); }, "\nRemoved pid 5\n\nError saving PID list.\n", -1,
                  {{"PID[0]=8191", "RAW_FORWARD_FLAG[0]=1", "DESTINATION_MASK[0]=0"}}}}), caseNameField);

INSTANTIATE_TEST_SUITE_P(
    Map, TableCommand,
    ::testing::ValuesIn(std::vector<TableCase>{
        TableCase{"ANewPIDToANewDestination", nullptr,
                  [] { return mappid_command(100, "239.001.1.1", 1234, true); }, "PID mapped successfully.\n", 0,
                  {{"PID[0]=100", "RAW_FORWARD_FLAG[0]=1", "DESTINATION_MASK[0]=32768",
                    "PID_DESTINATION_IP[0]=239.1.1.1", "PID_DESTINATION_PORT[0]=1234"}}},
        TableCase{"AMappedPIDToASecondDestinationGainsItsBit", PID_100_MAPPED,
                  [] { return mappid_command(100, "239.1.1.2", 40000, true); }, "PID mapped successfully.\n", 0,
                  {{"DESTINATION_MASK[0]=49152", "PID_DESTINATION_IP[1]=239.1.1.2", "PID_DESTINATION_PORT[1]=40000"}}},
        TableCase{"AnMPEPID", MPE_5_RAW_6, [] { return mappid_command(5, "239.1.1.1", 1234, true); },
                  "\nPID 5 is already specified as an MPE PID and cannot be mapped.\n\a", -1, {}},
        TableCase{"AFullDestinationTable",
                  [](RecordingReceiver& r) { destinations(r, {"239.1.1.1", "239.1.1.2"}, {"1", "65535"}); },
                  [] { return mappid_command(100, "239.1.1.3", 1234, true); },
                  "\nDestination IP map table is full (max 2 entries).\nCan't create map to new destination.\n", -1,
                  {}},
        TableCase{"AFullPIDList",
                  [](RecordingReceiver& r) {
                      // Four used entries fill the list while the destinations are still free, so
                      // the PID list alone causes the refusal.
                      routes(r, {{"1", "0", "0"}, {"2", "0", "0"}, {"3", "0", "0"}, {"4", "0", "0"}});
                  },
                  [] { return mappid_command(100, "239.1.1.1", 1234, true); },
                  "\nCannot map another PID.  Maximum number PIDs already in use.\n", -1, {}},
        TableCase{"APIDOutOfRange", nullptr, [] { return mappid_command(8191, "239.1.1.1", 1234, true); },
                  "\nInvalid PID value specified for map pid command.\n", -1, {}},
        TableCase{"AnAddressThatIsNotOne", nullptr, [] { return mappid_command(100, "239.1.1", 1234, true); },
                  "\nInvalid IP address destination specified for map pid command.\n", -1, {}},
        TableCase{"PortZero", nullptr, [] { return mappid_command(100, "239.1.1.1", 0, true); },
                  "\nInvalid port destination specified for map pid command.\n", -1, {}},
        TableCase{"ARefusedStore", REFUSE_DESTINATIONS, [] { return mappid_command(100, "239.1.1.1", 1234, true); },
                  "\nError mapping PID.\n", -1, {}},
        TableCase{"TheLastDestinationFreesThePIDAndTheDestination", PID_100_MAPPED,
                  [] { return unmappid_command(100, "239.1.1.001", 1234, true); }, "Map entry successfully removed.\n",
                  0,
                  {{"PID[0]=8191", "RAW_FORWARD_FLAG[0]=1", "DESTINATION_MASK[0]=0", "PID_DESTINATION_IP[0]=0.0.0.0",
                    "PID_DESTINATION_PORT[0]=0"}}},
        TableCase{"ADestinationAnotherPIDUsesStays",
                  [](RecordingReceiver& r) {
                      // PID 101 goes to both destinations and 100 only to the first. Taking the
                      // first from 101 leaves 49152 - 32768 = 16384, and as 100 still has bit
                      // 32768, the address and port are not cleared.
                      routes(r, {{"100", "1", "32768"}, {"101", "1", "49152"}});
                      destinations(r, {"239.1.1.1", "239.1.1.2"}, {"1234", "5"});
                  },
                  [] { return unmappid_command(101, "239.1.1.1", 1234, true); }, "Map entry successfully removed.\n",
                  0, {{"DESTINATION_MASK[1]=16384"}}},
        TableCase{"APIDNotGoingThere", PID_100_MAPPED, [] { return unmappid_command(101, "239.1.1.1", 1234, true); },
                  "\nPID not currently mapped to given destination.\n", -1, {}},
        TableCase{"PortZeroFindsTheFreeDestination", PID_100_MAPPED,
                  [] { return unmappid_command(100, "239.1.1.1", 0, true); },
                  "\nPID not currently mapped to given destination.\n", -1, {}},
        TableCase{"UnmapWithAPortOutOfRange", PID_100_MAPPED,
                  [] { return unmappid_command(100, "239.1.1.1", 65536, true); },
                  "\nInvalid port destination specified for unmap pid command.\n", -1, {}},
        TableCase{"UnmapOfAPIDOutOfRange", PID_100_MAPPED, [] { return unmappid_command(-1, "239.1.1.1", 1234, true); },
                  "\nInvalid PID value specified for unmap pid command.\n", -1, {}},
        TableCase{"NoSuchDestination", PID_100_MAPPED, [] { return unmappid_command(100, "239.1.1.1", 99, true); },
                  "\nNo destination for the given IP address and port exists.\n", -1, {}},
        TableCase{"UnmapToAnAddressThatIsNotOne", PID_100_MAPPED,
                  [] { return unmappid_command(100, "1.2.3", 1234, true); },
                  "\nInvalid IP address destination specified for unmap pid command: 1.2.3.\n", -1, {}},
        TableCase{"UnmapWhoseApplyFails",
                  [](RecordingReceiver& r) {
                      PID_100_MAPPED(r);
                      // The stores match those of the successful unmap above; only the answer to
                      // the apply differs, and with it the text and the result.
                      r.applyAnswer = false;
                  },
                  [] { return unmappid_command(100, "239.1.1.1", 1234, true); },
                  "\nError: Map entry not removed successfully.\n", -1,
                  {{"PID[0]=8191", "RAW_FORWARD_FLAG[0]=1", "DESTINATION_MASK[0]=0", "PID_DESTINATION_IP[0]=0.0.0.0",
                    "PID_DESTINATION_PORT[0]=0"}}}}), caseNameField);

// Program numbers run from 1 to 65535, because 0 marks a free entry. A program already listed is
// reported but answers 0 and applies nothing, so in the PAT its PMT PID stays 100 although 200 was
// given. PMT PIDs run from 0 to 8190: 0 is taken and 8191 refused. Deleting writes 0 in place and
// moves no other entry.
INSTANTIATE_TEST_SUITE_P(
    CAMAndPAT, TableCommand,
    ::testing::ValuesIn(std::vector<TableCase>{
        TableCase{"AddCamTakesTheFirstFreeEntry", CA_7, [] { return addcam_command(40000, true); },
                  "Program number added to CAM processing list.\n", 0, {{"CA_PROGRAM_NUMBER[0]=40000"}}},
        TableCase{"AddCamOfAKnownProgramSendsNothing", CA_7, [] { return addcam_command(7, true); },
                  "\nProgram number 7 already in CAM list.\n", 0, {}},
        TableCase{"AddCamToAFullList", [](RecordingReceiver& r) { r.setList(CA_PROGRAM_NUMBER, {"7", "8"}); },
                  [] { return addcam_command(9, true); },
                  "\nCAM processing list is full.  Program number 9 not added.\n", -1, {}},
        TableCase{"AddCamOfTheFreeMarker", nullptr, [] { return addcam_command(0, true); },
                  "\nProgram number 0 is invalid.  It must be between 1 and 65535.\n", -1, {}},
        TableCase{"AddCamBeyondSixteenBits", nullptr, [] { return addcam_command(70000, true); },
                  "\nProgram number 70000 is invalid.  It must be between 1 and 65535.\n", -1, {}},
        TableCase{"AddCamWhoseApplyFails", APPLY_FAILS, [] { return addcam_command(7, true); },
                  "\nError adding program number to CAM processing list.\n", -1, {{"CA_PROGRAM_NUMBER[0]=7"}}},
        TableCase{"DeleteCam", CA_7, [] { return delcam_command(7, true); },
                  "Program number removed from CAM processing list.\n", 0, {{"CA_PROGRAM_NUMBER[1]=0"}}},
        TableCase{"DeleteCamOfAnUnknownProgram", CA_7, [] { return delcam_command(9, true); },
                  "\nProgram number 9 not in CAM list.\n", -1, {}},
        TableCase{"DeleteCamWhoseStoreIsRefused",
                  [](RecordingReceiver& r) {
                      CA_7(r);
                      // Program 7 is in the list, so the command gets as far as storing the 0, and
                      // that store is refused.
                      r.refusedLists = {CA_PROGRAM_NUMBER};
                  },
                  [] { return delcam_command(7, true); },
                  "\nError removing program number from CAM processing list.\n", -1, {}},
        TableCase{"AddPat", nullptr, [] { return addpat_command(65535, 0, true); }, "Program entry added to PAT\n", 0,
                  {{"PROGRAM_NUMBER[0]=65535", "PMT_PID[0]=0"}}},
        TableCase{"AddPatOfAKnownProgramKeepsItsPMTPID", PAT_7, [] { return addpat_command(7, 200, true); },
                  "\nProgram Association Table already has an entry for program number 7.\n", 0, {}},
        TableCase{"AddPatWithAPMTPIDOutOfRange", nullptr, [] { return addpat_command(7, 8191, true); },
                  "\nPMT PID 8191 is an invalid identifier.  It must be between 0 and 8190.\n", -1, {}},
        TableCase{"AddPatToAFullTable",
                  [](RecordingReceiver& r) {
                      // Both entries are used, and the new program 9 with PMT PID 300 is valid, so
                      // only the full table can stop it.
                      r.setList(PROGRAM_NUMBER, {"7", "8"});
                      r.setList(PMT_PID, {"100", "200"});
                  },
                  [] { return addpat_command(9, 300, true); },
                  "\nProgram Association Table is full.  New entry not created.\n", -1, {}},
        TableCase{"AddPatWhoseStoreIsRefused", [](RecordingReceiver& r) { r.refusedLists = {PMT_PID}; },
                  [] { return addpat_command(9, 300, true); }, "\nError adding program entry to PAT.\n", -1, {}},
        TableCase{"DeletePat", PAT_7, [] { return delpat_command(7, true); }, "Program entry deleted from PAT\n", 0,
                  {{"PROGRAM_NUMBER[0]=0", "PMT_PID[0]=0"}}},
        TableCase{"DeletePatOfAnUnknownProgram", PAT_7, [] { return delpat_command(9, true); },
                  "\nNo entry in PAT for program number 9.\n", -1, {}},
        TableCase{"DeletePatWhoseApplyFails",
                  [](RecordingReceiver& r) {
                      PAT_7(r);
                      // Both halves of the entry have been stored as 0 when the apply fails, so
                      // they appear in the expected apply.
                      r.applyAnswer = false;
                  },
                  [] { return delpat_command(7, true); }, "\nError deleting PAT entry.\n", -1,
                  {{"PROGRAM_NUMBER[0]=0", "PMT_PID[0]=0"}}}}), caseNameField);

INSTANTIATE_TEST_SUITE_P(
    Displays, TableCommand,
    ::testing::ValuesIn(std::vector<TableCase>{
        TableCase{"ShowPidsOfAnEmptyList", nullptr, showpids_command,
                  "\n\tPacket Stream Identifier (PID) list is empty.\n", 0, {}},
        TableCase{"ShowPidsSplitsMPEAndRaw",
                  [](RecordingReceiver& r) {
                      // 300 is stored before 100 but must be printed after it; the flag alone
                      // sends 7 to the raw line.
                      routes(r, {{"300", "0", "0"}, {"7", "1", "32768"}, {"100", "0", "0"}});
                  },
                  showpids_command, "\n\tMPE PIDs being processed:\t100\t300\n\n\tPIDs being forwarded raw:\t7\n", 0,
                  {}},
        TableCase{"ShowMapListsUsedDestinationsWithTheirPIDs",
                  [](RecordingReceiver& r) {
                      // Mask 49152 puts 300 under both destinations, and 32768 puts 7 under the
                      // first only. 7 has to be printed before 300, which needs a comparison as
                      // numbers: as text, 300 would come first.
                      routes(r, {{"300", "1", "49152"}, {"7", "1", "32768"}});
                      destinations(r, {"239.1.1.1", "10.0.0.2"}, {"40000", "1"});
                  },
                  showmap_command,
                  "\n\t   Destination\t\t\t\tPIDs\n\n"
                  "\t239.1.1.1:40000" + std::string(7, ' ') + "   7\t 300\t\n" +
                      "\t10.0.0.2:1" + std::string(12, ' ') + " 300\t\n",
                  0, {}},
        TableCase{"ShowCamSortsAndGivesDuplicatesTheLowerEntrysStatus",
                  [](RecordingReceiver& r) {
                      // The same number twice with different statuses: both lines show
                      // Descrambling, the status of entry 0, and Idle is not printed.
                      r.setList(CA_PROGRAM_NUMBER, {"40000", "40000"});
                      r.setList(CA_PROGRAM_STATUS, {"Descrambling", "Idle"});
                      // The largest 16-bit value, which must not come out as a negative number.
                      r.setCurrent(CAM_WATCHDOG_INTERVAL, "65535");
                      r.statusTexts[CAM_STATUS] = "Ready";
                  },
                  showcam_command,
                  "\nConditional Access Module\n\n    CAM Card Status: Ready\n\n"
                  "    Watchdog Interval: 65535 seconds\n\n    CA Processed\tStatus\n      Programs\n\n"
                  "\t40000\t\tDescrambling\n\t40000\t\tDescrambling\n\n",
                  0, {}},
        TableCase{"ShowPatSortsByProgram",
                  [](RecordingReceiver& r) {
                      // Stored out of order, so each PMT PID has to move along with its program: 7
                      // with 700, then 9 with 900.
                      r.setList(PROGRAM_NUMBER, {"9", "7"});
                      r.setList(PMT_PID, {"900", "700"});
                  },
                  showpat_command,
                  "\nProgram Association Table Contents:\n\n\tProgram\t\t  PMT PID\n"
                  "\t   7\t\t   700\n\t   9\t\t   900\n",
                  0, {}}}), caseNameField);

// The preamble's failures print their text and end the command before any store.
struct PreambleCase {
    const char* name;
    Command command;
};

// Shows the case's name in a failure; the command is a function object and has no readable form of
// its own.
void PrintTo(const PreambleCase& c, std::ostream* os) {
    *os << c.name;
}

// RecordingReceiverTest also serves the plain TEST_F tests below, so the parameter comes in
// through a second base.
class TablePreamble : public RecordingReceiverTest, public ::testing::WithParamInterface<PreambleCase> {};

TEST_P(TablePreamble, NotLoggedInEndsAtOnce) {
    // 1 is neither of the results the commands are expected to give, so a result that was never
    // set would be noticed.
    int result = 1;
    // No logIn comes before this call, which is the whole arrangement of the case.
    EXPECT_EQ(printed(GetParam().command, result), NOT_LOGGED_IN);
    EXPECT_EQ(result, -1);
}

TEST_P(TablePreamble, AReceiverThatDoesNotAnswerIsReportedAndNothingIsStored) {
    RecordingReceiver& r = logIn(tableModelWords());
    freeLists(r);
    // Switched off after the login and the freeing of the lists, so that only the command meets a
    // silent receiver.
    r.statusAnswer = false;
    r.readBackAnswer = false;
    int result = 1;
    EXPECT_EQ(printed(GetParam().command, result), NOT_RESPONDING);
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(events("set ").empty());
    EXPECT_TRUE(r.applied.empty());
}

TEST_P(TablePreamble, AModelWithoutTheListIsNotAvailable) {
    // This model's words lack the lists the commands work on, unlike those of tableModelWords.
    logIn(fullModelWords());
    int result = 1;
    EXPECT_EQ(printed(GetParam().command, result), NOT_AVAILABLE);
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(receiver->applied.empty());
}

// The arguments are in range, so the expected text cannot come from an argument check. The display
// commands take no arguments and need no lambda. showcam_command is not in this table; the next
// test calls it.
INSTANTIATE_TEST_SUITE_P(
    Commands, TablePreamble,
    ::testing::ValuesIn(std::vector<PreambleCase>{PreambleCase{"AddPidMpe", [] { return addpidmpe_command(PIDS_5, 1); }},
                      PreambleCase{"DeletePidMpe", [] { return delpidmpe_command(PIDS_5, 1); }},
                      PreambleCase{"MapPid", [] { return mappid_command(5, "239.1.1.1", 1, true); }},
                      PreambleCase{"UnmapPid", [] { return unmappid_command(5, "239.1.1.1", 1, true); }},
                      PreambleCase{"AddCam", [] { return addcam_command(5, true); }},
                      PreambleCase{"DeleteCam", [] { return delcam_command(5, true); }},
                      PreambleCase{"AddPat", [] { return addpat_command(5, 100, true); }},
                      PreambleCase{"DeletePat", [] { return delpat_command(5, true); }},
                      PreambleCase{"ShowPids", showpids_command}, PreambleCase{"ShowMap", showmap_command},
                      PreambleCase{"ShowPat", showpat_command}}),
    caseNameField);

TEST_F(RecordingReceiverTest, TheCAMCommandsOfAModelWithoutCAProgramNumbersSaySo) {
    // Only CA_PROGRAM_NUMBER is taken out and the other table lists stay, which gives the CAM
    // texts instead of the NOT_AVAILABLE seen with fullModelWords.
    RecordingReceiver& r = logIn(without(tableModelWords(), {CA_PROGRAM_NUMBER}));
    freeLists(r);
    int result = 0;
    EXPECT_EQ(printed([] { return addcam_command(5, true); }, result),
              "\nError adding program number.  Device does not support CAM functions.\n");
    EXPECT_EQ(printed([] { return delcam_command(5, true); }, result),
              "\nError deleting program number.  Device does not support CAM functions.\n");
    // Each call has its own result, and the check that follows is for this last one.
    EXPECT_EQ(printed(showcam_command, result), "\nDevice does not support CAM functions.\n");
    EXPECT_EQ(result, -1);
    // Three commands have run but only two getStatus events are expected, so at least one of them
    // answers without asking the receiver.
    EXPECT_TRUE(events("getStatus").size() == 2u);
}

// A model whose PID list keeps PIDs alone still takes MPE PIDs.
TEST_F(RecordingReceiverTest, AddPidMpeStoresOnlyWhatTheModelKeeps) {
    RecordingReceiver& r = logIn(without(tableModelWords(), {RAW_FORWARD_FLAG, DESTINATION_MASK}));
    freeLists(r);
    int result = 1;
    EXPECT_EQ(printed([] { return addpidmpe_command(PIDS_5, 1); }, result), "PID list saved successfully.\n");
    EXPECT_EQ(result, 0);
    // Compare the usual three stores per added PID: with the flag and mask lists gone, the PID is
    // stored alone and the command still succeeds.
    EXPECT_EQ(r.applied, (Applies{{"PID[0]=5"}}));
}

// Stores made with doApply false stay pending for the caller.
TEST_F(RecordingReceiverTest, WithoutApplyTheStoresWaitForTheCaller) {
    RecordingReceiver& r = logIn(tableModelWords());
    freeLists(r);
    int result = 1;
    // The last argument turns the apply off. The success text is the same as with an apply, so it
    // does not show that anything was sent.
    EXPECT_EQ(printed([] { return mappid_command(100, "239.1.1.1", 1234, false); }, result),
              "PID mapped successfully.\n");
    EXPECT_TRUE(r.applied.empty());
    // The new route is found among the pending values, and whoever passed false has to apply them.
    EXPECT_EQ(r.pendingEntry(PID, 0), "100");
    EXPECT_EQ(r.pendingEntry(PID_DESTINATION_PORT, 0), "1234");
    // The destination helpers already see the pending stores: the new destination counts as used
    // before any apply.
    EXPECT_EQ(destinationCount(), 1);
    EXPECT_EQ(destinationIndex("239.1.1.1", 1234), 0);
    EXPECT_EQ(destinationIndex("0.0.0.0", 0), 1);
}

}  // namespace
