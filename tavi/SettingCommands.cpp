/*
 * Carries out the setting commands on the receiver reached through the shared hdev. The usual path
 * is a preamble that decides whether the command may run, a check of the value, its conversion to
 * the text the parameter is stored as, and storeAndApply, which stores, applies and undoes its
 * stores on failure. Values are checked before anything is stored, so refused input leaves no
 * pending change behind. The commands return 0 on success and -1 otherwise, and some refresh the
 * status once a change has been applied.
 */
#include "SettingCommands.h"

#include <cctype>
#include <cstdio>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include "CommandOutput.h"
#include "CommandPreamble.h"
#include "KeywordMatch.h"
#include "LoginCommands.h"
#include "TableChangeLock.h"
#include "TerminalText.h"
#include "ValueRules.h"
#include "WireFormat.h"
#include "discovery/ReceiverSearch.h"

namespace {

// One parameter and the text to store in it. A brace list that leaves out the last member, as most
// callers do, makes the value a required one.
struct PendingValue {
    ReceiverParameter parameter;
    std::string text;
    // A value whose store may be refused without stopping the command.
    bool optional = false;
};

const char* onOff(bool on) {
    return on ? "on" : "off";
}

// Stores the values in order and applies them when every required store was accepted. When
// anything fails, the stores this call made are cancelled again, so that no later command
// sends a change the user was told had failed.
bool storeAndApply(const std::vector<PendingValue>& values) {
    // Holds only the parameters whose store was accepted, so the undo below does not cancel one
    // that this call failed to set.
    std::vector<ReceiverParameter> stored;
    bool accepted = true;
    for (const PendingValue& value : values) {
        if (hdev->setParameter(value.parameter, value.text)) {
            stored.push_back(value.parameter);
        } else if (!value.optional) {
            // The first refused required value ends the loop; later ones are not tried, since the
            // whole set is going to be cancelled.
            accepted = false;
            break;
        }
    }
    // Nothing is applied after a required store was refused. When all values are optional, even a
    // refusal of every one still leads to the apply, and its result alone decides.
    bool applied = accepted && hdev->apply(ALL_PARAMETERS);
    if (!applied) {
        // Also reached when the stores went well but the apply failed.
        for (ReceiverParameter p : stored) {
            hdev->cancelParameter(p);
        }
    }
    return applied;
}

// The text a real number is stored as: at most six significant digits, no trailing zeros.
std::string realNumberText(float value) {
    std::ostringstream text;
    // The classic locale keeps the decimal sign a point and leaves out digit grouping, whatever
    // locale the program runs in. 1150.5 gives "1150.5", and 1234.567 is rounded to "1234.57".
    text.imbue(std::locale::classic());
    text << value;
    return text.str();
}

// An address as typed, in canonical dotted-decimal form; "" when it is not a valid one.
std::string typedAddress(const char* text) {
    // Null is tested first, so callers may pass on a word that was not typed and need only test
    // the result for being empty.
    if (text == nullptr || !validIP(text)) {
        return std::string();
    }
    return canonicalAddress(text);
}

// Searches the same list that rejectedStatusPort prints, so the ports offered in the message are
// exactly the ones accepted.
bool isAutoDetectPort(int port) {
    for (int i = 0; i < ReceiverSearch::numAutoDetectPorts(); ++i) {
        if (port == ReceiverSearch::autoDetectPort(i)) {
            return true;
        }
    }
    return false;
}

// Returns -1 so that the caller can report and leave in one statement.
int rejectedStatusPort() {
    printf("\nInvalid port specified.  Must be one of:\n\t");
    for (int i = 0; i < ReceiverSearch::numAutoDetectPorts(); ++i) {
        printf("%d ", ReceiverSearch::autoDetectPort(i));
    }
    printf("\n");
    return -1;
}

// The common body of the unicast and broadcast port commands. The parameter serves twice: the
// preamble checks it against the model, and the port is then stored in it.
int setStatusPort(ReceiverParameter p, int port, const char* success, const char* failure) {
    // A model that is polled has no status destination to set.
    if (!refreshedPreamble(p)) {
        return -1;
    }
    if (!isAutoDetectPort(port)) {
        return rejectedStatusPort();
    }
    if (!storeAndApply({{p, std::to_string(port)}})) {
        return failedWith(failure);
    }
    // Done only after a successful apply, and before the user is told of the success.
    refreshStatus();
    printLine(success);
    return 0;
}

// An on/off setting; `check` is the parameter the model must have, or ALL_PARAMETERS for none.
int setFlag(ReceiverParameter check, ReceiverParameter p, bool on, const char* successFormat,
            const char* failure) {
    // The model is checked for `check`, not for `p`, so a caller that passes ALL_PARAMETERS gets
    // no model check for the parameter it stores.
    if (!commandPreamble(check)) {
        return -1;
    }
    if (!storeAndApply({{p, on ? "1" : "0"}})) {
        return failedWith(failure);
    }
    // The caller's text is used as the format, so it must be a literal with exactly one %s, filled
    // with "on" or "off".
    printf(successFormat, onOff(on));
    return 0;
}

// What distinguishes one whole-number command from another. The rule is held by reference and must
// outlive the setting, which matters because the callers keep their settings in static objects.
struct NumberSetting {
    ReceiverParameter parameter;
    const ValueRule& rule;
    const char* success;
    const char* failure;
};

// A whole number within the setting's rule, on a model that has the parameter.
int setWholeNumber(const NumberSetting& setting, int value) {
    if (!commandPreamble(setting.parameter)) {
        return -1;
    }
    // The refusal text belongs to the rule, so limits and message are kept in one place. The model
    // is checked before this, so an unsupported command is reported as such even when the number
    // is bad too.
    if (!withinRule(setting.rule, value)) {
        return failedWith(setting.rule.refusal);
    }
    if (!storeAndApply({{setting.parameter, std::to_string(value)}})) {
        return failedWith(setting.failure);
    }
    printLine(setting.success);
    return 0;
}

// A word the user may type and the parameter text it stands for. Several words may share one
// value.
struct Keyword {
    const char* word;
    const char* value;
};

// The value of the first keyword the argument starts with, or null.
template <size_t N>
const char* keywordValue(const char* argument, const Keyword (&keywords)[N]) {
    // The order of the table decides when one word is the beginning of another: the longer must
    // stand first, or the shorter would catch it.
    for (const Keyword& keyword : keywords) {
        if (startsWithKeyword(argument, keyword.word)) {
            return keyword.value;
        }
    }
    return nullptr;
}

// Tested in this order: each name is matched as a beginning, so the first that fits wins.
const char* const MODCOD_NAMES[] = {
    "ANY",       "1/4QPSK",  "1/3QPSK",  "2/5QPSK",  "1/2QPSK",  "3/5QPSK",  "2/3QPSK",  "3/4QPSK",
    "4/5QPSK",   "5/6QPSK",  "8/9QPSK",  "9/10QPSK", "3/58PSK",  "2/38PSK",  "3/48PSK",  "5/68PSK",
    "8/98PSK",   "9/108PSK", "2/316PSK", "3/416PSK", "4/516PSK", "5/616PSK", "8/916PSK", "9/1016PSK",
};

// Cutting at this length loses nothing a match needs: the longest name, "9/1016PSK", has nine
// characters.
const size_t MODCOD_TEXT_LIMIT = 63;

// The first two blank-separated words joined without the blank, or the single word.
std::string joinedModcodText(const char* text) {
    std::vector<std::string> words;
    std::string word;
    // Collects characters until a blank or the end closes a word, and stops after two words. "3/4
    // QPSK" gives "3/4" and "QPSK", joined to "3/4QPSK"; "3/4QPSK" alone passes unchanged.
    for (const char* c = text; words.size() < 2; ++c) {
        // The cast is needed because isblank is undefined for negative values, which a plain char
        // can hold for non-ASCII text.
        if (*c != '\0' && !isblank(static_cast<unsigned char>(*c))) {
            word += *c;
            continue;
        }
        // Leading and repeated blanks close an empty word, which must not count as one of the two.
        if (!word.empty()) {
            words.push_back(word);
            word.clear();
        }
        // Tested after the word is stored, so that the last word is kept, and before the pointer
        // moves on, so that the loop does not read past the terminator.
        if (*c == '\0') {
            break;
        }
    }
    std::string joined;
    for (const std::string& w : words) {
        joined += w;
    }
    return joined.substr(0, MODCOD_TEXT_LIMIT);
}

// The position in MODCOD_NAMES is itself the number stored in the receiver: "ANY" is 0, "3/4QPSK"
// is 7 and "9/1016PSK" is 23. Inserting or reordering names would therefore change what is sent,
// not just how names are matched. An unknown name gives -1.
int modcodNumber(const char* text) {
    std::string joined = joinedModcodText(text);
    for (size_t i = 0; i < sizeof MODCOD_NAMES / sizeof MODCOD_NAMES[0]; ++i) {
        if (startsWithKeyword(joined.c_str(), MODCOD_NAMES[i])) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

}  // namespace

int rfreq_command(float rfrequency) {
    if (!refreshedPreamble()) {
        return -1;
    }
    if (!acceptedFrequency(rfrequency)) {
        return failedWith(FREQUENCY_MHZ.refusal);
    }
    // The frequency is stored in the unit it was typed in, unlike the symbol rate, which is
    // converted first.
    if (!storeAndApply({{LBAND_FREQUENCY, realNumberText(rfrequency)}})) {
        return failedWith("\nReceive frequency configuration failed.");
    }
    refreshStatus();
    printLine("\nReceive frequency set.");
    return 0;
}

// Sets a fixed symbol rate, or automatic detection when the rate is 0. Both cases write two
// parameters where the model has them, since a rate and the automatic switch must agree.
int sym_command(float symbolRate) {
    if (!refreshedPreamble()) {
        return -1;
    }
    // Asked before the check because the rule takes into account whether the model can detect the
    // rate itself.
    bool hasAutomatic = hdev->hasParameter(AUTO_SYMBOL_RATE);
    if (!acceptedSymbolRate(symbolRate, hasAutomatic)) {
        return failedWith(SYMBOL_RATE_MSPS.refusal);
    }
    std::vector<PendingValue> values;
    if (symbolRate == 0.0f) {
        // The switch is optional and the zero rate required, so a refused switch does not end the
        // command but a refused rate does.
        values.push_back({AUTO_SYMBOL_RATE, "1", true});
        values.push_back({SYMBOL_RATE, "0"});
    } else {
        // Automatic detection is turned off ahead of the new rate, and left out on a model that
        // lacks it.
        if (hasAutomatic) {
            values.push_back({AUTO_SYMBOL_RATE, "0", true});
        }
        // The command takes mega symbols per second but the text stored is in thousands: 27.5 goes
        // out as "27500".
        values.push_back({SYMBOL_RATE, realNumberText(symbolRateInThousands(symbolRate))});
    }
    if (!storeAndApply(values)) {
        return failedWith("\nSymbol rate configuration failed.");
    }
    refreshStatus();
    printLine("\nSymbol rate set.");
    return 0;
}

int modcod_command(char* modcodValue) {
    if (!commandPreamble(TARGET_MODCOD)) {
        return -1;
    }
    // A null argument gets the same refusal as an unknown name. The test is for below zero because
    // 0 is a valid choice, "ANY".
    int number = modcodValue == nullptr ? -1 : modcodNumber(modcodValue);
    if (number < 0) {
        return failedWith("\nInvalid or unsupported MODCOD specified.");
    }
    if (!storeAndApply({{TARGET_MODCOD, std::to_string(number)}})) {
        return failedWith("\nError changing receiver MODCOD.");
    }
    printLine("MODCOD changed successfully.");
    return 0;
}

int receivermode_command(const char* recMode) {
    if (!commandPreamble(DVB_SIGNAL_TYPE_CONTROL)) {
        return -1;
    }
    // The longer words come first, since every word is matched as a beginning.
    static const Keyword MODES[] = {{"DVB-S2", "2"}, {"DVBS2", "2"}, {"DVB-S", "1"}, {"DVBS", "1"}};
    // With "DVB-S" tried first, "DVB-S2" would match it and select "1" instead of "2".
    const char* value = keywordValue(recMode, MODES);
    // AUTO is kept out of the table because it depends on the model, and a model without it
    // deserves its own message rather than the general one.
    if (value == nullptr && startsWithKeyword(recMode, "AUTO")) {
        if (!hdev->hasParameter(AUTO_DVBS_TYPE)) {
            return failedWith("\nError: Invalid receiver mode specified.  AUTO not supported on this model.");
        }
        value = "0";
    }
    if (value == nullptr) {
        return failedWith("\nError: Invalid receiver mode specified.  Must one of DVB-S, \nDVBS, DVB-S2, DVBS2, or AUTO.");
    }
    if (!storeAndApply({{DVB_SIGNAL_TYPE_CONTROL, value}})) {
        return failedWith("\nError changing receiver mode.");
    }
    printLine("Receiver mode changed successfully.");
    return 0;
}

int lnbpolarization_command(const char* polarization) {
    if (!commandPreamble()) {
        return -1;
    }
    // Polarity has two states, shared by linear and circular polarization: vertical and right are
    // "0", horizontal and left are "1".
    static const Keyword POLARIZATIONS[] = {{"vertical", "0"}, {"right", "0"}, {"horizontal", "1"}, {"left", "1"}};
    const char* value = keywordValue(polarization, POLARIZATIONS);
    if (value == nullptr) {
        return failedWith("\nInvalid parameter.  Must specify one of: horizontal, vertical, left or right.");
    }
    if (!storeAndApply({{POLARITY, value}})) {
        return failedWith("Error changing LNB polarization.");
    }
    printLine("LNB polarization changed successfully.");
    return 0;
}

int igmp_command(const char* indicator) {
    if (!commandPreamble()) {
        return -1;
    }
    static const Keyword STATES[] = {{"on", "1"}, {"off", "0"}};
    const char* value = keywordValue(indicator, STATES);
    // The null test must come first, as a std::string cannot be built from a null pointer. An
    // unknown word and a failed change get the same message.
    if (value == nullptr || !storeAndApply({{IGMP_ENABLE, value}})) {
        return failedWith("\nIGMP configuration failed.");
    }
    printLine(value[0] == '1' ? "\nIGMP ON. \a " : "\nIGMP OFF. \a ");
    refreshStatus();
    return 0;
}

// Names the parameter twice: once for the check of the model, once as the value to store. The
// three switches after it pass ALL_PARAMETERS as the check and so run without one.
int isi_command(bool on) {
    return setFlag(ISI_ENABLE, ISI_ENABLE, on, "\nInput Stream Identifier filtering turned %s.\n",
                   "\nError changing Input Stream Identifier state.");
}

int lnbtone_command(bool on) {
    return setFlag(ALL_PARAMETERS, BAND, on, "\nLNB tone turned %s.\n", "\nError changing LNB tone setting.");
}

int linecompensation_command(bool on) {
    return setFlag(ALL_PARAMETERS, LONG_LINE_COMPENSATION_SWITCH, on, "\nLong line compensation turned %s.\n",
                   "\nError changing long line compensation.");
}

int lnbpower_command(bool on) {
    return setFlag(ALL_PARAMETERS, LNB_POWER, on, "\nLNB powered %s.\n", "\nError changing LNB power.");
}

int lnbtonefreq_command(const char* tf) {
    if (!commandPreamble()) {
        return -1;
    }
    static const Keyword TONES[] = {{"22KHz", "0"}, {"44KHz", "1"}};
    const char* value = keywordValue(tf, TONES);
    if (value == nullptr) {
        return failedWith("\nInvalid tone frequency given.  Must be 22KHz or 44KHz.");
    }
    if (!storeAndApply({{BAND_SWITCHING_TONE_FREQUENCY, value}})) {
        return failedWith("\nError changing LNB tone frequency.");
    }
    // The words are matched by their beginning, so what was typed can be longer than the keyword.
    // It is echoed as typed and therefore goes through terminalText first.
    printf("\nLNB tone frequency changed to %s\n", terminalText(tf).c_str());
    return 0;
}

int lnbvoltage_command(const char* vrange) {
    if (!commandPreamble()) {
        return -1;
    }
    // A range is expressed by two parameters together, which is why Keyword, with its single
    // value, does not serve here. "21v" sets the high voltage switch; the two lower ranges leave
    // it at "0" and differ in the polarity switching value.
    struct VoltageRange {
        const char* word;
        const char* hiVoltage;
        const char* polaritySwitching;
    };
    static const VoltageRange RANGES[] = {{"11-15v", "0", "1"}, {"13-18v", "0", "0"}, {"21v", "1", "0"}};
    const VoltageRange* range = nullptr;
    for (const VoltageRange& candidate : RANGES) {
        if (startsWithKeyword(vrange, candidate.word)) {
            range = &candidate;
            break;
        }
    }
    if (range == nullptr) {
        return failedWith("\nInvalid voltage range.  Must be one of: 11-15v, 13-18v or 21v");
    }
    // Both values are required: if the second is refused the first is cancelled, so the receiver
    // is not left with half of a range.
    if (!storeAndApply({{HI_VOLTAGE_SWITCH, range->hiVoltage}, {POLARITY_SWITCHING_VOLTAGE, range->polaritySwitching}})) {
        return failedWith("\nError changing LNB voltage range.");
    }
    printf("\nLNB voltage range changed to %s.\n", terminalText(vrange).c_str());
    return 0;
}

int usa_command(const char* unicastAddr) {
    if (!refreshedPreamble(UNICAST_STATUS_IP)) {
        return -1;
    }
    std::string address = typedAddress(unicastAddr);
    // An empty string is how typedAddress reports a missing or invalid address.
    if (address.empty()) {
        return failedWith("Invalid unicast status IP address specified.");
    }
    if (!storeAndApply({{UNICAST_STATUS_IP, address}})) {
        return failedWith("\nUnicast status address configuration failed.\a ");
    }
    printLine("\nUnicast IP address set.\a ");
    return 0;
}

int gateway_command(const char* gatewayString) {
    // Login and link are checked separately here, not in one preamble, so that the address check
    // can stand between them.
    if (!checkLoggedIn()) {
        return -1;
    }
    // Tested before the link, so a mistyped address is reported even when the receiver is silent.
    std::string address = typedAddress(gatewayString);
    if (address.empty()) {
        return failedWith("Invalid gateway IP address specified.");
    }
    if (!checkLink()) {
        return -1;
    }
    if (!storeAndApply({{DEFAULT_GATEWAY_IP, address}})) {
        return failedWith("\nDefault gateway configuration failed.");
    }
    printLine("\nDefault gateway configuration OK \a ");
    refreshStatus();
    return 0;
}

int usp_command(int unicastPort) {
    return setStatusPort(UNICAST_STATUS_PORT, unicastPort, "\nUnicast status port set.",
                         "\nUnicast status port configuration failed.");
}

int bsp_command(int broadcastPort) {
    return setStatusPort(BROADCAST_STATUS_PORT, broadcastPort, "\nBroadcast status port set.",
                         "\nBroadcast status port configuration failed.");
}

// The three number commands from here on differ only in their settings; the checks and their order
// are those of setWholeNumber.
int setISI_command(int isiValue) {
    static const NumberSetting ISI = {INPUT_STREAM_IDENTIFIER, INPUT_STREAM_ID,
                                      "\nInput Stream Identifier changed successfully.",
                                      "\n\aError changing Input Stream Identifier."};
    return setWholeNumber(ISI, isiValue);
}

int setCAMWatchdog_command(int interval) {
    static const NumberSetting WATCHDOG = {CAM_WATCHDOG_INTERVAL, CAM_WATCHDOG_SECONDS,
                                           "\nCAM watchdog interval changed successfully.",
                                           "\n\aError changing CAM watchdog interval."};
    return setWholeNumber(WATCHDOG, interval);
}

int setGoldCode_command(int goldCode) {
    static const NumberSetting GOLD_CODE_SETTING = {GOLD_CODE, GOLD_CODE_NUMBER,
                                                    "\nModulator gold code changed successfully.",
                                                    "\n\aError changing modulator gold code."};
    return setWholeNumber(GOLD_CODE_SETTING, goldCode);
}

int forwardall_command(const char* fwdAllSwitch, const char* fNulls, const char* ipAddress, int port) {
    // Takes the typed words apart and leaves the work to the overload below. Nothing has been
    // asked of the receiver yet, so a wrong word is reported first.
    bool on = isKeyword(fwdAllSwitch, "On");
    if (!on && !isKeyword(fwdAllSwitch, "Off")) {
        return failedWith("\nError: First parameter must specify either \"on\" or \"off\".");
    }
    // Null means the option was not typed. Any other word in its place is refused, so a
    // misspelling is not silently taken as "no null packets".
    if (fNulls != nullptr && !isKeyword(fNulls, "fwdnulls")) {
        return failedWith("\nError: Option not recognized.");
    }
    // Both leading arguments are bools, and that selects the other overload. Passing the words
    // themselves would call this function again.
    int result = forwardall_command(on, fNulls != nullptr, ipAddress, port);
    if (result == 0) {
        printLine("\nForward All Command Successful.");
    }
    return result;
}

int forwardall_command(bool fwdAll, bool fwdNulls, const char* ipAddress, int port) {
    // The flags go out in one message with the PID list.
    TableChangeLock change;
    // The lock is taken first and the preamble is skipped when that fails. `change` stays in scope
    // to the end of the function, through the reading of the tables and the apply.
    if (!change.take() || !commandPreamble()) {
        return -1;
    }
    // One parameter of each pair is enough for the command to be available, which is why the
    // values below are all optional: a model may refuse those it lacks.
    bool hasFlags = hdev->hasParameter(FORWARD_ALL_FLAG) || hdev->hasParameter(FORWARD_NULLS_FLAG);
    bool hasDestination = hdev->hasParameter(STREAM_DESTINATION_IP) || hdev->hasParameter(STREAM_DESTINATION_PORT);
    if (!hasFlags || !hasDestination) {
        return failedWith("\nCommand not available for this receiver model.");
    }
    std::string address;
    // Turning forwarding off needs no destination, so address and port are not looked at and the
    // port may still be -1.
    if (fwdAll) {
        address = typedAddress(ipAddress);
        if (address.empty()) {
            return failedWith("\nError: Invalid IP Address.");
        }
        if (!withinRule(PORT_OR_NONE, port)) {
            return failedWith("\nError: Invalid port number specified.");
        }
    }
    // The list tables the apply sends must hold what the receiver has.
    hdev->updateStatus();
    // Placed after the argument checks, so a bad address or port ends the command before this
    // reading, and before the stores, so the new values are set on top of what was read.
    hdev->readCurrentSettings();
    // Null forwarding follows the main switch: "off" stores "0" for both flags, even when fwdnulls
    // was typed.
    std::vector<PendingValue> values = {{FORWARD_ALL_FLAG, fwdAll ? "1" : "0", true},
                                        {FORWARD_NULLS_FLAG, fwdAll && fwdNulls ? "1" : "0", true}};
    // When forwarding is turned off the destination is not stored, so this command leaves the
    // receiver's present one unchanged.
    if (fwdAll) {
        values.push_back({STREAM_DESTINATION_IP, address, true});
        values.push_back({STREAM_DESTINATION_PORT, std::to_string(port), true});
    }
    // As no value is required, refused stores are passed over and success depends on the apply.
    return storeAndApply(values) ? 0 : -1;
}
