// -updatefirmware run in process against simulated receivers on the scripted network: the
// download's tries, its section waits and its ten-second pause before the start cost virtual
// time only, so each is pinned to the microsecond. Nothing binds a real port, so the fixed
// download port needs no network of its own.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/FactoryBuilds.h"
#include "support/FirmwareFixture.h"
#include "support/InProcessRun.h"
#include "support/OnScriptedNetwork.h"

namespace {

using namespace firmware;

const long long SECOND = 1000000;

class FirmwareDownload : public OnScriptedNetwork<> {
protected:
    void SetUp() override {
        ASSERT_NE(file.path(), "");
        sim = k62("K62M28");
        ASSERT_TRUE(sim->attach(net)) << sim->error();
        EXPECT_TRUE(factoryBuilds(*sim)) << "K62M28 is not in the factory's table";
        expectCode(*sim, file);
    }

    InProcessResult run(const SimulatedKTabReceiver& receiver, const std::vector<std::string>& switches) {
        return runInProcess(net, argumentsFor(receiver, switches));
    }

    std::string deviceDisplay(const SimulatedKTabReceiver& receiver) {
        return deviceDisplayIn(run(receiver, {"-shdev"}));
    }

    // The datagrams the program sent to the receiver's port, from the from-th one sent on.
    std::vector<ScriptedNetwork::Sent> sentTo(const SimulatedReceiver& receiver, uint16_t port, size_t from) const {
        std::vector<ScriptedNetwork::Sent> found;
        for (size_t i = from; i < net.sent().size(); ++i) {
            if (net.sent()[i].to == receiver.address() && net.sent()[i].port == port) {
                found.push_back(net.sent()[i]);
            }
        }
        return found;
    }

    CodeFile file;
    std::unique_ptr<SimulatedK62Receiver> sim;
};

// The K62M28 takes the file in three sections and starts it ten seconds after the last.
TEST_F(FirmwareDownload, TheSwitchLoadsStartsAndShowsTheDevice) {
    const std::string display = deviceDisplay(*sim);
    InProcessResult result = run(*sim, {"-updatefirmware", file.path()});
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
    EXPECT_EQ(result.micros, 10 * SECOND);
}

// Six one-second tries, each unanswered; the status poll after the download's end follows the
// last try's whole wait, and nothing else in the run waits.
TEST_F(FirmwareDownload, ASilentHandshakeEndsWithinSixTries) {
    const std::string display = deviceDisplay(*sim);
    SimFaults silent;
    silent.silent = true;
    sim->setFaults(dlport::HANDSHAKE, silent);
    const size_t before = net.sent().size();
    InProcessResult result = run(*sim, {"-updatefirmware", file.path()});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, RUN_LINE + "Cannot connect to: " + sim->address() + "\n" + display);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(sim->received(dlport::REQUEST).size(), 1u);
    EXPECT_EQ(sim->received(dlport::HANDSHAKE).size(), 6u);
    EXPECT_TRUE(sim->received(dlport::SECTION).empty());

    std::vector<ScriptedNetwork::Sent> handshakes = sentTo(*sim, dlport::HANDSHAKE, before);
    ASSERT_EQ(handshakes.size(), 6u);
    for (size_t i = 1; i < handshakes.size(); ++i) {
        EXPECT_EQ(handshakes[i].atMicros - handshakes[i - 1].atMicros, SECOND) << i;
    }
    std::vector<ScriptedNetwork::Sent> polls = sentTo(*sim, ktabport::STATUS_POLL, before);
    ASSERT_FALSE(polls.empty());
    EXPECT_EQ(polls.back().atMicros - handshakes.back().atMicros, SECOND);
    EXPECT_EQ(result.micros, 6 * SECOND);
}

// The start goes ten seconds after the section the receiver called complete; that pause is the
// only wait of the run.
TEST_F(FirmwareDownload, AK83M29PassesTheModelCheckAndTakesTheCode) {
    std::unique_ptr<SimulatedK83M29Receiver> receiver = k83m29();
    ASSERT_TRUE(receiver->attach(net)) << receiver->error();
    expectCode(*receiver, file);
    const std::string display = deviceDisplay(*receiver);
    const size_t before = net.sent().size();
    InProcessResult result = run(*receiver, {"-updatefirmware", file.path()});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, loadedAndStarted(file, display));
    EXPECT_EQ(result.err, "");
    expectWholeFileTaken(*receiver, file);

    std::vector<ScriptedNetwork::Sent> sections = sentTo(*receiver, dlport::SECTION, before);
    std::vector<ScriptedNetwork::Sent> starts = sentTo(*receiver, dlport::START, before);
    ASSERT_EQ(sections.size(), 3u);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].atMicros - sections.back().atMicros, 10 * SECOND);
    EXPECT_EQ(result.micros, 10 * SECOND);
}

}  // namespace
