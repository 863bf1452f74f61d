#ifndef TESTS_SUPPORT_OWNLOCKFOLDER_H
#define TESTS_SUPPORT_OWNLOCKFOLDER_H

// The private folder where this test process's tavi runs, in process and as the binary, keep
// their table locks: XDG_RUNTIME_DIR points there from the first call on. The runs of other
// tests at the same addresses (the in-process ones all use the same few, and wait on the
// virtual clock) never wait on these, and no lock file is left outside a folder of the test's
// own. The process that made it removes it at its end.

#include <string>

const std::string& ownLockFolder();

#endif
