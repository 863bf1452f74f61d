#include "LoginCommands.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "CommandOutput.h"
#include "CommandPreamble.h"
#include "ReceiverList.h"
#include "discovery/ReceiverSearch.h"
#include "ReceiverSecrets.h"
#include "RegisteredSecret.h"
#include "TableChangeLock.h"
#include "TerminalText.h"
#include "VectorRegisters.h"
#include "WireFormat.h"
#include "cli_secret_line.h"

namespace {

const int PASSWORD_PROMPTS = 3;
// The receivers keep the first 8 characters of a password.
const size_t PASSWORD_KEPT = 8;
// A new password is read one character longer, so that two entries differing only past the
// eighth still compare equal on what the receiver keeps.
const size_t NEW_PASSWORD_READ = 9;

// Reads a password without echo into `typed`, keeping what fits of it; false when nothing
// was entered: the user abandoned the command at the prompt (Ctrl-C, or the end of input),
// or the shell timed out.
bool promptPassword(const char* prompt, char* typed, size_t size) {
    return cli_read_secret_line(prompt, typed, size) == SECRET_ENTERED;
}

// The text the model is given is a copy of ours: an ending signal wipes it while the model waits
// for the receiver's answer, and it is wiped once the model has answered.
bool tryPassword(const char* password) {
    std::string copy(password);
    const RegisteredSecret copyHeld(&copy[0], copy.size());
    return hdev->login(copy);
}

void dropReceiver() {
    if (hdev != nullptr) {
        hdev->disconnect();
        delete hdev;
        hdev = nullptr;
    }
    loggedIn = false;
}

// Four dotted numbers in the given ranges, read by the one strict address parser.
bool addressInRanges(const char* text, const int lowest[4], const int highest[4]) {
    unsigned char parts[4];
    if (text == nullptr || !parseAddress(text, parts)) {
        return false;
    }
    for (int i = 0; i < 4; ++i) {
        if (parts[i] < lowest[i] || parts[i] > highest[i]) {
            return false;
        }
    }
    return true;
}

// The new password typed twice, the first entry kept in `password`; false (after the mismatch
// message) when they differ in what the receiver keeps, or when nothing was entered at a prompt.
// REQUIRES: password holds NEW_PASSWORD_READ + 1 bytes, held as a secret by the caller.
bool promptNewPassword(char* password) {
    char again[NEW_PASSWORD_READ + 1];
    RegisteredSecret againHeld(again, sizeof again);
    bool read = promptPassword("New password: ", password, NEW_PASSWORD_READ + 1) &&
                promptPassword("Re-enter new password: ", again, sizeof again);
    bool same = read && strncmp(password, again, PASSWORD_KEPT) == 0;
    if (read && !same) {
        printf("\nPasswords do not match.");
    }
    return same;
}

}  // namespace

bool validIP(const char* text) {
    const int lowest[4] = {1, 0, 0, 1};
    const int highest[4] = {255, 255, 255, 255};
    return addressInRanges(text, lowest, highest);
}

bool validMask(const char* text) {
    const int lowest[4] = {1, 0, 0, 0};
    const int highest[4] = {255, 255, 255, 252};
    return addressInRanges(text, lowest, highest);
}

