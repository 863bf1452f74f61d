#ifndef LOGINCOMMANDS_H
#define LOGINCOMMANDS_H

#include <algorithm>

#include "CommandOutput.h"

// The login time-out of the shell's login, also to a receiver chosen from its list.
const int SHELL_LOGIN_TIMEOUT_MS = 4000;

// The wait of each probe of a login given timeout ms: half of it, but never no wait at all, so
// that every accepted value works.
constexpr int loginProbeTimeoutMs(int timeout) { return std::max(1, timeout / 2); }

int login_command(const char* ipAddressString, int timeout, bool promptOK, const char* loginPassword);
int logout_command();
int list_command();
int setip_command(const char* ipAddrStr, const char* netMaskStr);
int setpassword_command(const char* newpassword);
int reboot_command();
// reboot_command, answering whether the reset went out: NOT_SENT also when the preamble failed.
RequestOutcome rebootReceiver();
// Configuration files: the receiver's settings to a file and back.
int load_command(const char* fileName);
int save_command(const char* fileName);
bool validIP(const char* text);
bool validMask(const char* text);

#endif
