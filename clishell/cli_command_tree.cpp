/*
 * Keeps the commands as sibling lists linked by `next`, each node pointing down to its first child
 * and up to its parent. The downward links serve matching and release, the upward ones only the
 * building of a full name. Nodes are allocated at registration and owned by the tree, so a pointer
 * to one is dead once it is unregistered or the tree is freed.
 */
#include "cli_command_tree.h"

#include <cstring>
#include <new>

namespace {

bool anotherSharesPrefix(const cli_command* start, const cli_command* node, int length)
{
    for (const cli_command* other = start; other; other = other->next) {
        if (other != node &&
            strncmp(other->command.c_str(), node->command.c_str(), length) == 0) {
            return true;
        }
    }
    return false;
}

// Recurses only into children and loops over siblings, so the stack grows with the tree's depth,
// not a list's length.
void freeNodes(cli_command* node)
{
    while (node) {
        cli_command* next = node->next;
        freeNodes(node->children);
        delete node;
        node = next;
    }
}

}  // namespace

cli_command* cli_register_command(cli_def* cli, cli_command* parent, const char* command,
                                  cli_callback callback, int privilege, int mode,
                                  const char* help)
{
    if (!cli || !command) {
        return nullptr;
    }
    cli_command* node = new (std::nothrow) cli_command;
    if (!node) {
        return nullptr;
    }
    // The strings are copied before the node is linked, so running out of memory leaves the tree
    // as it was.
    try {
        node->command = command;
        node->help = help ? help : "";
    } catch (const std::bad_alloc&) {
        delete node;
        return nullptr;
    }
    node->callback = callback;
    node->privilege = privilege;
    node->mode = mode;
    node->parent = parent;

    // Walking the links rather than the nodes lets an empty list and a filled one be appended to
    // alike.
    cli_command** link = parent ? &parent->children : &cli->commands;
    while (*link) {
        link = &(*link)->next;
    }
    *link = node;
    cli_build_shortest(cli, parent ? parent : cli->commands);
    return node;
}

int cli_unregister_command(cli_def* cli, const char* command)
{
    if (!cli || !command) {
        return CLI_ERROR;
    }
    for (cli_command** link = &cli->commands; *link; link = &(*link)->next) {
        cli_command* node = *link;
        if (node->command == command) {
            *link = node->next;
            // freeNodes follows `next`, so without this cut the siblings after the node would be
            // freed too.
            node->next = nullptr;
            freeNodes(node);
            return CLI_OK;
        }
    }
    return CLI_ERROR;
}

int cli_build_shortest(cli_def* cli, cli_command* start)
{
    for (cli_command* node = start; node; node = node->next) {
        const int length = static_cast<int>(node->command.size());
        node->unique_len = 1;
        // "show" beside "shutdown" gets 3. Beside "showall" it gets 5, one past its length, so
        // that a comparison over 5 characters takes in the null byte and only the whole word
        // matches.
        while (node->unique_len <= length && anotherSharesPrefix(start, node, node->unique_len)) {
            ++node->unique_len;
        }
        if (node->children) {
            cli_build_shortest(cli, node->children);
        }
    }
    return CLI_OK;
}

char* cli_command_name(cli_def*, cli_command* command)
{
    static std::string name;
    name.clear();
    for (const cli_command* node = command; node; node = node->parent) {
        name.insert(0, node == command ? node->command : node->command + " ");
    }
    return &name[0];
}

void cli_hide_from_help(cli_command* command)
{
    if (command) {
        command->hidden_from_help = true;
    }
}

void cli_free_commands(cli_def* cli)
{
    freeNodes(cli->commands);
    cli->commands = nullptr;
}
