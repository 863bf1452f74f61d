// The firmware download from the program's side against a simulated K62M28. Each test takes a
// network namespace of its own (inside the test namespace): the download binds local port
// 6482, which other tests' receivers hold on their addresses.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "PrivateNetwork.h"
#include "SimulatedK62Receiver.h"
#include "UdpSocket.h"
#include "codeDownload.h"

namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

bool insideTestNamespace() {
    const char* flag = getenv("TAVI_NETNS");
    return flag != nullptr && std::string(flag) == "1";
}

std::vector<uint8_t> codeOf(size_t n) {
    std::vector<uint8_t> code(n);
    for (size_t i = 0; i < n; ++i) {
        code[i] = static_cast<uint8_t>(i * 13 + i / 256);
    }
    return code;
}

class CodeDownloadNet : public ::testing::Test {
protected:
    void SetUp() override {
        if (insideTestNamespace()) {
            std::string why;
            ASSERT_TRUE(PrivateNetwork::enter(why)) << why;
        }
        setDownloadPause([this](unsigned seconds) { pauses.push_back(seconds); });
        startReceiver();
    }
    void TearDown() override {
        setDownloadPause([](unsigned seconds) { sleep(seconds); });
        for (const std::string& file : files) {
            remove(file.c_str());
        }
    }

    void startReceiver() {
        KTabSimConfig config;
        config.model = KTabSimModel::byName("K62M28");
        sim.reset(new SimulatedK62Receiver(config));
        ASSERT_TRUE(sim->start()) << sim->error();
    }

    std::string writeFile(const std::vector<uint8_t>& bytes) {
        char name[] = "/tmp/tavi-code-XXXXXX";
        int fd = mkstemp(name);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        close(fd);
        files.push_back(name);
        return name;
    }

    // Runs the download of bytes (the simulator expecting them); answers what it printed.
    std::string download(const std::vector<uint8_t>& bytes, int& result) {
        std::string file = writeFile(bytes);
        sim->scriptDownload([&](SimCodeDownload& d) { d.expectCode(bytes); });
        lastFile = file;
        CaptureStdout();
        result = DownLoad(file.c_str(), sim->address().c_str());
        return GetCapturedStdout();
    }

    std::string loaded() const { return "\nLoading: " + lastFile + "\n"; }

    std::unique_ptr<SimulatedK62Receiver> sim;
    std::vector<unsigned> pauses;
    std::vector<std::string> files;
    std::string lastFile;
};

// Sections of at most 1200 bytes, sectionLength in words rounded down, the last one short.
TEST_F(CodeDownloadNet, TheFileGoesInSectionsThenTheCodeIsStarted) {
    const struct {
        size_t bytes;
        size_t sections;
        size_t lastDatagram;
    } cases[] = {{99999, 84, 405}, {2501, 3, 107}, {1200, 1, 1206}, {1, 1, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        startReceiver();
        pauses.clear();
        int result = -2;
        std::string out = download(codeOf(c.bytes), result);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(out, loaded() + "Download complete.  Please wait...\nStarting new firmware ...\n");
        EXPECT_EQ(pauses, std::vector<unsigned>{10});

        SimDownloadRecord record = sim->downloadRecord();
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
        std::vector<SimDatagram> starts = sim->received(dlport::START);
        ASSERT_EQ(starts.size(), 1u);
        EXPECT_EQ(starts[0].bytes, (std::vector<uint8_t>{0x19, 0x00}));
        std::vector<SimDatagram> requests = sim->received(dlport::REQUEST);
        ASSERT_EQ(requests.size(), 1u);
        std::vector<uint8_t> request(26, 0);
        for (int i = 0; i < 4; ++i) {
            request[i] = sim->tables().network.ip[i];
        }
        EXPECT_EQ(requests[0].bytes, request);
        EXPECT_EQ(requests[0].peerPort, dlport::LOCAL);
    }
}

TEST_F(CodeDownloadNet, EachReplyCodeEndsOrContinuesAsItMeans) {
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
        startReceiver();
        sim->scriptDownload([&](SimCodeDownload& d) { d.answerSection(0, {SimDownloadReply::of(c.code)}); });
        int result = 0;
        std::string out = download(codeOf(3000), result);
        EXPECT_EQ(result, -1);
        EXPECT_EQ(out, loaded() + c.printed);
        EXPECT_EQ(sim->downloadRecord().sectionSizes.size(), 1u) << "no section after a refusal";
        EXPECT_TRUE(sim->received(dlport::START).empty());
    }
    EXPECT_TRUE(pauses.empty());
}

