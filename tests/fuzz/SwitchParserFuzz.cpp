// The one-shot switch parser over any argument vector (one argument per input line), and the
// runner over what it parsed wherever that stays off the network: the help, and the refusals
// before a login. A parse error ends a real run with exit(1); here the link's --wrap=exit
// turns that exit into an exception, so the next input starts afresh.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Cmdline.h"
#include "FuzzInput.h"
#include "OneShotRunner.h"

namespace {

struct SwitchErrorExit {
    int status;
};

bool parsing = false;

}  // namespace

extern "C" [[noreturn]] void __real_exit(int status);

extern "C" void __wrap_exit(int status) {
    if (parsing) {
        parsing = false;
        throw SwitchErrorExit{status};
    }
    __real_exit(status);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = freopen("/dev/null", "r", stdin) != nullptr;  // the help's pauses read no key
    (void)quiet;
    std::vector<std::string> words = fuzzWords(data, size);
    words.insert(words.begin(), "tavi");
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(&word[0]);
    }
    argv.push_back(nullptr);
    const int argc = static_cast<int>(words.size());
    if (cliMode(argc, argv.data())) {
        return 0;  // the interactive shell: its line handling has a target of its own
    }
    Cmdline* parsed;
    try {
        parsing = true;
        parsed = parseCmdline(argc, argv.data());
        parsing = false;
    } catch (const SwitchErrorExit&) {
        return 0;
    }
    // A run that names a receiver or searches for one would send datagrams off this process.
    if (!parsed->ipAddressStringP && !parsed->listReceiversP) {
        executeCommands(parsed);
    }
    return 0;
}