int login_command(const char* ipAddressString, int timeout, bool promptOK, const char* loginPassword) {
    dropReceiver();
    deviceIPStr[0] = '\0';
    const char* text = ipAddressString != nullptr ? ipAddressString : "";
    if (!validIP(text)) {
        printf("Invalid receiver IP address specified: %s.\n", terminalText(text).c_str());
        return -1;
    }

    // The probe goes to the address exactly as it was checked.
    hdev = ReceiverSearch().getRemote(canonicalAddress(text), loginProbeTimeoutMs(timeout), 1,
                                      ReceiverSearch::STATUS_THEN_DISCOVERY);
    QUELO_ERRORS error = Q_ERROR_FAILED;
    if (hdev == nullptr || !hdev->connect(LINK_TIMEOUT_MS, error, false)) {
        printf("Unable to communicate with receiver at IP address %s\n.", terminalText(text).c_str());
        printf("Error code: %d\n.", static_cast<int>(error));
        return -1;
    }

    if (loginPassword != nullptr) {
        loggedIn = tryPassword(loginPassword);
        if (!loggedIn && promptOK) {
            printf("\nInvalid password. %d attempts left\n", PASSWORD_PROMPTS);
        }
    }
    for (int left = PASSWORD_PROMPTS; promptOK && !loggedIn && left > 0;) {
        --left;
        char typed[PASSWORD_KEPT + 1];
        RegisteredSecret typedHeld(typed, sizeof typed);
        // Nothing entered ends the login as a refused one would, without a try of its own.
        if (!promptPassword("Password: ", typed, sizeof typed)) {
            break;
        }
        loggedIn = tryPassword(typed);
        if (!loggedIn) {
            printf("\nInvalid password. %d attempts left\n", left);
        }
    }
    if (!loggedIn) {
        // The object stays until the next login, but a refused login holds no sockets.
        hdev->disconnect();
        return -1;
    }
    // A model without a password check accepts the login without any exchange, which proves
    // nothing; nor does it poll its status.
    bool exchanges = hdev->hasParameter(PASSWORD);
    if (!exchanges) {
        int model = hdev->getParameter(DEVICE_TYPE, CURRENT).asShort();
        fprintf(stderr, "tavi: a %s has no password check: it can be shown but not configured.\n",
                hdev->enumToString(DEVICE_TYPE, model).c_str());
    }

    snprintf(deviceIPStr, sizeof deviceIPStr, "%s", hdev->getParameter(RECEIVER_IP, CURRENT).asString().c_str());
    if (!hdev->getStatus() && exchanges) {
        // Fallen silent since it accepted the password: the read-backs would only wait on it
        // again, and the first command reports it.
        markNotResponding();
        return 0;
    }
    hdev->updateStatus();
    hdev->readCurrentSettings();
    return 0;
}

int logout_command() {
    dropReceiver();
    return 0;
}

int list_command() {
    ReceiverList list;
    // A search that could not listen has not found the subnet empty; it has said why.
    bool searched = ReceiverSearch().discoverLocal(&list);
    if (searched && list.count() == 0) {
        printf("No local receivers found.\n");
    }
    for (int i = 0; i < list.count(); ++i) {
        Receiver* receiver = list.getReceiver(i);
        int model = receiver->getParameter(DEVICE_TYPE, CURRENT).asShort();
        printf("%s\tIP address: %s\tMAC: %s\n", receiver->enumToString(DEVICE_TYPE, model).c_str(),
               receiver->getParameter(RECEIVER_IP, CURRENT).asString().c_str(),
               receiver->getParameter(RECEIVER_MAC, CURRENT).asString().c_str());
    }
    for (int i = 0; i < list.count(); ++i) {
        delete list.getReceiver(i);
    }
    return searched ? 0 : -1;
}

int setip_command(const char* ipAddrStr, const char* netMaskStr) {
    if (!checkLoggedIn()) {
        return -1;
    }
    if (!validIP(ipAddrStr) || !validMask(netMaskStr)) {
        printf("Invalid receiver IP address or net mask specified.\n");
        return -1;
    }
    // The arguments come before the link; the login step, checked again, asks nothing of the receiver.
    if (!refreshedPreamble()) {
        return -1;
    }
    bool applied = hdev->setParameter(RECEIVER_IP, canonicalAddress(ipAddrStr)) &&
                   hdev->setParameter(SUBNET_MASK, canonicalAddress(netMaskStr)) && hdev->apply(ALL_PARAMETERS);
    if (!applied) {
        // Nothing of the failed change may ride along with a later, unrelated apply.
        hdev->cancelParameter(RECEIVER_IP);
        hdev->cancelParameter(SUBNET_MASK);
        printf("\nIP address configuration failed.\a \n");
        return -1;
    }
    printf("\nIP address configuration OK \n");
    dropReceiver();
    return 0;
}

