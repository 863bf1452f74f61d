#ifndef COMMANDPREAMBLE_H
#define COMMANDPREAMBLE_H

#include "LinkTimeout.h"
#include "Receiver.h"

// The login state shared by both front ends and every command function.
extern Receiver* hdev;
extern char deviceIPStr[20];
extern bool loggedIn;

// The steps every command that reaches the receiver begins with: logged in, the receiver
// answers, and, when `needed` is not ALL_PARAMETERS, the model has it. Prints the failing
// step's message and answers false at the first step that fails.
bool commandPreamble(ReceiverParameter needed = ALL_PARAMETERS);
// The preamble, then the status refreshed for the command to read.
bool refreshedPreamble(ReceiverParameter needed = ALL_PARAMETERS);
// `getStatus`, then `updateStatus`; neither result is examined.
void refreshStatus();
// The first step alone (some commands check their arguments before the link).
bool checkLoggedIn();
// The second step alone: `connected(LINK_TIMEOUT_MS)` answers, or, when no link was open to ask
// over, a link opened with `connect(LINK_TIMEOUT_MS)` brings an answer. One unanswered round of
// requests fails the command; a link without a status packet never counts as an answer.
bool checkLink();
// A command that found the receiver silent after the link check prints "\nDevice is not
// responding." through this, so that the finding counts as the link check's would; answers false.
bool reportNotResponding();
// The same finding made where nothing is printed (the login's status refresh): the next link
// check reports it.
void markNotResponding();
// While final (a one-shot run), a receiver found not responding is not asked again: every
// later link check fails at once. Setting it either way forgets an earlier finding.
void setSilenceFinal(bool final);

#endif
