// tavi at its shell's prompt, the job of an interactive bash on a pseudo-terminal, started with
// SIGHUP ignored as under nohup; then the terminal hangs up. tavi reads the end of its input and
// ends. bash, ending on its SIGHUP meanwhile, has the kernel send the process group that held the
// terminal a SIGHUP and a SIGCONT, which may come as tavi ends; the sanitized build's leak check
// at exit, which stops every thread first, must end all the same.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "E2ESupport.h"
#include "ShellPty.h"
#include "SimulatedK62Receiver.h"
#include "StartedK62Receiver.h"
#include "support/NoIgnoredSignals.h"

namespace {

const char PASSWORD[] = "secret";
const char ENTER[] = "\r";
// tavi ends within a fraction of a second after the hang-up, sanitized too (its leak check
// included); far longer is a run that will not end.
const int END_MS = 30000;
// Each round a terminal of its own; the SIGCONT and the end of tavi meet only now and then.
const int ROUNDS = 40;

TEST(ShellPtyHangUpNet, TaviIgnoringSigHupEndsWhenItsTerminalHangsUp) {
    std::unique_ptr<SimulatedK62Receiver> sim;
    ASSERT_NO_FATAL_FAILURE(startK62Receiver(sim, PASSWORD));
    const std::string prompt = "TAVI " + sim->address() + "> ";
    for (int round = 0; round < ROUNDS; ++round) {
        std::unique_ptr<ShellPty> bash;
        {
            NoIgnoredSignals asFromALogin;
            bash = ShellPty::interactiveBash();
        }
        ASSERT_TRUE(bash->started());
        ASSERT_NE(bash->waitFor(ShellPty::BASH_PROMPT), std::string::npos) << bash->output();
        bash->type("(trap '' HUP; exec tavi " + sim->address() + ")" + ENTER);
        ASSERT_GT(bash->jobStarted(), 0) << bash->output();
        ASSERT_NE(bash->waitFor("Password: "), std::string::npos) << bash->output();
        bash->type(std::string(PASSWORD) + ENTER);
        ASSERT_NE(bash->waitFor(prompt), std::string::npos) << bash->output();

        bash->hangUp();
        ASSERT_TRUE(bash->jobGone(END_MS)) << "round " << round << ", tavi still running:"
                                           << bash->jobTasksDescribed();
    }
}

}  // namespace
