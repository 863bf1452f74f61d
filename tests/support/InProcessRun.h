#ifndef TESTS_SUPPORT_INPROCESSRUN_H
#define TESTS_SUPPORT_INPROCESSRUN_H

// Runs a one-shot tavi command line in this process, as the binary's main would, on the network
// in use (a scripted one, so that every time-out costs virtual time only): its standard output
// and standard error collected, its exit status, and the virtual time it took. The end-to-end
// tests keep the binary and the real sockets honest; these runs pin the program's logic over
// receivers that fall silent, where a real run would only wait.

#include <string>
#include <vector>

#include "ScriptedNetwork.h"

struct InProcessResult {
    std::string out;
    std::string err;
    int status = -1;
    long long micros = 0;  // on the scripted network's clock

    double seconds() const { return static_cast<double>(micros) / 1e6; }
};

// arguments leave out the program name. Several runs may follow one another: each starts from
// no receiver and no login, as a fresh process would.
InProcessResult runInProcess(ScriptedNetwork& network, const std::vector<std::string>& arguments);

#endif
