// The built tavi started with one of its standard streams closed, as a cron job or a wrapper
// may start it, against a simulated K83M42: no socket takes descriptor 0, 1 or 2, so the
// receiver gets only its protocol's datagrams, never the shell's echo, its prompt, a display
// or a message meant for the terminal, and the shell does not take the receiver's replies for
// keys.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "K83SimSdt.h"
#include "ShellPty.h"
#include "SimulatedK83Receiver.h"
#include "support/CaseNames.h"
#include "support/SecretsEnvironment.h"
#include "support/TaviRun.h"

namespace {

const char* const PASSWORD = "secret";
const int RUN_TIMEOUT_MS = 10000;
const int POLL_STEP_MS = 20;

// Texts the program writes on its standard streams, none of which may reach the receiver.
const char* const TERMINAL_TEXTS[] = {"TAVI", "Device Type", "Parameter", "Invalid", "Error", PASSWORD};

enum class Front {
    COMMAND_LINE,  // one-shot, or the shell with its input piped: the login switches and the input
    TERMINAL,      // the shell on a terminal, logging in at the prompt, then the keys typed
};

struct ClosedStreamCase {
    const char* name;
    int closed;
    Front front;
    std::vector<std::string> switches;  // after -ip and -pw
    std::string keys;                   // standard input, or typed after the password
    int status;
};

void PrintTo(const ClosedStreamCase& c, std::ostream* os) {
    *os << c.name;
}

const ClosedStreamCase CASES[] = {
    {"OneShotWithoutStandardInput", STDIN_FILENO, Front::COMMAND_LINE, {"-shdev", "-shlan"}, "", 0},
    // More than one buffer of output, so that some is written while the link is open.
    {"OneShotWithoutStandardOutput", STDOUT_FILENO, Front::COMMAND_LINE,
     {"-shdev", "-shlan", "-shsat", "-shtun", "-shlnb", "-shtraf", "-shguide", "-xmlstatus"}, "", 0},
    // The transport key is malformed: the refusal is written on standard error after the login.
    {"OneShotWithoutStandardError", STDERR_FILENO, Front::COMMAND_LINE, {"-shdev", "-setpassword", "newpass"}, "", 1},
    // The shell meets the end of its input at once.
    {"ShellWithoutStandardInput", STDIN_FILENO, Front::COMMAND_LINE, {}, "", 0},
    {"ShellWithoutStandardOutput", STDOUT_FILENO, Front::TERMINAL, {}, "show device\nsh lan\nbogus\nexit\n", 0},
    {"ShellWithoutStandardError", STDERR_FILENO, Front::COMMAND_LINE, {}, "symbolrate 1e999\nshow device\nexit\n", 0},
};

// A guide of some length, in sections of ten services.
std::vector<std::vector<uint8_t>> programGuide() {
    const unsigned sections = 4;
    std::vector<std::vector<uint8_t>> guide;
    for (unsigned section = 0; section < sections; ++section) {
        std::vector<K83SimSdt::Service> services;
        for (uint16_t k = 1; k <= 10; ++k) {
            const uint16_t id = static_cast<uint16_t>(section * 10 + k);
            const std::string number = std::to_string(id);
            services.push_back({id, 1, "Provider " + number, "Service number " + number, false});
        }
        guide.push_back(K83SimSdt::section(section, sections - 1, services));
    }
    return guide;
}

bool holds(const std::vector<uint8_t>& bytes, const std::string& text) {
    return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}

// What the test sends each port once the run has ended.
const std::string END = "end";

bool isEnd(const SimDatagram& d, uint16_t testPort) {
    return d.direction == SimDirection::RECEIVED && d.peerPort == testPort &&
           std::string(d.bytes.begin(), d.bytes.end()) == END;
}

class ClosedStandardStreamNet : public ::testing::TestWithParam<ClosedStreamCase> {
protected:
    void SetUp() override {
        K83SimConfig config;
        config.password = PASSWORD;
        sim = std::make_unique<SimulatedK83Receiver>(config);
        sim->update([](K83SimState& s) { s.sdt = programGuide(); });
        ASSERT_TRUE(sim->start()) << sim->error();
        secrets.set(ReceiverSecrets::TRANSPORT_KEY_VARIABLE, "not hex");
    }

