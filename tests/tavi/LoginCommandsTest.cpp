/*
 * Runs the login, logout, reboot, password and IP address commands against a recording receiver
 * and checks the exact text printed, the result code and the calls the receiver logged. A test
 * puts its receiver in place with logIn, sets flags such as linkUp or applyAnswer that script its
 * answers, then runs the command through printed, which returns the text and fills in the result.
 * The globals hdev and loggedIn are the state that fixture and commands share, so many tests check
 * them after the command as well.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "CommandPreamble.h"
#include "LoginCommands.h"
#include "support/VectorRegisterFill.h"
#include "tavi/RecordingReceiverFixture.h"

namespace {

// The tests compare whole strings, so the two spaces after the first full stop count.
const char* const NOT_LOGGED_IN = "\nError: Not logged in to any device.  Use LOGIN command.\n";

// Has no RESET_PACKET word, so a test that needs a reboot to get past the model check adds it.
Words networkModel() {
    return {{DEVICE_TYPE, W_DEVICE_TYPE}, {RECEIVER_IP, W_ADDRESS_IDENTIFIER}, {SUBNET_MASK, W_TEXT_SETTING}};
}

class LoginCommandsTest : public RecordingReceiverTest {
protected:
    // Runs setip_command on a receiver the command may delete: ownership passes to the
    // command layer, and comes back when the command kept it.
    std::string setip(const char* address, const char* mask, int& result) {
        // release() empties the fixture's pointer, so a receiver deleted by the command is not
        // deleted again when the fixture ends.
        RecordingReceiver* kept = receiver.release();
        std::string out = printed([&] { return setip_command(address, mask); }, result);
        // If hdev still points at the receiver, the command did not end the login; the fixture
        // owns it again and the test's reference to it stays usable. Otherwise the fixture's
        // pointer stays empty.
        if (hdev == kept) {
            receiver.reset(kept);
        }
        return out;
    }
};

TEST_F(LoginCommandsTest, CommandsNeedALogin) {
    int result = 0;
    EXPECT_EQ(NOT_LOGGED_IN, printed([] { return reboot_command(); }, result));
    EXPECT_EQ(-1, result);
    EXPECT_EQ(NOT_LOGGED_IN, printed([] { return setpassword_command("newpass"); }, result));
    EXPECT_EQ(-1, result);
    // Called directly and not through setip: with no receiver there is no ownership to hand over.
    EXPECT_EQ(NOT_LOGGED_IN, printed([] { return setip_command("10.0.0.5", "255.255.255.0"); }, result));
    EXPECT_EQ(-1, result);
}

TEST_F(LoginCommandsTest, ASilentReceiverIsReportedAfterTheReconnectFails) {
    RecordingReceiver& r = logIn(networkModel());
    r.linkUp = false;
    // Both flags are needed. linkUp makes connected() answer false, and reconnectFails makes
    // numConfigPorts() report one port instead of none, so the reconnect has a port to try.
    r.reconnectFails = true;
    int result = 0;
    EXPECT_EQ("\nDevice is not responding.\n", printed([] { return reboot_command(); }, result));
    EXPECT_EQ(-1, result);
}

TEST_F(LoginCommandsTest, RebootOfAModelWithoutResetIsNotAvailable) {
    logIn(networkModel());
    int result = 0;
    EXPECT_EQ("\nCommand not available for this receiver model.\n", printed([] { return reboot_command(); }, result));
    EXPECT_EQ(-1, result);
}

TEST_F(LoginCommandsTest, RebootWithoutAnAnswerSaysSoAndFails) {
    Words words = networkModel();
    // With this capability the command gets past the model check, and its result depends on what
    // reset() answers.
    words.push_back({RESET_PACKET, W_CAPABILITY});
    logIn(words);
    int result = 0;
    EXPECT_EQ("\nReceiver is not responding.\n", printed([] { return reboot_command(); }, result));
    EXPECT_EQ(-1, result);
    // A reboot that got no answer does not end the login.
    EXPECT_TRUE(loggedIn);
}

TEST_F(LoginCommandsTest, SetipChecksItsArgumentsBeforeTheLink) {
    RecordingReceiver& r = logIn(networkModel());
    int result = 0;
    // 253 is 11111101 in binary: a zero bit stands between ones, so the mask is not contiguous.
    EXPECT_EQ("Invalid receiver IP address or net mask specified.\n",
              setip("10.0.0.5", "255.255.255.253", result));
    EXPECT_EQ(-1, result);
    EXPECT_EQ("Invalid receiver IP address or net mask specified.\n", setip("10.0.0.5x", "255.255.255.0", result));
    // No call of connected() and an empty log show that both refusals came before the link was
    // checked or a value stored.
    EXPECT_EQ(0, r.connectedCalls);
    EXPECT_TRUE(r.log.empty());
}

TEST_F(LoginCommandsTest, AFailedSetipLeavesNothingPending) {
    RecordingReceiver& r = logIn(networkModel());
    // The current values differ from those requested, so a pending value left behind would show in
    // the last check.
    r.setCurrent(RECEIVER_IP, "10.0.0.9");
    r.setCurrent(SUBNET_MASK, "255.255.255.0");
    // A failed apply() leaves the dirty marks as they are, so clearing them is up to the command.
    r.applyAnswer = false;
    int result = 0;
    EXPECT_EQ("\nIP address configuration failed.\a \n", setip("10.0.0.5", "255.255.0.0", result));
    EXPECT_EQ(-1, result);
    EXPECT_TRUE(loggedIn);
    EXPECT_EQ(hdev, receiver.get());
    EXPECT_EQ((std::vector<std::string>{"cancel RECEIVER_IP", "cancel SUBNET_MASK"}), events("cancel"));
    EXPECT_TRUE(dirtyParameters().empty());
    // After the cancel, a PENDING read gives the current address again, not 10.0.0.5.
    EXPECT_EQ("10.0.0.9", r.getParameter(RECEIVER_IP, PENDING).asString());
}

TEST_F(LoginCommandsTest, ASuccessfulSetipSendsTheCanonicalAddressAndEndsTheLogin) {
    logIn(networkModel());
    // Starts at -1 so that the 0 checked below must come from the command.
    int result = -1;
    EXPECT_EQ("\nIP address configuration OK \n", setip("010.000.000.005", "255.255.255.000", result));
    EXPECT_EQ(0, result);
    EXPECT_EQ(nullptr, hdev);
    EXPECT_FALSE(loggedIn);
    int after = 0;
    EXPECT_EQ(NOT_LOGGED_IN, printed([] { return reboot_command(); }, after));
}

TEST_F(LoginCommandsTest, SetipSendsWhatItChecked) {
    RecordingReceiver& r = logIn(networkModel());
    r.applyAnswer = false;
    int result = 0;
    setip("010.000.000.005", "255.255.255.000", result);
    // Leading zeros do not make an octet octal: 010 is sent as 10, not 8, and 000 as 0.
    EXPECT_EQ((std::vector<std::string>{"set RECEIVER_IP=10.0.0.5", "set SUBNET_MASK=255.255.255.0"}), events("set"));
}

TEST_F(LoginCommandsTest, SetipRefreshesTheStatusBeforeItStores) {
    RecordingReceiver& r = logIn(networkModel());
    r.applyAnswer = false;
    r.echoEvents = true;
    int result = 0;
    // rfind from position 0 can match only at the start, so this is a prefix check; the failure
    // text printed after the apply is left open.
    EXPECT_EQ(setip("10.0.0.5", "255.255.255.0", result).rfind(
                  "<getStatus><updateStatus><set RECEIVER_IP=10.0.0.5><set SUBNET_MASK=255.255.255.0><apply>", 0),
              0u);
}

TEST_F(LoginCommandsTest, ARefusedPasswordChangeIsAnError) {
    logIn(networkModel());
    int result = 0;
    EXPECT_EQ("\n\aError changing password.\n", printed([] { return setpassword_command("newpass"); }, result));
    EXPECT_EQ(-1, result);
    EXPECT_EQ("\n\aError changing password.\n", printed([] { return setpassword_command(""); }, result));
}

#if defined(__x86_64__)
// A receiver that keeps what the vector registers hold as a change of password reaches it.
class RegistersAtTheChange : public RecordingReceiver {
public:
    explicit RegistersAtTheChange(Words words) : RecordingReceiver(std::move(words)) {}

    bool changePassword(char*, unsigned char*) override {
        widestVectorRegisters().store(registers.data());
        return true;
    }

    // Static, so the test can size it before the call and read it afterwards. The store writes
    // through data(), so it must already hold width.bytes * width.count bytes.
    static std::vector<unsigned char> registers;
};

std::vector<unsigned char> RegistersAtTheChange::registers;

// The key's hold lasts until the receiver has answered, and a given password ends no other hold
// before the change goes out: what the key's reading left in the vector registers (a lane of
// them all, here) is cleared before the exchange, where a signal tavi lives through (SIGCONT,
// SIGTSTP) would write it into its frame.
TEST_F(LoginCommandsTest, AGivenPasswordsChangeFindsNothingOfTheKeysReadingInTheVectorRegisters) {
    const VectorRegisterWidth& width = widestVectorRegisters();
    RegistersAtTheChange::registers.assign(width.bytes * width.count, 0);
    receiver.reset(new RegistersAtTheChange(networkModel()));
    hdev = receiver.get();
    loggedIn = true;
    // These 16 characters fill one 128-bit lane.
    const unsigned char* lane = reinterpret_cast<const unsigned char*>("k3Y-r34dk3Y-r34d");
    ::testing::internal::CaptureStdout();
    // The temporary vector lives until the end of the full expression, so its storage lasts for
    // the whole call. Its contents are not checked; the copy that counts is the one taken inside
    // changePassword.
    width.fillCallAndStore(lane, [] { setpassword_command("n3wPass"); }, std::vector<unsigned char>(
        width.bytes * width.count).data());
    // The success line shows that changePassword was reached. Without that, registers would still
    // hold only zeros and the next check would prove nothing.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "\nPassword changed successfully.\n");
    EXPECT_EQ(firstLaneHolding(width, RegistersAtTheChange::registers, lane), "");
}
#endif

TEST_F(LoginCommandsTest, LogoutWithoutAReceiverSucceeds) {
    EXPECT_EQ(0, logout_command());
    EXPECT_EQ(nullptr, hdev);
}

TEST_F(LoginCommandsTest, LoginRefusesAnInvalidAddressWithoutTraffic) {
    // Each text breaks a different rule: a last number of 0, a first number of 0, a number above
    // 255, and text after the last number.
    for (const char* text : {"192.168.1.0", "0.1.2.3", "256.1.1.1", "10.0.0.5junk"}) {
        int result = 0;
        EXPECT_EQ(std::string("Invalid receiver IP address specified: ") + text + ".\n",
                  printed([&] { return login_command(text, 1000, false, "password"); }, result));
        EXPECT_EQ(-1, result);
        EXPECT_FALSE(loggedIn);
    }
    int result = 0;
    // A null address is reported like an empty one, so the full stop follows the colon and space
    // directly.
    EXPECT_EQ("Invalid receiver IP address specified: .\n",
              printed([] { return login_command(nullptr, 1000, false, "password"); }, result));
}

}  // namespace
