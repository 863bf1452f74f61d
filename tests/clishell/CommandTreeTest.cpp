/*
 * Checks how the shell's command tree is built, named and changed, by looking at its nodes
 * directly and not through typed lines. Each test gets a new tree from registerTestTree, finds
 * nodes in it with node(), and compares their fields or the answers of the cli_ functions. Because
 * the tree is rebuilt each time, a test may add or remove commands without touching the others.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "TestTree.h"

namespace {

class CommandTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        cli = cli_init();
        registerTestTree(cli);
    }
    void TearDown() override { cli_done(cli); }

    // Follows the path one word at a time through the sibling lists, comparing whole words, so
    // "sho" does not find "show". Answers nullptr when a word is not at its level, and also for an
    // empty path.
    cli_command* node(const char* path) const
    {
        cli_command* level = cli->commands;
        cli_command* found = nullptr;
        std::string rest = path;
        while (!rest.empty()) {
            const size_t blank = rest.find(' ');
            const std::string word = rest.substr(0, blank);
            rest = blank == std::string::npos ? "" : rest.substr(blank + 1);
            // The loop has no body: it stops at the matching sibling, or with found null at the
            // end of the list.
            for (found = level; found && found->command != word; found = found->next) {
            }
            if (!found) {
                return nullptr;
            }
            // Null below a leaf, so a further word in the path ends the search with nullptr.
            level = found->children;
        }
        return found;
    }

    cli_def* cli = nullptr;
};

TEST_F(CommandTree, UniquePrefixesFollowTheLastRecomputation)
{
    // Registering "update firmware" last recomputed only the top level from "update" on, so
    // "server" no longer counts "set" and "cam" no longer counts "configure".
    const struct {
        const char* path;
        // The fewest letters that select the word. It can exceed the word's own length: "li" has
        // 3, as "list" and "lines" begin with the same two letters.
        int uniqueLen;
    } cases[] = {
        {"help", 2},   {"quit", 1},  {"history", 2}, {"configure", 2}, {"show", 2},
        {"set", 3},    {"update", 1}, {"server", 2}, {"login", 2},     {"li", 3},
        {"list", 3},   {"save", 2},  {"echo", 1},    {"cam", 1},       {"lines", 3},
        {"show version", 1}, {"show device", 1}, {"set password", 1}, {"cam watchdog", 1},
        {"configure terminal", 1}, {"update firmware", 1},
    };
    for (const auto& c : cases) {
        cli_command* found = node(c.path);
        ASSERT_NE(found, nullptr) << c.path;
        EXPECT_EQ(found->unique_len, c.uniqueLen) << c.path;
    }
}

// The name is built from the parents down, and a top-level command's name is just its word.
TEST_F(CommandTree, FullNameJoinsTheWordsFromTheTop)
{
    EXPECT_STREQ(cli_command_name(cli, node("cam watchdog")), "cam watchdog");
    EXPECT_STREQ(cli_command_name(cli, node("configure terminal")), "configure terminal");
    EXPECT_STREQ(cli_command_name(cli, node("echo")), "echo");
}

TEST_F(CommandTree, RegistrationAppendsInOrderAndCopiesTheTexts)
{
    char word[] = "zeta";
    char help[] = "Zeta help.";
    cli_command* zeta = cli_register_command(cli, nullptr, word, nullptr, 0, MODE_EXEC, help);
    ASSERT_NE(zeta, nullptr);
    // Overwrites the caller's buffers after registration; had the node kept pointers to them, the
    // next two checks would see the new texts. Both replacements fit their arrays.
    strcpy(word, "xxxx");
    strcpy(help, "changed");
    EXPECT_EQ(zeta->command, "zeta");
    EXPECT_EQ(zeta->help, "Zeta help.");
    EXPECT_EQ(zeta->next, nullptr);
    EXPECT_EQ(node("zeta"), zeta);
    // A null word is refused with a null answer.
    EXPECT_EQ(cli_register_command(cli, nullptr, nullptr, nullptr, 0, MODE_EXEC, "x"), nullptr);
}

// "sho" is only a prefix and "version" lies below "show", so neither is removed. Removing "show"
// must leave its neighbour "set" linked in the list.
TEST_F(CommandTree, UnregisterRemovesOnlyAnExactTopLevelWord)
{
    EXPECT_EQ(cli_unregister_command(cli, "sho"), CLI_ERROR);
    EXPECT_EQ(cli_unregister_command(cli, "version"), CLI_ERROR);
    EXPECT_EQ(cli_unregister_command(cli, "show"), CLI_OK);
    EXPECT_EQ(node("show"), nullptr);
    EXPECT_NE(node("set"), nullptr);
}

// Both setters answer the previous value, which is why each expected answer is the state set by
// the call before it. Returning to MODE_EXEC clears the mode text, whatever text is passed.
TEST_F(CommandTree, PrivilegeChangesThePromptCharacter)
{
    EXPECT_EQ(cli->promptchar, "> ");
    EXPECT_EQ(cli_set_privilege(cli, PRIVILEGE_PRIVILEGED), PRIVILEGE_UNPRIVILEGED);
    EXPECT_EQ(cli->promptchar, "# ");
    EXPECT_EQ(cli_set_privilege(cli, PRIVILEGE_UNPRIVILEGED), PRIVILEGE_PRIVILEGED);
    EXPECT_EQ(cli->promptchar, "> ");
    EXPECT_EQ(cli_set_configmode(cli, MODE_CONFIG, "(config)"), MODE_EXEC);
    EXPECT_EQ(cli->modestring, "(config)");
    EXPECT_EQ(cli_set_configmode(cli, MODE_EXEC, "ignored"), MODE_CONFIG);
    EXPECT_EQ(cli->modestring, "");
}

}  // namespace