int setpassword_command(const char* newpassword) {
    const char* const CHANGE_FAILED = "\n\aError changing password.";
    // A malformed key refuses the change before the receiver is asked anything or a new
    // password is typed.
    unsigned char key[TRANSPORT_KEY_SIZE];
    // Held through the prompts for the new password.
    RegisteredSecret keyHeld(key, sizeof key);
    const RequestOutcome keyBuilt =
        requestOutcome("password change", [&key] { return ReceiverSecrets::transportKey(key); });
    // The key's hold lasts until the receiver has answered, and a given password ends no other
    // hold before then: what reading the key left in the registers must not wait there for the
    // frame of a signal the command returns from (SIGCONT, SIGTSTP) during the exchange.
    clearVectorRegisters();
    if (keyBuilt != RequestOutcome::DONE) {
        return failedWith(CHANGE_FAILED);
    }
    if (!commandPreamble()) {
        return -1;
    }
    // The one copy of the new password, typed or given, held through the prompts and the
    // receiver's answer: an ending signal wipes it wherever the command waits.
    std::vector<char> password(newpassword != nullptr ? strlen(newpassword) + 1 : NEW_PASSWORD_READ + 1, '\0');
    RegisteredSecret passwordHeld(password.data(), password.size());
    bool entered = true;
    if (newpassword != nullptr) {
        memcpy(password.data(), newpassword, password.size());
    } else {
        entered = promptNewPassword(password.data());
    }
    const bool changed = entered && password[0] != '\0' && hdev->changePassword(password.data(), key);
    if (changed) {
        printf("\nPassword changed successfully.\n");
        return 0;
    }
    return failedWith(CHANGE_FAILED);
}

int reboot_command() {
    return rebootReceiver() == RequestOutcome::DONE ? 0 : -1;
}

RequestOutcome rebootReceiver() {
    if (!commandPreamble(RESET_PACKET)) {
        return RequestOutcome::NOT_SENT;
    }
    RequestOutcome reset = requestOutcome("reset", [] { return hdev->reset(); });
    if (reset == RequestOutcome::DONE) {
        printf("\nReceiver reboot is complete.\n");
    }
    // Only a reset that went out and got no answer is the receiver's silence.
    if (reset == RequestOutcome::FAILED) {
        printf("\nReceiver is not responding.\n");
    }
    return reset;
}

int load_command(const char* fileName) {
    // A load writes every list whole.
    TableChangeLock change;
    if (!change.take() || !commandPreamble()) {
        return -1;
    }
    // Nothing of a refused file or of a load that did not reach the receiver stays pending for
    // a later command to send.
    if (fileName == nullptr || hdev->loadConfigFromXML(fileName, true) != 0) {
        hdev->cancel();
        printf("\nError loading configuration from file.\n");
        return -1;
    }
    // A loaded file never moves the receiver to another address or port, nor hands its address
    // to DHCP.
    for (ReceiverParameter p : {RECEIVER_IP, SUBNET_MASK, DEFAULT_GATEWAY_IP, COMMAND_PORT, DHCP_ENABLE}) {
        hdev->setParameter(p, hdev->getParameter(p, CURRENT).getM_value());
    }
    if (!hdev->apply(ALL_PARAMETERS)) {
        hdev->cancel();
        printf("\nError loading configuration from file.\n");
        return -1;
    }
    refreshStatus();
    printf("\nConfiguration loaded.\n");
    return 0;
}

int save_command(const char* fileName) {
    if (!commandPreamble()) {
        return -1;
    }
    if (fileName == nullptr || hdev->saveConfigToXML(fileName) != 0) {
        printf("\nError saving configuration.\n");
        return -1;
    }
    printf("\nConfiguration saved to %s.\n", terminalText(fileName).c_str());
    return 0;
}
