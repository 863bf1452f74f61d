/*
 * Checks which command each abbreviated line selects, without running any real command. SetUp
 * builds the program's tree and then replaces the callbacks with a recorder, keeping the originals
 * in a map under each node's full name. A test passes a line to run(), which returns the engine's
 * own text, and then reads the name left in "ran". Together these tell a selected command from an
 * ambiguous or incomplete one. The engine's help callback is left in place so that the help
 * listing can be tested as well.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "callbacks.h"
#include "clishell.h"
#include "tavicli.h"

namespace {

// The full name of the node whose callback ran last.
std::string ran;

// The engine passes the full name of the node it selected, not the typed text: "sh ve" arrives as
// "show version". A callback is a plain function pointer and can't carry the fixture, which is why
// the name goes into a variable outside the class.
int recordRun(cli_def*, char* command, char**, int) {
    ran = command;
    return CLI_OK;
}

// The program's tree, each callback swapped for one that records which node ran, so that a
// typed line shows where it led without reaching a receiver.
class ShellTree : public ::testing::Test {
protected:
    // The swap has to come after the whole tree is registered, since a node added later would keep
    // its real callback and a typed line could run it.
    void SetUp() override {
        // A help pause must never wait on the test runner's input.
        ASSERT_NE(freopen("/dev/null", "r", stdin), nullptr);
        cli = cli_init();
        registerCommandTree(cli);
        swapCallbacks(cli->commands);
    }
    // Frees the tree along with the engine, so the nodes must not be used after this.
    void TearDown() override {
        cli_done(cli);
        // The help pauses met the end of /dev/null; later tests read standard input afresh.
        clearerr(stdin);
    }

    // Walks the siblings through "next" and goes down into the children by recursion, so nodes at
    // every depth are reached. A container without a callback keeps its null pointer, because the
    // engine's "No callback" and "Incomplete command" answers are part of what is tested. Its
    // children are still visited.
    void swapCallbacks(cli_command* nodes) {
        for (cli_command* node = nodes; node != nullptr; node = node->next) {
            if (node->callback != nullptr && node->callback != cli_int_help) {
                // The original is saved before it is overwritten on the next line. The key is the
                // full path, such as "lnb line compensation", so nodes that share a last word,
                // such as "show pat" and "add pat", stay apart.
                callbacks[cli_command_name(cli, node)] = node->callback;
                node->callback = recordRun;
            }
            swapCallbacks(node->children);
        }
    }

    // Runs one line; answers what the engine printed.
    std::string run(const char* line) {
        // Cleared first, so an empty name afterwards means that no recorded callback ran for this
        // line.
        ran.clear();
        char* buffer = nullptr;
        size_t size = 0;
        // The engine prints to this stream in memory instead of a terminal. The buffer and its
        // size are dependable only after a flush or close, so the stream is closed before the text
        // is copied.
        cli->client = open_memstream(&buffer, &size);
        cli_run_command(cli, line);
        fclose(cli->client);
        // The closed stream must not stay reachable through the engine, which could otherwise
        // write to it later.
        cli->client = nullptr;
        std::string text(buffer, size);
        // The buffer that open_memstream allocated belongs to the caller, so it is released once
        // the string holds a copy.
        free(buffer);
        return text;
    }

    cli_def* cli = nullptr;
    // The original callbacks by full command name, filled by swapCallbacks and compared with the
    // expected functions.
    std::map<std::string, cli_callback> callbacks;
};

// Each row gives a typed form, the full name it must select and the function registered there. Two
// names may share one function: "show satellite" and "show tuner" do, and so do "login" and "li".
// "li" selects its own command although "list" begins with it too, so a whole word wins over a
// longer one. "set" is written out in its rows because "se" leads to "server".
TEST_F(ShellTree, EveryShortestTypedFormSelectsItsCommand) {
    const struct {
        const char* typed;
        const char* command;
        cli_callback callback;
    } forms[] = {
        {"sh ve", "show version", cb_version_command},
        {"sh d", "show device", cb_showdevice_command},
        {"sh la", "show lan", cb_showlaninterface_command},
        {"sh s", "show satellite", cb_showsatelliteinterface_command},
        {"sh tu", "show tuner", cb_showsatelliteinterface_command},
        {"sh tr", "show traffic", cb_showtraffic_command},
        {"sh ln", "show lnb", cb_showlnb_command},
        {"sh pi", "show pids", cb_showpids_command},
        {"sh m", "show map", cb_showmap_command},
        {"sh pa", "show pat", cb_showpat_command},
        {"sh c", "show cam", cb_showcam_command},
        {"sh vi", "show video", cb_showvideo_command},
        {"sh g", "show guide", cb_showGuide_command},
        {"sh pr", "show programs", cb_showPrograms_command},
        {"a pi m", "add pid mpe", cb_addpidmpe_command},
        {"a pa", "add pat", cb_addpat_command},
        {"a c", "add cam", cb_addcam_command},
        {"a vi", "add video", cb_addvidwiz_command},
        {"a vp", "add vprogram", cb_addVProgram_command},
        {"a d", "add dprogram", cb_addDProgram_command},
        {"d pi m", "delete pid mpe", cb_delpidmpe_command},
        {"d pa", "delete pat", cb_delpat_command},
        {"d c", "delete cam", cb_delcam_command},
        {"d vi", "delete video", cb_delvideoprogram_command},
        {"d vp", "delete vprogram", cb_delVProgram_command},
        {"d d", "delete dprogram", cb_delDProgram_command},
        {"set p", "set password", cb_setpassword_command},
        {"set f", "set forwardall", cb_setFowardAll_command},
        {"set i", "set isi", cb_setISI_command},
        {"logi", "login", cb_login_command},
        {"li", "li", cb_login_command},
        {"e", "exit", cb_exit_command},
        {"logo", "logout", cb_logout_command},
        {"r", "reboot", cb_reboot_command},
        {"lis", "list", cb_list_command},
        {"sa", "save", cb_save_command},
        {"loa", "load", cb_load_command},
        {"ip a", "ip address", cb_setip_command},
        {"ga", "gateway", cb_gateway_command},
        {"uni s a", "unicast status address", cb_usa_command},
        {"uni s p", "unicast status port", cb_usp_command},
        {"b s p", "broadcast status port", cb_bsp_command},
        {"ig", "igmp", cb_igmp_command},
        {"sy", "symbolrate", cb_sym_command},
        {"f", "frequency", cb_rfreq_command},
        {"mode", "mode", cb_receivermode_command},
        {"ln pow", "lnb power", cb_lnbpower_command},
        {"ln v", "lnb voltage", cb_lnbvoltage_command},
        {"ln l c", "lnb line compensation", cb_linecompensation_command},
        {"ln pol", "lnb polarization", cb_lnbpolarization_command},
        {"ln t", "lnb tone", cb_lnbtone_command},
        {"ln f", "lnb frequency", cb_lnbtonefrequency_command},
        {"ma p", "map pid", cb_mappid_command},
        {"unm p", "unmap pid", cb_unmappid_command},
        {"c w", "cam watchdog", cb_setCAMWatchdog_command},
        {"sl", "sleep", cb_sleep_command},
        {"go c", "gold code", cb_setgoldcode_command},
        {"is", "isi", cb_ISI_command},
        {"modc", "modcod", cb_modcod_command},
        {"up f", "update firmware", cb_updatefirmware_command},
    };
    // Three things are checked for each form: the engine had no complaint, the right node ran, and
    // that node had the right callback before the swap.
    for (const auto& form : forms) {
        EXPECT_EQ(run(form.typed), "") << form.typed;
        EXPECT_EQ(ran, form.command) << form.typed;
        // A name that was not registered yields a null pointer here, which differs from the
        // expected function. The lookup also adds an entry for it, so the count after the loop
        // would change as well.
        EXPECT_EQ(callbacks[form.command], form.callback) << form.command;
    }
    // Besides the engine's own quit, history and configure terminal, nothing else is registered.
    EXPECT_EQ(callbacks.size(), sizeof forms / sizeof forms[0] + 3);
}

TEST_F(ShellTree, SeSelectsTheServerContainerAndCSelectsCam) {
    // The last registration, under "update", settled these: only words from "update" on count,
    // so "set" and "configure" do not compete.
    EXPECT_EQ(run("se"), "No callback for \"server\"\r\n");
    // This message names no node, so the next line types a whole subcommand to show that "c" stood
    // for "cam".
    EXPECT_EQ(run("c"), "Incomplete command\r\n");
    run("c watchdog 5");
    EXPECT_EQ(ran, "cam watchdog");
}

// Each form begins at least two names at its level: "lo" fits login, logout and load, and "ln po"
// fits power and polarization. The engine refuses such a form instead of taking the first match.
// It says "Invalid command" when the first word is at fault and "Invalid argument" when a later
// one is.
TEST_F(ShellTree, FormsSharedBySeveralCommandsSelectNone) {
    const struct {
        const char* typed;
        const char* printed;
    } forms[] = {
        {"s", "Invalid command \"s\"\r\n"},
        {"l", "Invalid command \"l\"\r\n"},
        {"lo", "Invalid command \"lo\"\r\n"},
        {"mod", "Invalid command \"mod\"\r\n"},
        {"i", "Invalid command \"i\"\r\n"},
        {"ln po", "Invalid argument \"po\"\r\n"},
        {"sh t", "Invalid argument \"t\"\r\n"},
    };
    for (const auto& form : forms) {
        EXPECT_EQ(run(form.typed), form.printed) << form.typed;
        EXPECT_EQ(ran, "") << form.typed;
    }
}

// Only the help callback still prints here, since the swap left it alone. The order checks compare
// the positions at which two names are first found in the text.
TEST_F(ShellTree, HelpListsTheTreeWithoutLiAndEndsWithTheNotes) {
    std::string help = run("help");
    EXPECT_NE(help.find("  login                     Connect and log in to a Quelo Receiver.\r\n"), std::string::npos);
    // The blank after "li" keeps this search from matching "list", which starts with the same
    // letters.
    EXPECT_EQ(help.find("  li "), std::string::npos);
    EXPECT_LT(help.find("  show version "), help.find("  show device "));
    EXPECT_LT(help.find("  lnb line compensation "), help.find("  lnb polarization "));
    const std::string notes =
        "\r\nNote 1: Only available on K41-X, K41M07, K62-X and K62M19 receivers.\r\n"
        "Note 2: Only available on K41M07 and K62M19 receivers.\r\n"
        "Note 3: Only available on K62M26 and K62M27 receivers.\r\n"
        "Note 4: Only available on K83M29 receivers.\r\n"
        "Note 5: Only available on K62M21 receivers.\r\n"
        "Note 6: RSA and CS Key cannot be installed using TAVI (only on K62M23 receivers).\r\n";
    // Without this assertion a shorter text would make the unsigned subtraction below wrap round
    // to a huge offset, and substr would throw.
    ASSERT_GE(help.size(), notes.size());
    // Comparing the tail, not searching for the notes, shows that nothing is printed after them.
    EXPECT_EQ(help.substr(help.size() - notes.size()), notes);
}

}  // namespace
