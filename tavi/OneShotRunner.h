#ifndef ONESHOTRUNNER_H
#define ONESHOTRUNNER_H

struct s_Cmdline;

// True when the command line asks for the interactive shell: no arguments, one dotted
// address, or nothing but -ip, -pw and -timeout (prefixes, any case) each with its value.
// A lone argument beginning with -list (any case) runs one-shot.
bool cliMode(int argc, char** argv);

// Carries out a parsed command line: -help or -list alone, or the login followed by -setip
// alone or every other given switch once, in the fixed order. Answers the exit status: 0 when
// the login and every given switch succeeded, 1 otherwise. The record's password values are
// wiped: -pw's as soon as the login has been tried, both once the run is over.
int executeCommands(s_Cmdline* cmd);

#endif
