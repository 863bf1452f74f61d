#ifndef COMMANDPREAMBLE_H
#define COMMANDPREAMBLE_H

#include "Receiver.h"

// The login state shared by both front ends and every command function.
extern Receiver* hdev;
extern char deviceIPStr[20];
extern bool loggedIn;

// The steps every command that reaches the receiver begins with: logged in, link up (reconnecting
// when `connected(4000)` fails), and, when `needed` is not ALL_PARAMETERS, the model has it.
// Prints the failing step's message and answers false at the first step that fails.
bool commandPreamble(ReceiverParameter needed = ALL_PARAMETERS);
// The first step alone (some commands check their arguments before the link).
bool checkLoggedIn();
// The second step alone.
bool checkLink();

#endif
