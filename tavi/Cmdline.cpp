/*
 * Parses the argument vector into the global record, using the SWITCHES table, whose member
 * pointers say which fields a switch fills. parseCmdline walks the words; readSwitch takes one
 * switch with its values and answers the last index used, from which the walk goes on. Number
 * lists, text lists and secrets live in the record's own storage, and its fields point there.
 * Words that no switch takes are gathered at the front of argv and refused after the walk.
 */
#include "Cmdline.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "RegisteredSecret.h"
#include "SwitchTable.h"
#include "SwitchValueReader.h"
#include "TerminalText.h"

Cmdline cmd;

namespace {

const char* const DEFAULT_PROGRAM_NAME = "tavi";

const SwitchSpec* findSwitch(const char* argument) {
    for (const SwitchSpec& spec : SWITCHES) {
        if (strcmp(spec.name, argument) == 0) {
            return &spec;
        }
    }
    return nullptr;
}

// The record keeps a copy; the argument's bytes are zeroed as its hold ends, so ps and
// /proc/PID/cmdline lose it, and so are the vector registers the copy went through.
char* keepSecret(Cmdline& record, char* argument) {
    const RegisteredSecret argumentHeld(argument, strlen(argument));
    // A std::list never moves its elements, so this pointer stays good when later secrets are
    // added, even for a short string held inside the object.
    return record.storage.secrets.emplace_back(argument).data();
}

void storeIntegers(Cmdline& record, const SwitchSpec& spec, const std::vector<long>& values) {
    if (spec.integer != nullptr) {
        record.*spec.integer = static_cast<int>(values.front());
        return;
    }
    std::vector<int>& list = record.storage.intLists.emplace_back(values.begin(), values.end());
    record.*spec.integers = list.data();
}

int readIntegers(Cmdline& record, const SwitchSpec& spec, const SwitchValueReader& reader, int i) {
    std::vector<long> values;
    int last;
    if (spec.integer != nullptr) {
        long value = 0;
        last = reader.getIntOpt(i, value);
        values.push_back(value);
    } else {
        last = reader.getIntOpts(i, values, spec.minCount, spec.maxCount);
    }
    // Bounds are checked on the values as read, before they are narrowed to int.
    if (spec.bounded) {
        // With a 64-bit long, 4294967297 narrowed first would become 1 and could pass a range it
        // lies far outside.
        reader.checkIntLower(spec.name, values, spec.highest);
        reader.checkIntHigher(spec.name, values, spec.lowest);
    }
    reader.checkIntFits(i, values);
    storeIntegers(record, spec, values);
    record.*spec.count = static_cast<int>(values.size());
    return last;
}

// Reads the values of the switch at index i into the record; answers the last index taken.
int readSwitch(Cmdline& record, const SwitchSpec& spec, const SwitchValueReader& reader, int i) {
    record.*spec.present = 1;
    int last = i;
    switch (spec.values) {
    case SwitchValues::NONE:
        break;
    case SwitchValues::TEXT:
        last = reader.getStringOpt(i, record.*spec.text);
        record.*spec.count = 1;
        break;
    case SwitchValues::SECRET_TEXT: {
        char* argument = nullptr;
        last = reader.getStringOpt(i, argument);
        // When the switch is repeated, the earlier copy would otherwise stay readable in storage
        // until the next parse; the first time, the field is still null.
        wipeSecretValue(record.*spec.text);
        record.*spec.text = keepSecret(record, argument);
        record.*spec.count = 1;
        break;
    }
    case SwitchValues::TEXTS: {
        std::vector<char*>& list = record.storage.textLists.emplace_back();
        last = reader.getStringOpts(i, list, spec.minCount, spec.maxCount);
        // Taken only after the reading, because a growing vector may move its elements.
        record.*spec.texts = list.data();
        record.*spec.count = static_cast<int>(list.size());
        break;
    }
    case SwitchValues::INTEGERS:
        last = readIntegers(record, spec, reader, i);
        break;
    case SwitchValues::REAL:
        last = reader.getFloatOpt(i, record.*spec.real);
        record.*spec.count = 1;
        break;
    }
    return last;
}

std::string catArgv(const char* program, int argc, char** argv) {
    std::string line = program;
    for (int i = 1; i < argc; ++i) {
        line += ' ';
        line += argv[i];
    }
    return line;
}

}  // namespace

void wipeSecretValue(char* value) {
    if (value != nullptr) {
        // A plain memset could be dropped by the compiler as a dead store. Wiping twice is
        // harmless: the second strlen is 0.
        explicit_bzero(value, strlen(value));
    }
}

void usage() {
    fputs("Invalid switch.  Type tavi -help for a list of valid switches.\n\n ", stderr);
    exitOnSwitchError();
}

Cmdline* parseCmdline(int argc, char** argv) {
    const char* program = argc > 0 && argv[0] != nullptr ? argv[0] : DEFAULT_PROGRAM_NAME;
    try {
        // Pointers taken from an earlier parse's list and password fields dangle from here on, as
        // their storage is replaced.
        cmd = Cmdline();
        SwitchValueReader reader(program, argc, argv);
        int strays = 0;
        for (int i = 1; i < argc; ++i) {
            const SwitchSpec* spec = findSwitch(argv[i]);
            if (spec != nullptr) {
                // The loop's own increment then steps past the values: a switch at 3 with two
                // values answers 5, and the walk resumes at 6.
                i = readSwitch(cmd, *spec, reader, i);
            } else if (argv[i][0] == '-') {
                fprintf(stderr, "\n%s: unknown option `%s'\n\n", terminalText(program).c_str(),
                        terminalText(argv[i]).c_str());
                usage();
            } else {
                // The slot written is never beyond i, so no unread word is lost: strays at 2 and 5
                // move to 1 and 2.
                argv[1 + strays++] = argv[i];
            }
        }
        cmd.argc = strays;
        cmd.argv = argc > 0 ? argv + 1 : argv;
        if (strays > 0) {
            refuseSwitch("%s: There are %d arguments not associated with any option\n", terminalText(program).c_str(),
                         strays);
        }
        // Joined after the passwords were blanked, so the line never holds them.
        cmd.taviline = catArgv(program, argc, argv);
    } catch (const std::bad_alloc&) {
        refuseSwitch("%s: out of memory\n", terminalText(program).c_str());
    }
    return &cmd;
}
