// -updatefirmware and the shell's "update firmware" against simulated receivers. In process, on
// the scripted network, the download's tries, its section waits and its ten-second pause before
// the start cost virtual time only, so each is pinned to the microsecond, and nothing binds a
// real port, so the fixed download port needs no network of its own. The built binary runs
// against a simulated K62M28 on real sockets and the system's clock (each download waits its
// real ten seconds before the start); a test that downloads there takes a network namespace of
// its own (inside the test namespace): the download binds local port 6482, which other tests'
// receivers hold.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "E2ESupport.h"
#include "FirmwareFixture.h"
#include "ShellPty.h"
#include "support/OneShotTransport.h"
#include "support/OwnNetwork.h"
#include "support/VirtualTime.h"

namespace {

using namespace firmware;

// -updatefirmware of a code file to a K62M28 that takes it, over either transport.
class FirmwareUpdate : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(file.path(), "");
        sim = start("K62M28");
        expectCode(*sim, file);
    }

    std::unique_ptr<SimulatedK62Receiver> start(const std::string& model) {
        std::unique_ptr<SimulatedK62Receiver> made = k62(model);
        EXPECT_TRUE(transport.start(*made)) << made->error();
        if (!factoryBuilds(*made)) {
            ADD_FAILURE() << model << " is not in the factory's table";
        }
        return made;
    }

    TaviResult run(const SimulatedKTabReceiver& receiver, const std::vector<std::string>& switches,
                   const TaviRunOptions& options = TaviRunOptions()) {
        return transport.run(argumentsFor(receiver, switches), options);
    }

    std::string deviceDisplay(const SimulatedKTabReceiver& receiver) {
        return deviceDisplayIn(run(receiver, {"-shdev"}));
    }

    OneShotTransport transport;
    CodeFile file;
    std::unique_ptr<SimulatedK62Receiver> sim;
};

class FirmwareDownloadNet : public FirmwareUpdate {
protected:
    void SetUp() override {
        ENTER_OWN_NETWORK_FOR_FIXED_PORTS();
        FirmwareUpdate::SetUp();
    }
};

class FirmwareDownloadInProcess : public InProcess<FirmwareUpdate> {
protected:
    ScriptedNetwork& network() { return transport.scriptedNetwork(); }

    // The datagrams the program sent to the receiver's port, from the from-th one sent on.
    std::vector<ScriptedNetwork::Sent> sentTo(const SimulatedReceiver& receiver, uint16_t port, size_t from) {
        std::vector<ScriptedNetwork::Sent> found;
        for (size_t i = from; i < network().sent().size(); ++i) {
            if (network().sent()[i].to == receiver.address() && network().sent()[i].port == port) {
                found.push_back(network().sent()[i]);
            }
        }
        return found;
    }
};

using namespace virtualtime;

// The K62M28 takes the file in three sections and starts it ten seconds after the last.
TEST_F(FirmwareDownloadInProcess, TheSwitchLoadsStartsAndShowsTheDevice) {
    const std::string display = deviceDisplay(*sim);
    TaviResult result = run(*sim, {"-updatefirmware", file.path()});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, loadedAndStarted(file, display));
    EXPECT_EQ(result.err, "");
    expectWholeFileTaken(*sim, file);
    std::vector<SimDatagram> sections = sim->received(dlport::SECTION);
    ASSERT_EQ(sections.size(), 3u);
    ASSERT_GE(sections[2].bytes.size(), 6u);
    // sectionLength in words: 600, 600, then 100 bytes as 50.
    EXPECT_EQ(sections[2].bytes[4], 0);
    EXPECT_EQ(sections[2].bytes[5], 50);
    EXPECT_EQ(transport.lastRunMicros(), DOWNLOAD_START_PAUSE);
}

