// The new file that is to take another's name: one at a time, since a signal handler that
// removes it reads one name, and gone unless it took the name.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "TemporaryFile.h"
#include "support/ScratchFolder.h"

namespace {

class TemporaryFileTest : public ::testing::Test, protected ScratchFolder {};

// The pending name is the file's own while it has not taken its final name, and "" otherwise.
TEST_F(TemporaryFileTest, OneAtATimeAndOnlyARenamedOneStays) {
    EXPECT_STREQ(TemporaryFile::pendingName(), "");
    {
        TemporaryFile first(path(".new-XXXXXX"));
        ASSERT_GE(first.descriptor(), 0);
        close(first.descriptor());
        ASSERT_EQ(names().size(), 1u);
        const std::string made = path(names()[0]);
        EXPECT_EQ(TemporaryFile::pendingName(), made);
        TemporaryFile second(path(".new-XXXXXX"));
        EXPECT_EQ(second.descriptor(), -1);
        EXPECT_FALSE(second.renameTo(path("second")));
        EXPECT_FALSE(first.renameTo(path("no/such/folder")));
        EXPECT_EQ(names().size(), 1u);
        EXPECT_EQ(TemporaryFile::pendingName(), made);
    }
    EXPECT_TRUE(names().empty());
    EXPECT_STREQ(TemporaryFile::pendingName(), "");

    TemporaryFile next(path(".new-XXXXXX"));
    ASSERT_GE(next.descriptor(), 0);
    close(next.descriptor());
    EXPECT_TRUE(next.renameTo(path("final")));
    EXPECT_EQ(names(), std::vector<std::string>{"final"});
    EXPECT_STREQ(TemporaryFile::pendingName(), "");

    TemporaryFile unmade(path("no/such/folder/.new-XXXXXX"));
    EXPECT_EQ(unmade.descriptor(), -1);
    EXPECT_STREQ(TemporaryFile::pendingName(), "");
}

}  // namespace
