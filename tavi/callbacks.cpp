#include "callbacks.h"

#include <unistd.h>

#include <string>

#include "ArgumentReaders.h"
#include "CallbackSupport.h"
#include "CommandOutput.h"
#include "CommandPreamble.h"
#include "LoginCommands.h"
#include "NumberText.h"
#include "ReceiverList.h"
#include "cli_history.h"
#include "cli_loop.h"
#include "cli_types.h"
#include "codeDownload.h"
#include "discovery/ReceiverSearch.h"

namespace {

const char LOGIN_USAGE[] =
    "\nlogin <ip-address>\nInitiates connection to a receiver identified by the given IP address.";
const char CHOICE_PROMPT[] = "Select receiver by number to connect to or 0 to exit: ";

// The shell's login: the password is prompted for, up to three times.
int logInAndShow(cli_def* cli, const char* address) {
    int result = login_command(address, SHELL_LOGIN_TIMEOUT_MS, true, nullptr);
    showReceiverInHostName(cli, result == 0);
    return result;
}

// Lists the receivers found, numbered from 1; answers how many.
int listNumbered(const ReceiverList& list) {
    for (int i = 0; i < list.count(); ++i) {
        Receiver* receiver = list.getReceiver(i);
        int model = receiver->getParameter(DEVICE_TYPE, CURRENT).asShort();
        printf("%d. %s\tIP address: %s\tMAC: %s\n", i + 1, receiver->enumToString(DEVICE_TYPE, model).c_str(),
               receiver->getParameter(RECEIVER_IP, CURRENT).asString().c_str(),
               receiver->getParameter(RECEIVER_MAC, CURRENT).asString().c_str());
    }
    return list.count();
}

// The number typed for a receiver of the list of `count`, 0 for none. The answer is a whole
// line, edited as the shell's lines are, that holds one number of the list and nothing else but
// blanks, or only blanks (none chosen, as 0); another is refused with a message and answers -1,
// and so does no answer (the input ended, or the line was too long: the shell says so).
int readChoice(cli_def* cli, int count) {
    printf("\n");
    std::string line;
    if (cli_read_answer_line(cli, CHOICE_PROMPT, line) != ANSWER_ENTERED) {
        return -1;
    }
    if (line.find_first_not_of(" \r") == std::string::npos) {
        return 0;
    }
    long choice = -1;
    if (!readDecimalInteger(line, choice) || choice < 0 || choice > count) {
        printf("\nInvalid receiver number.  Must be a number from 0 to %d.\n", count);
        return -1;
    }
    return static_cast<int>(choice);
}

}  // namespace

int cb_login_command(cli_def* cli, char*, char** argv, int argc) {
    if (answeredUsageRequest(argc, argv, LOGIN_USAGE)) {
        return 0;
    }
    // Without an address the login in force stays: login_command would drop it first. A
    // password given as a second word is refused, not tried: the login prompts for it.
    if (argc != 1) {
        printLine(LOGIN_USAGE);
        return -1;
    }
    return logInAndShow(cli, argv[0]);
}

int cb_logout_command(cli_def* cli, char*, char** argv, int argc) {
    if (answeredUsageRequest(argc, argv, "\nlogout\nDisconnects from the Quelo receiver if logged in.")) {
        return 0;
    }
    showReceiverInHostName(cli, false);
    return logout_command();
}

int cb_reboot_command(cli_def* cli, char*, char** argv, int argc) {
    if (answeredUsageRequest(argc, argv, "\nreboot\nReboots the receiver currently logged into.")) {
        return 0;
    }
    RequestOutcome reset = rebootReceiver();
    // A receiver that was sent its reset is restarting; one that was not is as it was.
    if (reset != RequestOutcome::NOT_SENT) {
        showReceiverInHostName(cli, false);
    }
    return reset == RequestOutcome::DONE ? 0 : -1;
}

int cb_list_command(cli_def* cli, char*, char** argv, int argc) {
    if (answeredUsageRequest(argc, argv, "\nlist\nList receivers on local subnetwork.")) {
        return 0;
    }
    ReceiverList list;
    // A search that could not listen has not found the subnet empty; it has said why.
    if (!ReceiverSearch().discoverLocal(&list) && list.count() == 0) {
        return -1;
    }
    if (list.count() == 0) {
        printf("No local receivers found.\n");
        return 0;
    }
    int count = listNumbered(list);
    int choice = readChoice(cli, count);
    std::string address;
    if (choice >= 1) {
        address = list.getReceiver(choice - 1)->getParameter(RECEIVER_IP, CURRENT).asString();
    }
    // The listed objects only named the receivers: the login builds its own.
    for (int i = 0; i < count; ++i) {
        delete list.getReceiver(i);
    }
    if (!address.empty()) {
        logInAndShow(cli, address.c_str());
        printf("\n");
    }
    return choice < 0 ? -1 : 0;
}

int cb_save_command(cli_def*, char*, char** argv, int argc) {
    return passOneWord(argc, argv, "\nsave <filename>\nSave receiver's configuration to given file.", save_command);
}

int cb_load_command(cli_def*, char*, char** argv, int argc) {
    return passOneWord(argc, argv, "\nload <filename>\nLoad receiver's configuration from the given file.",
                       load_command);
}

int cb_setip_command(cli_def* cli, char*, char** argv, int argc) {
    if (answeredUsageRequest(argc, argv,
                             "\nip address <ip-address> <net-mask>\nSets the external LAN interface's IP address and "
                             "network mask.\nUSE WITH CAUTION!")) {
        return 0;
    }
    int result = setip_command(wordAt(argc, argv, 0), wordAt(argc, argv, 1));
    if (result == 0) {
        // The receiver is at its new address now, and the login has ended.
        showReceiverInHostName(cli, false);
    }
    return result;
}

int cb_setpassword_command(cli_def* cli, char*, char** argv, int argc) {
    char* password = wordAt(argc, argv, 0);
    if (password == nullptr) {
        return setpassword_command(nullptr);
    }
    // A line that carries a password is never kept for history or Up to show; the shell holds
    // its own copies of the line as secrets while the command runs and wipes them once it has.
    cli_omit_from_history(cli);
    if (answeredUsageRequest(argc, argv, "\nset password\nChange the receiver password.")) {
        return 0;
    }
    return setpassword_command(password);
}

int cb_exit_command(cli_def*, char*, char** argv, int argc) {
    if (answeredUsageRequest(argc, argv, "\nexit\nExit TAVI command line interface.")) {
        return 0;
    }
    return CLI_QUIT;
}

int cb_sleep_command(cli_def*, char*, char** argv, int argc) {
    int seconds = 0;
    if (mygetIntOpt(argc, argv, 0, seconds, true) < 0) {
        return -1;
    }
    if (seconds > 0) {
        sleep(static_cast<unsigned>(seconds));
    }
    return 0;
}

int cb_updatefirmware_command(cli_def*, char*, char** argv, int argc) {
    const char usage[] = "\nupdate firmware <firmware-code-file>\nUpdates receiver firmware using given code file.";
    if (answeredUsageRequest(argc, argv, usage)) {
        return 0;
    }
    if (argc < 1) {
        printLine(usage);
        return 0;
    }
    return updateFirmware_command(argv[0]);
}