    // Runs the case; answers its exit status (-1 when it did not end by itself), with what the
    // program showed for the failure message.
    int run(std::string& shown) {
        const ClosedStreamCase& c = GetParam();
        if (c.front == Front::TERMINAL) {
            ShellPty shell({sim->address()}, c.closed);
            if (shell.waitFor("Password: ") == std::string::npos) {
                shown = shell.output();
                return -1;
            }
            shell.type(std::string(PASSWORD) + "\n");
            // The password prompt drops keys typed ahead: the shell takes them once the login
            // has read the receiver's tables.
            if (!loginRead()) {
                shown = shell.output();
                return -1;
            }
            shell.type(c.keys);
            const int status = shell.waitForExit();
            shown = shell.output();
            return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        std::vector<std::string> arguments = {"-ip", sim->address(), "-pw", PASSWORD};
        arguments.insert(arguments.end(), c.switches.begin(), c.switches.end());
        TaviRunOptions options;
        options.input = c.keys;
        options.timeoutMs = RUN_TIMEOUT_MS;
        options.closedDescriptor = c.closed;
        TaviResult result = runTavi(arguments, options);
        shown = result.out + result.err;
        return result.timedOut ? -1 : result.status;
    }

    // Waits until the login's last read, of the receiver's program tables, has arrived.
    bool loginRead() const {
        for (int waited = 0; waited < RUN_TIMEOUT_MS; waited += POLL_STEP_MS) {
            for (const SimDatagram& d : sim->received(sim->commandPort())) {
                if (d.bytes.size() >= 2 && (d.bytes[0] << 8 | d.bytes[1]) == k83op::GET_PSI) {
                    return true;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(POLL_STEP_MS));
        }
        return false;
    }

    // The receiver takes each port's datagrams in order: once a datagram of the test's own,
    // sent after the run to each port, is on record, so is everything the run sent. Answers
    // the port the test's datagrams come from, 0 when they could not be sent or never arrived.
    // The port is one the system chose, so one of the run's, free again since it ended, may be
    // the same: the test's datagrams are known by their bytes too.
    uint16_t recordedEverything() const {
        const int fd = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        socklen_t length = sizeof local;
        if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
            getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
            return 0;
        }
        // The ports the program's sockets are connected to; nothing answers on 8209.
        const uint16_t ports[] = {sim->commandPort(), SimulatedReceiver::DISCOVERY_PORT};
        for (uint16_t port : ports) {
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_port = htons(port);
            inet_pton(AF_INET, sim->address().c_str(), &to.sin_addr);
            sendto(fd, END.data(), END.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        }
        close(fd);
        const uint16_t own = ntohs(local.sin_port);
        for (int waited = 0; waited < RUN_TIMEOUT_MS; waited += POLL_STEP_MS) {
            size_t arrived = 0;
            for (const SimDatagram& d : sim->datagrams()) {
                arrived += isEnd(d, own) ? 1 : 0;
            }
            if (arrived == std::size(ports)) {
                return own;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(POLL_STEP_MS));
        }
        return 0;
    }

    SecretsEnvironment secrets;
    std::unique_ptr<SimulatedK83Receiver> sim;
};

TEST_P(ClosedStandardStreamNet, TheReceiverGetsOnlyItsProtocol) {
    std::string shown;
    EXPECT_EQ(run(shown), GetParam().status) << shown;
    const uint16_t testPort = recordedEverything();
    ASSERT_NE(testPort, 0);
    size_t received = 0;
    for (const SimDatagram& d : sim->datagrams()) {
        if (d.direction != SimDirection::RECEIVED || isEnd(d, testPort)) {
            continue;
        }
        ++received;
        EXPECT_EQ(d.verdict, SimVerdict::ACCEPTED) << "a datagram of " << d.bytes.size() << " bytes on port "
                                                   << d.localPort << ": "
                                                   << std::string(d.bytes.begin(), d.bytes.end());
        for (const char* text : TERMINAL_TEXTS) {
            EXPECT_FALSE(holds(d.bytes, text)) << "\"" << text << "\" reached port " << d.localPort;
        }
    }
    EXPECT_GT(received, 0u) << "the login reached the receiver";
    EXPECT_EQ(sim->snapshot().password, PASSWORD);
}

INSTANTIATE_TEST_SUITE_P(EachStream, ClosedStandardStreamNet, ::testing::ValuesIn(CASES), caseNameField);

}  // namespace
