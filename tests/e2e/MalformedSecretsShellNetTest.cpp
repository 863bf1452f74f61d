// The shell's "reboot" and "set password" with their firmware settings malformed, by the built
// tavi against a simulated K62M20: each says on the terminal that its request was not sent,
// neither calls the receiver silent, the password change asks for no new password, nothing
// reaches the receiver, and the shell stays up. The one-shot switches are pinned in process,
// family by family (MalformedSecretsTest.cpp).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <memory>
#include <string>

#include "ReceiverSecrets.h"
#include "ShellPty.h"
#include "SimulatedK62Receiver.h"
#include "support/FactoryBuilds.h"
#include "support/SecretsEnvironment.h"

namespace {

const char* const PASSWORD = "secret";

TEST(MalformedSecretsShellNet, RebootAndSetPasswordSayTheyDidNotSend) {
    KTabSimConfig config;
    config.model = KTabSimModel::byName("K62M20");
    config.password = PASSWORD;
    SimulatedK62Receiver sim(config);
    ASSERT_TRUE(sim.start()) << sim.error();
    ASSERT_TRUE(factoryBuilds(sim));
    SecretsEnvironment secrets;  // the shell inherits it
    secrets.set(ReceiverSecrets::RESET_WORD_VARIABLE, "RSET");
    secrets.set(ReceiverSecrets::TRANSPORT_KEY_VARIABLE, "");

    ShellPty shell({"-ip", sim.address(), "-pw", PASSWORD});
    ASSERT_TRUE(shell.started());
    const std::string prompt = "TAVI " + sim.address() + "> ";
    size_t at = shell.waitFor(prompt);
    ASSERT_NE(at, std::string::npos) << shell.output();

    shell.type("reboot\n");
    size_t from = at;
    at = shell.waitFor(onTerminal("tavi: TAVI_RESET_WORD must be 8 hexadecimal digits; its value is not used.\n"
                                  "tavi: the reset request was not sent.\n"),
                       at);
    ASSERT_NE(at, std::string::npos) << shell.output();
    // A reset that was not sent leaves the prompt as it was, and the login.
    at = shell.waitFor(onTerminal("\n") + prompt, at);
    ASSERT_NE(at, std::string::npos) << shell.output();

    shell.type("set password\n");
    at = shell.waitFor(onTerminal("tavi: TAVI_TRANSPORT_KEY must be 32 hexadecimal digits; its value is not used.\n"
                                  "tavi: the password change request was not sent.\n\n\aError changing password.\n"),
                       at);
    ASSERT_NE(at, std::string::npos) << shell.output();
    at = shell.waitFor(prompt, at);
    ASSERT_NE(at, std::string::npos) << shell.output();

    shell.type("exit\n");
    int status = shell.waitForExit();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const std::string typed = shell.output().substr(from);
    EXPECT_EQ(typed.find("not responding"), std::string::npos) << typed;
    EXPECT_EQ(typed.find("New password"), std::string::npos) << typed;
    EXPECT_TRUE(sim.received(ktabport::RESET).empty());
    EXPECT_TRUE(sim.received(ktabport::SET_PASSWORD).empty());
}

}  // namespace
