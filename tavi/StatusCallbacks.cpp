/*
 * Adapts the status displays to the four-argument form of CLI callbacks. The callbacks hand their
 * words, a usage text and a command to one shared helper, which either answers the usage request
 * or runs the command and passes on its result.
 */
#include <cstdio>

#include "CallbackSupport.h"
#include "StatusCommands.h"
#include "callbacks.h"

namespace {

// verboseUsage spells the same number in its own text, so a new version has to be entered in both
// places.
const char TAVI_VERSION[] = "1.9.10";

// A display takes no word; extra words are ignored.
int display(int argc, char** argv, const char* usage, int (*command)()) {
    // A usage request ends here with 0, before the command has run.
    if (answeredUsageRequest(argc, argv, usage)) {
        return 0;
    }
    return command();
}

}  // namespace

// The lambda captures nothing, so it converts to the plain function pointer that display takes; a
// failed printf becomes -1.
int cb_version_command(cli_def*, char*, char** argv, int argc) {
    return display(argc, argv, "\nshow version\nDisplays the version of TAVI software being run.",
                   [] { return printf("\nTAVI Version %s\n", TAVI_VERSION) < 0 ? -1 : 0; });
}

int cb_showdevice_command(cli_def*, char*, char** argv, int argc) {
    return display(argc, argv, "\nshow device\nDisplays device type and firmware information.", showdevice_command);
}

int cb_showlaninterface_command(cli_def*, char*, char** argv, int argc) {
    return display(argc, argv, "\nshow lan interface\nDisplay configuration of receiver's LAN interface.",
                   showlaninterface_command);
}

int cb_showsatelliteinterface_command(cli_def*, char*, char** argv, int argc) {
    return display(argc, argv, "\nshow satellite\nDisplays satellite interface settings and signal quality measures.",
                   showsatelliteinterface_command);
}

int cb_showtraffic_command(cli_def*, char*, char** argv, int argc) {
    return display(argc, argv,
                   "\nshow traffic\nDisplays traffic statistics for both network and satellite interfaces.",
                   showtraffic_command);
}

int cb_showlnb_command(cli_def*, char*, char** argv, int argc) {
    return display(argc, argv, "\nshow lnb\nDisplays LNB control settings and status.", showlnb_command);
}
