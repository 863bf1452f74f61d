#ifndef CLISHELL_TEST_TREE_H
#define CLISHELL_TEST_TREE_H

#include <string>

#include "clishell.h"

// A command tree shaped like the program's: containers, a container without children
// ("server"), a hidden short form ("li"), and a last registration under "update" that
// recomputes the prefixes of the top-level nodes from "update" on only. Host name "T".
// Commands print "<full name>(<args joined by ','>)" through the engine's filtered print;
// the hidden "readsecret" prompts "Secret: " for a secret line of at most 8 characters and
// prints "secret(<entered|interrupted|ended>:<what it kept>)"; the hidden "readanswer" asks
// "Answer: " and prints "answer(<entered|refused|ended>:<the line>)". A line refused as too long
// prints "overlong(<bytes kept>)" on standard error.
void registerTestTree(cli_def* cli);
// The test tree with two more listed commands, so that its help listing pauses once.
// The test tree and "flood N": N lines "row 1" to "row N" by printf, then "end" unfinished.
void registerFloodTree(cli_def* cli);
void registerPagedTree(cli_def* cli);

// What the help listing shows for the test tree (18 counted entries: no pause).
extern const char* const TEST_TREE_LISTING;
extern const char* const TEST_TREE_NOTES_SHOWN;
// The shell prompt as printed before every line.
extern const char* const PROMPT;

#endif