TEST_F(CodeDownloadNet, CompleteBeforeTheLastSectionStartsTheCodeAndNoApplicationIsTold) {
    sim->scriptDownload([](SimCodeDownload& d) {
        d.answerSection(0, {SimDownloadReply::of(8001)});
        d.answerStart({SimDownloadReply::of(8009)});
    });
    int result = -2;
    std::string out = download(codeOf(3000), result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(out, loaded() + "Download complete.  Please wait...\nThis Quelo receiver has no application code installed.\n");
    EXPECT_EQ(sim->downloadRecord().sectionSizes.size(), 1u);
}

// The receiver took every section but never said the code is complete: not a success.
TEST_F(CodeDownloadNet, EverySectionTakenWithoutCompleteIsAFailure) {
    sim->scriptDownload([](SimCodeDownload& d) { d.answerSection(1, {SimDownloadReply::of(8000)}); });
    int result = 0;
    std::string out = download(codeOf(2000), result);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(out, loaded() + "\nDownload not confirmed by receiver.\n");
    EXPECT_EQ(sim->downloadRecord().sectionSizes.size(), 2u);
    EXPECT_TRUE(sim->received(dlport::START).empty());
    EXPECT_TRUE(pauses.empty());
}

// Forged or foreign replies, and one too short for a code, are skipped; the receiver's own
// reply from the port addressed counts.
TEST_F(CodeDownloadNet, OnlyTheReceiversReplyFromThePortAddressedCounts) {
    using From = SimDownloadReply::From;
    sim->scriptDownload([](SimCodeDownload& d) {
        d.answerSection(0, {{From::OTHER_ADDRESS, 8001, 2, 1}, {From::OTHER_PORT, 8005, 2, 1},
                            {From::RECEIVER, 0, 1, 1}, SimDownloadReply::of(8000)});
    });
    int result = -2;
    std::string out = download(codeOf(2000), result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(out, loaded() + "Download complete.  Please wait...\nStarting new firmware ...\n");
    EXPECT_EQ(sim->downloadRecord().sectionSizes.size(), 2u);
}

TEST_F(CodeDownloadNet, AHundredForeignRepliesInARowEndTheWait) {
    using From = SimDownloadReply::From;
    sim->scriptDownload([](SimCodeDownload& d) {
        d.answerSection(0, {{From::OTHER_PORT, 8000, 2, 100}, SimDownloadReply::of(8001)});
    });
    int result = 0;
    std::string out = download(codeOf(2000), result);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(out, loaded() + "\nQuelo receiver timeout error.\n");
}

TEST_F(CodeDownloadNet, AHandshakeAnsweredAtTheFourthTryGoesOn) {
    SimFaults faults;
    faults.dropFirst = 3;
    sim->setFaults(dlport::HANDSHAKE, faults);
    int result = -2;
    std::string out = download(codeOf(100), result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(sim->received(dlport::HANDSHAKE).size(), 4u);
    EXPECT_EQ(sim->downloadRecord().code, codeOf(100));
}

// The file is checked before the receiver hears anything.
TEST_F(CodeDownloadNet, ABadFileIsRefusedBeforeAnythingIsSent) {
    char directory[] = "/tmp/tavi-dir-XXXXXX";
    ASSERT_NE(mkdtemp(directory), nullptr);
    const std::string tooLarge = writeFile(codeOf(100000));
    const std::string empty = writeFile({});
    const struct {
        const char* file;
        std::string printed;
    } cases[] = {
        {nullptr, "\nInvalid code file provided for firmware update.\n"},
        {"", "\nInvalid code file provided for firmware update.\n"},
        {"/tmp/tavi-no-such-code-file", "\nInvalid code file provided for firmware update.\n"},
        {empty.c_str(), "\nInvalid code file provided for firmware update.\n"},
        {tooLarge.c_str(), "Error reading file: " + tooLarge + "\n"},
        {directory, "Error reading file: " + std::string(directory) + "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file == nullptr ? "(none)" : c.file);
        CaptureStdout();
        EXPECT_EQ(DownLoad(c.file, sim->address().c_str()), -1);
        EXPECT_EQ(GetCapturedStdout(), c.printed);
    }
    rmdir(directory);
    EXPECT_TRUE(sim->received(dlport::REQUEST).empty());
    EXPECT_TRUE(sim->received(dlport::HANDSHAKE).empty());
}

TEST_F(CodeDownloadNet, AMalformedTokenSendsNothing) {
    const char* saved = getenv("TAVI_DOWNLOAD_TOKEN");
    setenv("TAVI_DOWNLOAD_TOKEN", "0011", 1);
    testing::internal::CaptureStderr();
    int result = 0;
    std::string out = download(codeOf(100), result);
    std::string err = testing::internal::GetCapturedStderr();
    if (saved != nullptr) {
        setenv("TAVI_DOWNLOAD_TOKEN", saved, 1);
    } else {
        unsetenv("TAVI_DOWNLOAD_TOKEN");
    }
    EXPECT_EQ(result, -1);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "tavi: TAVI_DOWNLOAD_TOKEN must be 18 hexadecimal digits; its value is not used.\n");
    EXPECT_TRUE(sim->datagrams().empty());
}

// The download's port is its own: another program holding it, even with address reuse, makes
// every step fail at once.
TEST_F(CodeDownloadNet, APortHeldByAnotherSocketFailsWithoutSending) {
    UdpSocket holder = UdpSocket::bound(dlport::LOCAL, false, true);
    ASSERT_TRUE(holder.isOpen());
    const std::string socketFailed = "Failed to establish socket! : 2\n";
    std::string expected = socketFailed + "Cannot create socket for DL request\n";
    for (int i = 0; i < 6; ++i) {
        expected += socketFailed + "Cannot Create Socket = -1\n";
    }
    expected += "Cannot connect to: " + sim->address() + "\n";
    int result = 0;
    std::string out = download(codeOf(100), result);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(out, expected);
    EXPECT_TRUE(sim->datagrams().empty());
}

}  // namespace