// Six one-second tries, each unanswered; the status poll after the download's end follows the
// last try's whole wait, and nothing else in the run waits.
TEST_F(FirmwareDownloadInProcess, ASilentHandshakeEndsWithinSixTries) {
    const std::string display = deviceDisplay(*sim);
    SimFaults silent;
    silent.silent = true;
    sim->setFaults(dlport::HANDSHAKE, silent);
    const size_t before = network().sent().size();
    TaviResult result = run(*sim, {"-updatefirmware", file.path()});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, RUN_LINE + "Cannot connect to: " + sim->address() + "\n" + display);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(sim->received(dlport::REQUEST).size(), 1u);
    EXPECT_EQ(sim->received(dlport::HANDSHAKE).size(), 6u);
    EXPECT_TRUE(sim->received(dlport::SECTION).empty());

    std::vector<ScriptedNetwork::Sent> handshakes = sentTo(*sim, dlport::HANDSHAKE, before);
    ASSERT_EQ(handshakes.size(), 6u);
    for (size_t i = 1; i < handshakes.size(); ++i) {
        EXPECT_EQ(handshakes[i].atMicros - handshakes[i - 1].atMicros, DOWNLOAD_REQUEST_WAIT) << i;
    }
    std::vector<ScriptedNetwork::Sent> polls = sentTo(*sim, ktabport::STATUS_POLL, before);
    ASSERT_FALSE(polls.empty());
    EXPECT_EQ(polls.back().atMicros - handshakes.back().atMicros, DOWNLOAD_REQUEST_WAIT);
    EXPECT_EQ(transport.lastRunMicros(), UNANSWERED_HANDSHAKES);
}

// The start goes ten seconds after the section the receiver called complete; that pause is the
// only wait of the run.
TEST_F(FirmwareDownloadInProcess, AK83M29PassesTheModelCheckAndTakesTheCode) {
    std::unique_ptr<SimulatedK83M29Receiver> receiver = k83m29();
    ASSERT_TRUE(transport.start(*receiver)) << receiver->error();
    expectCode(*receiver, file);
    const std::string display = deviceDisplay(*receiver);
    const size_t before = network().sent().size();
    TaviResult result = run(*receiver, {"-updatefirmware", file.path()});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, loadedAndStarted(file, display));
    EXPECT_EQ(result.err, "");
    expectWholeFileTaken(*receiver, file);

    std::vector<ScriptedNetwork::Sent> sections = sentTo(*receiver, dlport::SECTION, before);
    std::vector<ScriptedNetwork::Sent> starts = sentTo(*receiver, dlport::START, before);
    ASSERT_EQ(sections.size(), 3u);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].atMicros - sections.back().atMicros, DOWNLOAD_START_PAUSE);
    EXPECT_EQ(transport.lastRunMicros(), DOWNLOAD_START_PAUSE);
}

TEST_F(FirmwareDownloadNet, TheDownloadWorksWithStandardInputClosed) {
    const std::string display = deviceDisplay(*sim);
    TaviRunOptions options;
    options.closedDescriptor = STDIN_FILENO;
    TaviResult result = run(*sim, {"-updatefirmware", file.path()}, options);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, loadedAndStarted(file, display));
    expectWholeFileTaken(*sim, file);
}

// The model check ends the command before the download opens its port: this test needs no
// network of its own.
using FirmwareModelCheckNet = FirmwareUpdate;

TEST_F(FirmwareModelCheckNet, AReceiverWithoutTheDownloadIsRefused) {
    std::unique_ptr<SimulatedK62Receiver> k62 = start("K62");
    TaviResult result = run(*k62, {"-updatefirmware", file.path()});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, RUN_LINE + "\nCommand not available for this receiver model.\n");
}

TEST_F(FirmwareDownloadNet, TheShellsUpdateFirmwareLoadsTheFile) {
    ShellPty shell({sim->address()});
    ASSERT_TRUE(shell.started());
    const std::string prompt = "TAVI " + sim->address() + "> ";
    ASSERT_NE(shell.waitFor("Password: "), std::string::npos) << shell.output();
    shell.type(std::string(firmware::PASSWORD) + "\n");
    size_t at = shell.waitFor(prompt);
    ASSERT_NE(at, std::string::npos) << shell.output();

    shell.type("up f\n");
    at = shell.waitFor("\r\nupdate firmware <firmware-code-file>\r\nUpdates receiver firmware using given code file.",
                       at);
    ASSERT_NE(at, std::string::npos) << shell.output();
    shell.type("update firmware " + file.path() + "\n");
    for (const std::string& text :
         {"\r\nLoading: " + file.path() + "\r\n", std::string("Download complete.  Please wait...\r\n"),
          std::string("Starting new firmware ...\r\n"), std::string("Device Type:"), prompt}) {
        at = shell.waitFor(text, at, 20000);
        ASSERT_NE(at, std::string::npos) << "waited for " << text << " in:\n" << shell.output();
    }
    shell.type("exit\n");
    shell.waitForExit();
    expectWholeFileTaken(*sim, file);
}

}  // namespace
