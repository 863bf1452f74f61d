#ifndef CLI_FILTERS_H
#define CLI_FILTERS_H

#include "cli_types.h"

enum cli_filter_setup { FILTERS_READY, FILTERS_HELP_SHOWN, FILTERS_FAILED };

// Sets up one filter per section of `words`: a section runs from the word after each
// position listed in `filters` (a list ended by 0) to the next such position or the end.
// FILTERS_HELP_SHOWN: a section asked for help with "?", which was printed; the command is
// not to run. FILTERS_FAILED: a section was wrong, its message printed; the rest are skipped.
cli_filter_setup cli_setup_filters(cli_def* cli, int num_words, char** words, const int* filters);
// Answers whether a line passes every active filter, in chain order.
bool cli_filters_pass(cli_def* cli, const char* line);
// Empties the chain; with `report`, each filter first reports (count prints its total).
void cli_release_filters(cli_def* cli, bool report);

#endif
