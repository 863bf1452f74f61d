/*
 * Types command lines into the shell and checks what its callbacks make of the words, seen in the
 * printed text, the error text and the stores applied at the receiver. Each row holds one line
 * with these expectations, and a single parameterized test types it and compares. The fixture
 * swaps in a model with the table lists and frees them before each row, so expected entry numbers
 * start at 0.
 */
#include <ostream>
#include <string>
#include <vector>

#include "support/CaseNames.h"
#include "tavi/ShellCallbacksFixture.h"
#include "tavi/TableModel.h"

namespace {

const char MALFORMED_INTEGER[] = "Missing or malformed integer value\n";
// Shared by the cam and pat rows, both when no program number is given and when the first one is
// malformed.
const char NO_PROGRAMS[] = "\nNo valid program numbers specified.\n";
const char ADD_PAT_USAGE[] =
    "\nadd pat <program-number> <pmt-pid>\nAdd an entry to receiver's program association table (PAT).\n";
// Expected for a question mark and also when no PID follows the port.
const char MAP_PID_USAGE[] =
    "\nmap pid <ip-address> <port> <pid1> [<pid2>...]\nConfigure receiver to forward a stream identified by <pid> "
    "\nto the provided IP address and port.\n";

class TableShellCallbacks : public ShellCallbacks {
protected:
    void SetUp() override {
        ShellCallbacks::SetUp();
        // Must follow the base SetUp, because receiver is dereferenced here.
        freeLists(*receiver);
    }
    Words modelWords() const override { return tableModelWords(); }
};

struct TableLine {
    const char* line;
    // One inner list per apply, holding the stores it sent as NAME[index]=value. An empty outer
    // list means that nothing was applied.
    Applies applied;
    std::string out;
    std::string err;
};

// GoogleTest finds this function through the namespace of TableLine, so the two must stay
// together; otherwise a failure would show the raw bytes of the row.
void PrintTo(const TableLine& c, std::ostream* os) {
    *os << '"' << c.line << '"';
}

class TableLineConversion : public TableShellCallbacks, public ::testing::WithParamInterface<TableLine> {};

TEST_P(TableLineConversion, TypedWordsBecomeTheCommandsArguments) {
    const TableLine& c = GetParam();
    Typed typed = type(c.line);
    EXPECT_EQ(typed.out, c.out);
    EXPECT_EQ(typed.err, c.err);
    // No row expects engine text, so the table has no column for it.
    EXPECT_EQ(typed.engine, "");
    EXPECT_EQ(receiver->applied, c.applied);
}

// Numbers follow the C prefixes: 0x100 is 256 and 017 is 15. Words are taken from left to right up
// to the first bad one, and what came before it stays applied: "add cam 1 2 x 4" makes two applies
// and does not reach 4, and "map pid" with 100 zz 102 maps 100 alone. Case names are made from the
// typed line, so two rows should not share one.
INSTANTIATE_TEST_SUITE_P(
    Lines, TableLineConversion,
    ::testing::ValuesIn(std::vector<TableLine>{
        TableLine{"add cam 1 2 x 4",
                  {{"CA_PROGRAM_NUMBER[0]=1"}, {"CA_PROGRAM_NUMBER[1]=2"}},
                  "Program number added to CAM processing list.\nProgram number added to CAM processing list.\n",
                  ""},
        TableLine{"delete cam 0x7", {}, "\nProgram number 7 not in CAM list.\n", ""},
        TableLine{"add cam", {}, NO_PROGRAMS, "Option wants at least 1 parameters\n"},
        TableLine{"add pid mpe", {}, "\nNo valid packet identifiers specified.\n", "Option wants at least 1 parameters\n"},
        TableLine{"delete pid mpe x", {}, "\nNo valid packet identifiers specified.\n",
                  "Parameter should be an integer value\n"},
        TableLine{"add pid mpe 0x100 017",
                  {{"PID[0]=256", "RAW_FORWARD_FLAG[0]=0", "DESTINATION_MASK[0]=0"},
                   {"PID[1]=15", "RAW_FORWARD_FLAG[1]=0", "DESTINATION_MASK[1]=0"}},
                  "PID list saved successfully.\nPID list saved successfully.\n", ""},
        TableLine{"add video 239.1.1.1 1234 5 X 100 101 102 103", {},
                  "Invalid value for scrambled indicator.  Must be <S> or <C>.\n", ""},
        TableLine{"add video 239.1.1.1 1234 5 C 100 101 102",
                  {},
                  "\nadd video <ip address> <port> <Prog Number> <[S]crambled/[C]lear> \n"
                  "\t<PMT PID> <Video PID> <Audio PID> <PCR PID> [<telex PID>] \n"
                  "Configures forwarding of a video program's components to a destination.\n",
                  ""},
        TableLine{"map pid 239.1.1.1 1234 100 zz 102",
                  {{"PID[0]=100", "RAW_FORWARD_FLAG[0]=1", "DESTINATION_MASK[0]=32768",
                    "PID_DESTINATION_IP[0]=239.1.1.1", "PID_DESTINATION_PORT[0]=1234"}},
                  "PID mapped successfully.\n", MALFORMED_INTEGER},
        TableLine{"map pid 239.1.1.1 1234", {}, MAP_PID_USAGE, ""},
        TableLine{"map pid ?", {}, MAP_PID_USAGE, ""},
        TableLine{"unmap pid 239.1.1.1 port 100", {}, "", MALFORMED_INTEGER},
        TableLine{"add pat 5", {}, ADD_PAT_USAGE, ""},
        TableLine{"add pat 5 x", {}, "", ""},
        TableLine{"add pat 5 0x64", {{"PROGRAM_NUMBER[0]=5", "PMT_PID[0]=100"}}, "Program entry added to PAT\n", ""},
        TableLine{"delete pat x", {}, NO_PROGRAMS, "Parameter should be an integer value\n"},
        TableLine{"delete pat ?",
                  {},
                  "\ndelete pat <program-number> \nRemove an entry from receiver's program association table (PAT).\n",
                  ""},
        TableLine{"delete video 239.1.1.1 1234", {}, "", MALFORMED_INTEGER},
        TableLine{"show map ?", {}, "\nshow map\nLists the PIDs and destinations being mapped by the receiver.\n", ""},
        TableLine{"add dprogram", {},
                  "\nadd dprogram <Prog Number> \nCreates configuration for processing a data program.\n", ""},
        TableLine{"add vprogram 7 239.1.1.1", {}, "", MALFORMED_INTEGER}}),
    namedBy([](const TableLine& c) { return textName(c.line); }));

}  // namespace
