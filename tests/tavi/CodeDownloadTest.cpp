// The firmware download on the scripted network, against the simulated receiver's side of the
// download answering in process: the sections and the replies as on the wire, and every wait
// (the request's and the handshake's tries, the section's wait, the pause before the start and
// the start's wait) on the virtual clock, so that each ends after exactly its time and none
// costs real time. Nothing binds a real port, so these need no network namespace.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "ScriptedNetwork.h"
#include "SimCodeDownload.h"
#include "codeDownload.h"
#include "support/RecordingReport.h"
#include "support/ScratchFolder.h"
#include "support/SecretsEnvironment.h"
#include "support/VirtualTime.h"

namespace {

using Bytes = std::vector<uint8_t>;
using namespace virtualtime;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

const char RECEIVER[] = "127.0.0.2";
const SimAddress RECEIVER_BYTES = {127, 0, 0, 2};
const char FOREIGN[] = "127.0.0.9";
const char COMPLETE[] = "Download complete.  Please wait...\n";
const char STARTING[] = "Starting new firmware ...\n";

Bytes codeOf(size_t n) {
    Bytes code(n);
    for (size_t i = 0; i < n; ++i) {
        code[i] = static_cast<uint8_t>(i * 13 + i / 256);
    }
    return code;
}

Bytes resultCode(uint16_t code) { return {static_cast<uint8_t>(code >> 8), static_cast<uint8_t>(code)}; }

// A datagram that reaches the download's socket before the receiver's own reply.
struct Stray {
    std::string from;
    uint16_t port;
    Bytes bytes;
};

class CodeDownload : public ::testing::Test {
protected:
    void SetUp() override {
        network.respond([this](ScriptedNetwork& net, const ScriptedNetwork::Sent& sent) { answer(net, sent); });
    }

    void answer(ScriptedNetwork& net, const ScriptedNetwork::Sent& sent) {
        EXPECT_EQ(net.socketBoundTo(dlport::LOCAL), sent.fd) << "every datagram leaves from the download's port";
        if (sent.to != RECEIVER || !SimCodeDownload::takes(sent.port, sent.bytes.size()) || unanswered(sent.port)) {
            return;
        }
        if (sent.port == dlport::SECTION && sent.bytes.size() >= 4) {
            for (const Stray& stray : strays[sent.bytes[2] << 8 | sent.bytes[3]]) {
                net.deliver(sent.fd, stray.bytes, stray.from, stray.port);
            }
        }
        Bytes reply;
        receiver.handle(sent.port, sent.bytes, RECEIVER_BYTES, reply);
        if (!reply.empty()) {
            net.deliver(sent.fd, reply, RECEIVER, sent.port);
        }
    }
    bool unanswered(uint16_t port) {
        int& left = silentFor[port];
        if (left == 0) {
            return false;
        }
        --left;
        return true;
    }

    // A receiver as new, and the datagrams sent so far forgotten.
    void restart() {
        receiver = SimCodeDownload();
        strays.clear();
        silentFor.clear();
        firstSent = network.sent().size();
    }

    std::vector<ScriptedNetwork::Sent> sentTo(uint16_t port) const {
        std::vector<ScriptedNetwork::Sent> found;
        for (size_t i = firstSent; i < network.sent().size(); ++i) {
            if (network.sent()[i].port == port) {
                found.push_back(network.sent()[i]);
            }
        }
        return found;
    }

    std::string writeFile(const std::string& name, const Bytes& bytes) {
        const std::string file = scratch.fileHolding(name, bytes);
        EXPECT_NE(file, "");
        return file;
    }

    // Runs the download of bytes (the receiver expecting them); answers what it printed.
    std::string download(const Bytes& bytes, int& result) {
        lastFile = writeFile("code", bytes);
        receiver.expectCode(bytes);
        CaptureStdout();
        result = DownLoad(lastFile.c_str(), RECEIVER);
        return GetCapturedStdout();
    }

    std::string loaded() const { return "\nLoading: " + lastFile + "\n"; }

