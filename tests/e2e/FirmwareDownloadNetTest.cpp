// -updatefirmware and the shell's "update firmware" run by the built binary against a
// simulated K62M28, on real sockets and the system's clock (each download waits its real ten
// seconds before the start); the download's exact sections and waits, the silent handshake and
// the K83M29's download are pinned in process, on the virtual clock. A test that downloads takes a network namespace of its own
// (inside the test namespace): the download binds local port 6482, which other tests'
// receivers hold.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "E2ESupport.h"
#include "PrivateNetwork.h"
#include "ShellPty.h"
#include "support/FirmwareFixture.h"
#include "support/FixedPortNetwork.h"
#include "support/TaviRun.h"

namespace {

using namespace firmware;

class FirmwareDownloadNet : public ::testing::Test {
protected:
    void SetUp() override {
        if (!runnerKeepsFixedPortsFree()) {
            GTEST_SKIP() << FIXED_PORT_SKIP;
        }
        if (insideTestNamespace()) {
            ASSERT_TRUE(enterPrivateNetwork());
        }
        ASSERT_NO_FATAL_FAILURE(startWithTheFile());
    }

    void startWithTheFile() {
        ASSERT_NE(file.path(), "");
        sim = start("K62M28");
        expectCode(*sim, file);
    }

    std::unique_ptr<SimulatedK62Receiver> start(const std::string& model) {
        std::unique_ptr<SimulatedK62Receiver> made = k62(model);
        EXPECT_TRUE(made->start()) << made->error();
        if (!factoryBuilds(*made)) {
            ADD_FAILURE() << model << " is not in the factory's table";
        }
        return made;
    }

    TaviResult run(const SimulatedKTabReceiver& receiver, const std::vector<std::string>& switches,
                   const TaviRunOptions& options = TaviRunOptions()) {
        return runTavi(argumentsFor(receiver, switches), options);
    }

    std::string deviceDisplay(const SimulatedKTabReceiver& receiver) {
        return deviceDisplayIn(run(receiver, {"-shdev"}));
    }

    CodeFile file;
    std::unique_ptr<SimulatedK62Receiver> sim;
};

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
class FirmwareModelCheckNet : public FirmwareDownloadNet {
protected:
    void SetUp() override { startWithTheFile(); }
};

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
