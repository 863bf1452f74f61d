// The shell's "list" on the scripted network, where status ports can be held: what it says of
// them, and that the shell goes on after a search that could not listen.

#include <gtest/gtest.h>

#include <string>

#include "CommandPreamble.h"
#include "cli_types.h"
#include "support/ListBroadcast.h"
#include "support/LocalReceivers.h"
#include "support/OnScriptedNetwork.h"
#include "tavi/ShellCallbacksFixture.h"

namespace {

using namespace listbroadcast;

class ShellList : public ProgramShell<OnScriptedNetwork<>> {
protected:
    LocalReceivers receivers{[this](SimulatedReceiver& sim) { return sim.attach(net); }};
};

TEST_F(ShellList, AHeldPortIsNamedAndTheReceiversHeardElsewhereAreOffered) {
    net.holdPort(8309);
    const SimMac mac = {0x02, 0x47, 0x19, 0x00, 0x83, 0x09};
    SimulatedKTabReceiver* sim = receivers.addKTab("K62", 6516, &mac);
    Typed typed = type("list");
    EXPECT_EQ(typed.err, heldStatusPortLine(8309));
    EXPECT_EQ(typed.out, "1. " + listedLine(*sim, mac) +
                             "\n\nSelect receiver by number to connect to or 0 to exit: 0\n");
}

TEST_F(ShellList, WithEveryStatusPortHeldTheListSaysSoAndTheShellGoesOn) {
    holdPorts(net, everyStatusPort());
    receivers.addKTab("K62", 6516);
    Typed typed = type("list");
    EXPECT_EQ(typed.err, heldPortsErr(everyStatusPort(), true));
    EXPECT_EQ(typed.out, "") << "the subnet was not found empty";
    EXPECT_EQ(typed.result, CLI_OK);
    EXPECT_EQ(hdev, nullptr);
    EXPECT_EQ(type("show version").out.find("\nTAVI Version "), 0u);
}

}  // namespace
