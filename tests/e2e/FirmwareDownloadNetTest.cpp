// -updatefirmware and the shell's "update firmware" run by the built binary against a
// simulated K62M28. A test that downloads takes a network namespace of its own (inside the
// test namespace): the download binds local port 6482, which other tests' receivers hold.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "E2ESupport.h"
#include "PrivateNetwork.h"
#include "ShellPty.h"
#include "SimulatedK62Receiver.h"
#include "SimulatedK83M29Receiver.h"
#include "TaviRun.h"
#include "support/FixedPortNetwork.h"

namespace {

const char PASSWORD[] = "secret";
const char LOADING[] = "\nLoading: ";
const char COMPLETE[] = "Download complete.  Please wait...\n";
const char STARTING[] = "Starting new firmware ...\n";
// -updatefirmware runs last, after the empty line every one-shot run prints.
const char RUN_LINE[] = "\n";

std::vector<uint8_t> codeOf(size_t n) {
    std::vector<uint8_t> code(n);
    for (size_t i = 0; i < n; ++i) {
        code[i] = static_cast<uint8_t>(i * 31 + 7);
    }
    return code;
}

class FirmwareDownloadNet : public ::testing::Test {
protected:
    void SetUp() override {
        if (!runnerKeepsFixedPortsFree()) {
            GTEST_SKIP() << FIXED_PORT_SKIP;
        }
        if (insideTestNamespace()) {
            ASSERT_TRUE(enterPrivateNetwork());
        }
        startAndWriteFile();
    }

    void startAndWriteFile() {
        sim = start("K62M28");
        code = codeOf(2500);
        char name[] = "/tmp/tavi-firmware-XXXXXX";
        int fd = mkstemp(name);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, code.data(), code.size()), static_cast<ssize_t>(code.size()));
        close(fd);
        file = name;
        sim->scriptDownload([this](SimCodeDownload& d) { d.expectCode(code); });
    }
    void TearDown() override { remove(file.c_str()); }

    std::unique_ptr<SimulatedK62Receiver> start(const std::string& model) {
        KTabSimConfig config;
        config.model = KTabSimModel::byName(model);
        config.password = PASSWORD;
        std::unique_ptr<SimulatedK62Receiver> made(new SimulatedK62Receiver(config));
        EXPECT_TRUE(made->start()) << made->error();
        if (!factoryBuilds(*made)) {
            ADD_FAILURE() << model << " is not in the factory's table";
        }
        return made;
    }

    TaviResult run(const SimulatedKTabReceiver& receiver, const std::vector<std::string>& switches,
                   const TaviRunOptions& options = TaviRunOptions()) {
        std::vector<std::string> arguments = {"-ip", receiver.address(), "-pw", PASSWORD};
        arguments.insert(arguments.end(), switches.begin(), switches.end());
        return runTavi(arguments, options);
    }

    // What -shdev prints for the receiver, without the run's own empty line after it.
    std::string deviceDisplay(const SimulatedKTabReceiver& receiver) {
        TaviResult shown = run(receiver, {"-shdev"});
        EXPECT_EQ(shown.status, 0) << shown.out << shown.err;
        EXPECT_EQ(shown.out.back(), '\n');
        return shown.out.substr(0, shown.out.size() - 1);
    }

    void expectWholeFileTaken() { expectWholeFileTaken(*sim); }
    void expectWholeFileTaken(const SimulatedKTabReceiver& receiver) {
        SimDownloadRecord record = receiver.downloadRecord();
        EXPECT_EQ(record.problem, "");
        EXPECT_EQ(record.sectionSizes, (std::vector<size_t>{1206, 1206, 106}));
        EXPECT_EQ(record.code, code);
        EXPECT_EQ(record.starts, 1);
    }

    std::unique_ptr<SimulatedK62Receiver> sim;
    std::vector<uint8_t> code;
    std::string file;
};

