#ifndef TAVICLI_H
#define TAVICLI_H

struct cli_def;

// The interactive shell: key-by-key terminal mode, the command tree, a login first when the
// command line gave an address (prompted password) or the login switches, then the shell loop;
// the terminal settings are restored at the end. Answers 0; 1 when standard output could no
// longer be written, the input ended inside a line, or a line of input that is not a terminal
// was longer than the shell keeps (each reported on standard error), which ends the shell; or the one-shot runner's status when the login switches did not log in (the
// shell then does not start). The idle timeout at the first login's prompt ends the run there.
int tavicli(int argc, char** argv);

// Registers the program's command tree on a shell made by cli_init, with the help notes.
void registerCommandTree(cli_def* cli);

#endif
