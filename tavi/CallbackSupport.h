#ifndef CALLBACKSUPPORT_H
#define CALLBACKSUPPORT_H

// What the shell callbacks share: reading their words, the usage request and the prompt's
// host name.

struct cli_def;

// The shell's host name (its prompt) while no receiver is logged in.
const char SHELL_HOST_NAME[] = "TAVI";

// The typed word at position i, or null when there is none.
char* wordAt(int argc, char** argv, int i);
// The usage request: a first word beginning with "?" prints the usage text; answers whether
// it did.
bool answeredUsageRequest(int argc, char** argv, const char* usage);
// One word passed on as typed, or none; the command reports a missing one.
int passOneWord(int argc, char** argv, const char* usage, int (*command)(const char*));
// The host name "TAVI <address of the logged-in receiver>" when shown, else "TAVI".
void showReceiverInHostName(cli_def* cli, bool shown);

#endif