    ScratchFolder scratch{"code"};
    ScriptedNetwork network;
    SimCodeDownload receiver;
    // Per section number, what arrives before the receiver's reply to it.
    std::map<int, std::vector<Stray>> strays;
    // Per port, how many of the next datagrams the receiver leaves unanswered.
    std::map<uint16_t, int> silentFor;
    size_t firstSent = 0;
    std::string lastFile;
};

// Sections of at most 1200 bytes, sectionLength in words rounded down, the last one short;
// the start follows the receiver's "complete" after a pause of ten seconds.
TEST_F(CodeDownload, TheFileGoesInSectionsThenTheCodeIsStarted) {
    const struct {
        size_t bytes;
        size_t sections;
        size_t lastDatagram;
    } cases[] = {{99999, 84, 405}, {2501, 3, 107}, {1200, 1, 1206}, {1, 1, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        restart();
        int result = -2;
        std::string out = download(codeOf(c.bytes), result);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(out, loaded() + COMPLETE + STARTING);

        const SimDownloadRecord& record = receiver.record();
        EXPECT_EQ(record.problem, "");
        EXPECT_EQ(record.requests, 1);
        EXPECT_EQ(record.handshakes, 1);
        ASSERT_EQ(record.sectionSizes.size(), c.sections);
        for (size_t i = 0; i + 1 < c.sections; ++i) {
            EXPECT_EQ(record.sectionSizes[i], 1206u);
        }
        EXPECT_EQ(record.sectionSizes.back(), c.lastDatagram);
        EXPECT_EQ(record.code, codeOf(c.bytes));
        EXPECT_EQ(record.starts, 1);
        std::vector<ScriptedNetwork::Sent> starts = sentTo(dlport::START);
        ASSERT_EQ(starts.size(), 1u);
        EXPECT_EQ(starts[0].bytes, (Bytes{0x19, 0x00}));
        const std::vector<ScriptedNetwork::Sent> sections = sentTo(dlport::SECTION);
        ASSERT_FALSE(sections.empty());
        EXPECT_EQ(starts[0].atMicros - sections.back().atMicros, DOWNLOAD_START_PAUSE);
        std::vector<ScriptedNetwork::Sent> requests = sentTo(dlport::REQUEST);
        ASSERT_EQ(requests.size(), 1u);
        Bytes request(26, 0);
        std::copy(RECEIVER_BYTES.begin(), RECEIVER_BYTES.end(), request.begin());
        EXPECT_EQ(requests[0].bytes, request);
    }
}

TEST_F(CodeDownload, EachReplyCodeEndsOrContinuesAsItMeans) {
    const struct {
        uint16_t code;
        const char* printed;
    } cases[] = {
        {8002, " \nDownload failed: 8002\n"},      {8003, " \nDownload failed: 8003\n"},
        {8004, " \nDownload failed: 8004\n"},      {8005, " \nDownload failed: 8005\n"},
        {8006, " \nDownload failed: 8006\n"},      {8012, " \nDownload failed: 8012\n"},
        {8013, " \nDownload failed: 8013\n"},      {8007, " \nUnknown message reply: 8007\n"},
        {8009, " \nUnknown message reply: 8009\n"}, {8011, " \nUnknown message reply: 8011\n"},
        {7999, " \nUnknown message reply: 7999\n"}, {8014, " \nUnknown message reply: 8014\n"},
        {0, " \nUnknown message reply: 0\n"},       {65535, " \nUnknown message reply: 65535\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        restart();
        receiver.answerSection(0, {SimDownloadReply::of(c.code)});
        int result = 0;
        std::string out = download(codeOf(3000), result);
        EXPECT_EQ(result, -1);
        EXPECT_EQ(out, loaded() + c.printed);
        EXPECT_EQ(receiver.record().sectionSizes.size(), 1u) << "no section after a refusal";
        EXPECT_TRUE(sentTo(dlport::START).empty());
        const std::vector<ScriptedNetwork::Sent> sections = sentTo(dlport::SECTION);
        ASSERT_FALSE(sections.empty());
        EXPECT_EQ(network.nowMicros(), sections.back().atMicros) << "no pause";
    }
}

TEST_F(CodeDownload, CompleteBeforeTheLastSectionStartsTheCodeAndNoApplicationIsTold) {
    receiver.answerSection(0, {SimDownloadReply::of(8001)});
    receiver.answerStart({SimDownloadReply::of(8009)});
    int result = -2;
    std::string out = download(codeOf(3000), result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(out, loaded() + COMPLETE + "This Quelo receiver has no application code installed.\n");
    EXPECT_EQ(receiver.record().sectionSizes.size(), 1u);
}

// The receiver took every section but never said the code is complete: not a success.
TEST_F(CodeDownload, EverySectionTakenWithoutCompleteIsAFailure) {
    receiver.answerSection(1, {SimDownloadReply::of(8000)});
    int result = 0;
    std::string out = download(codeOf(2000), result);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(out, loaded() + "\nDownload not confirmed by receiver.\n");
    EXPECT_EQ(receiver.record().sectionSizes.size(), 2u);
    EXPECT_TRUE(sentTo(dlport::START).empty());
}

// Forged or foreign replies, and one too short for a code, are skipped; the receiver's own
// reply from the port addressed counts.
TEST_F(CodeDownload, OnlyTheReceiversReplyFromThePortAddressedCounts) {
    strays[0] = {{FOREIGN, dlport::SECTION, resultCode(8001)},
                 {RECEIVER, dlport::SECTION + 1, resultCode(8005)},
                 {RECEIVER, dlport::SECTION, Bytes{0}}};
    int result = -2;
    std::string out = download(codeOf(2000), result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(out, loaded() + COMPLETE + STARTING);
    EXPECT_EQ(receiver.record().sectionSizes.size(), 2u);
}

// The hundredth stray ends the wait at once, however much of its ten seconds is left.
TEST_F(CodeDownload, AHundredForeignRepliesInARowEndTheWait) {
    strays[0] = std::vector<Stray>(100, {RECEIVER, dlport::SECTION + 1, resultCode(8000)});
    receiver.answerSection(0, {SimDownloadReply::of(8001)});
    int result = 0;
    std::string out = download(codeOf(2000), result);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(out, loaded() + "\nQuelo receiver timeout error.\n");
    const std::vector<ScriptedNetwork::Sent> sections = sentTo(dlport::SECTION);
    ASSERT_FALSE(sections.empty());
    EXPECT_EQ(network.nowMicros(), sections.back().atMicros);
}

// The three handshakes before took a second each.
TEST_F(CodeDownload, AHandshakeAnsweredAtTheFourthTryGoesOn) {
    silentFor[dlport::HANDSHAKE] = 3;
    int result = -2;
    download(codeOf(100), result);
    EXPECT_EQ(result, 0);
    std::vector<ScriptedNetwork::Sent> handshakes = sentTo(dlport::HANDSHAKE);
    ASSERT_EQ(handshakes.size(), 4u);
    for (size_t i = 1; i < handshakes.size(); ++i) {
        EXPECT_EQ(handshakes[i].atMicros - handshakes[i - 1].atMicros, DOWNLOAD_REQUEST_WAIT) << i;
    }
    EXPECT_EQ(receiver.record().code, codeOf(100));
}

// A silent receiver: each wait ends its time-out after the datagram it waits on, and the
// download goes on or ends as that step says.
TEST_F(CodeDownload, TheWaitOnASilentPortEndsAtItsTimeOut) {
    const struct {
        uint16_t port;
        size_t sends;
        long long timeout;
        int result;
        bool loads;
        std::string printed;  // after the loading line, when it comes
    } cases[] = {
        {dlport::REQUEST, 1, DOWNLOAD_REQUEST_WAIT, 0, true, std::string(COMPLETE) + STARTING},
        {dlport::HANDSHAKE, 6, DOWNLOAD_REQUEST_WAIT, -1, false, "Cannot connect to: " + std::string(RECEIVER) + "\n"},
        {dlport::SECTION, 1, DOWNLOAD_SECTION_WAIT, -1, true, "\nQuelo receiver timeout error.\n"},
        {dlport::START, 1, DOWNLOAD_SECTION_WAIT, 0, true, COMPLETE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.port);
        restart();
        silentFor[c.port] = INT_MAX;
        int result = -2;
        std::string out = download(codeOf(100), result);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(out, (c.loads ? loaded() : "") + c.printed);
        std::vector<ScriptedNetwork::Sent> waited = sentTo(c.port);
        ASSERT_EQ(waited.size(), c.sends);
        for (size_t i = 1; i < waited.size(); ++i) {
            EXPECT_EQ(waited[i].atMicros - waited[i - 1].atMicros, c.timeout) << i;
        }
        // The wait ends at the next datagram sent, or else with the download.
        long long ended = network.nowMicros();
        for (size_t i = firstSent; i < network.sent().size(); ++i) {
            if (network.sent()[i].atMicros > waited.back().atMicros) {
                ended = network.sent()[i].atMicros;
                break;
            }
        }
        EXPECT_EQ(ended - waited.back().atMicros, c.timeout);
    }
}

// The file is checked before the receiver hears anything.
TEST_F(CodeDownload, ABadFileIsRefusedBeforeAnythingIsSent) {
    const std::string tooLarge = writeFile("too-large", codeOf(100000));
    const std::string empty = writeFile("empty", {});
    const std::string missing = scratch.path("no-such-code-file");
    const struct {
        const char* file;
        std::string printed;
    } cases[] = {
        {nullptr, "\nInvalid code file provided for firmware update.\n"},
        {"", "\nInvalid code file provided for firmware update.\n"},
        {missing.c_str(), "\nInvalid code file provided for firmware update.\n"},
        {empty.c_str(), "\nInvalid code file provided for firmware update.\n"},
        {tooLarge.c_str(), "Error reading file: " + tooLarge + "\n"},
        {scratch.path().c_str(), "Error reading file: " + scratch.path() + "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file == nullptr ? "(none)" : c.file);
        CaptureStdout();
        EXPECT_EQ(DownLoad(c.file, RECEIVER), -1);
        EXPECT_EQ(GetCapturedStdout(), c.printed);
    }
    EXPECT_TRUE(network.sent().empty());
    EXPECT_EQ(network.openSockets(), 0u);
}

TEST_F(CodeDownload, AMalformedTokenSendsNothing) {
    SecretsEnvironment environment;
    environment.set(ReceiverSecrets::DOWNLOAD_TOKEN_VARIABLE, "0011");
    RecordingReport report;
    int result = 0;
    std::string out = download(codeOf(100), result);
    EXPECT_EQ(result, DOWNLOAD_NOT_SENT);
    EXPECT_EQ(out, "");
    EXPECT_EQ(report.events, std::vector<std::string>{"settingRefused TAVI_DOWNLOAD_TOKEN 18"});
    EXPECT_TRUE(network.sent().empty());
}

}  // namespace