TEST_F(FirmwareDownloadNet, TheSwitchLoadsStartsAndShowsTheDevice) {
    const std::string display = deviceDisplay(*sim);
    TaviResult result = run(*sim, {"-updatefirmware", file});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, RUN_LINE + std::string(LOADING) + file + "\n" + COMPLETE + STARTING + display);
    EXPECT_EQ(result.err, "");
    expectWholeFileTaken();
    std::vector<SimDatagram> sections = sim->received(dlport::SECTION);
    ASSERT_EQ(sections.size(), 3u);
    // sectionLength in words: 600, 600, then 100 bytes as 50.
    EXPECT_EQ(sections[2].bytes[4], 0);
    EXPECT_EQ(sections[2].bytes[5], 50);
}

// A run whose standard input is closed: descriptor 0 may become a socket and still works.
TEST_F(FirmwareDownloadNet, TheDownloadWorksWithStandardInputClosed) {
    const std::string display = deviceDisplay(*sim);
    TaviRunOptions options;
    options.closeStdin = true;
    TaviResult result = run(*sim, {"-updatefirmware", file}, options);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, RUN_LINE + std::string(LOADING) + file + "\n" + COMPLETE + STARTING + display);
    expectWholeFileTaken();
}

TEST_F(FirmwareDownloadNet, ASilentHandshakeEndsWithinSixTries) {
    const std::string display = deviceDisplay(*sim);
    SimFaults silent;
    silent.silent = true;
    sim->setFaults(dlport::HANDSHAKE, silent);
    TaviResult result = run(*sim, {"-updatefirmware", file});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, RUN_LINE + std::string("Cannot connect to: ") + sim->address() + "\n" + display);
    EXPECT_EQ(sim->received(dlport::REQUEST).size(), 1u);
    EXPECT_EQ(sim->received(dlport::HANDSHAKE).size(), 6u);
    EXPECT_TRUE(sim->received(dlport::SECTION).empty());
}

TEST_F(FirmwareDownloadNet, AK83M29PassesTheModelCheckAndTakesTheCode) {
    K83M29SimConfig config;
    config.password = PASSWORD;
    SimulatedK83M29Receiver k83m29(config);
    ASSERT_TRUE(k83m29.start()) << k83m29.error();
    k83m29.scriptDownload([this](SimCodeDownload& d) { d.expectCode(code); });
    const std::string display = deviceDisplay(k83m29);
    TaviResult result = run(k83m29, {"-updatefirmware", file});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, RUN_LINE + std::string(LOADING) + file + "\n" + COMPLETE + STARTING + display);
    expectWholeFileTaken(k83m29);
}

// The model check ends the command before the download opens its port: this test needs no
// network of its own.
class FirmwareModelCheckNet : public FirmwareDownloadNet {
protected:
    void SetUp() override { startAndWriteFile(); }
};

TEST_F(FirmwareModelCheckNet, AReceiverWithoutTheDownloadIsRefused) {
    std::unique_ptr<SimulatedK62Receiver> k62 = start("K62");
    TaviResult result = run(*k62, {"-updatefirmware", file});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, RUN_LINE + std::string("\nCommand not available for this receiver model.\n"));
}

TEST_F(FirmwareDownloadNet, TheShellsUpdateFirmwareLoadsTheFile) {
    ShellPty shell({sim->address()});
    ASSERT_TRUE(shell.started());
    const std::string prompt = "TAVI " + sim->address() + "> ";
    ASSERT_NE(shell.waitFor("Password: "), std::string::npos) << shell.output();
    shell.type(std::string(PASSWORD) + "\n");
    size_t at = shell.waitFor(prompt);
    ASSERT_NE(at, std::string::npos) << shell.output();

    shell.type("up f\n");
    at = shell.waitFor("\r\nupdate firmware <firmware-code-file>\r\nUpdates receiver firmware using given code file.",
                       at);
    ASSERT_NE(at, std::string::npos) << shell.output();
    shell.type("update firmware " + file + "\n");
    for (const std::string& text :
         {"\r\nLoading: " + file + "\r\n", std::string("Download complete.  Please wait...\r\n"),
          std::string("Starting new firmware ...\r\n"), std::string("Device Type:"), prompt}) {
        at = shell.waitFor(text, at, 20000);
        ASSERT_NE(at, std::string::npos) << "waited for " << text << " in:\n" << shell.output();
    }
    shell.type("exit\n");
    shell.waitForExit();
    expectWholeFileTaken();
}

}  // namespace
