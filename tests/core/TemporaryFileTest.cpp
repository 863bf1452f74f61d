// The new file that is to take another's name: one at a time, since the signal handler that
// removes it knows one name, and gone unless it took the name.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "TemporaryFile.h"
#include "support/ScratchFolder.h"

namespace {

class TemporaryFileTest : public ::testing::Test, protected ScratchFolder {};

TEST_F(TemporaryFileTest, OneAtATimeAndOnlyARenamedOneStays) {
    {
        TemporaryFile first(path(".new-XXXXXX"));
        ASSERT_GE(first.descriptor(), 0);
        close(first.descriptor());
        TemporaryFile second(path(".new-XXXXXX"));
        EXPECT_EQ(second.descriptor(), -1);
        EXPECT_FALSE(second.renameTo(path("second")));
        EXPECT_FALSE(first.renameTo(path("no/such/folder")));
        EXPECT_EQ(names().size(), 1u);
    }
    EXPECT_TRUE(names().empty());

    TemporaryFile next(path(".new-XXXXXX"));
    ASSERT_GE(next.descriptor(), 0);
    close(next.descriptor());
    EXPECT_TRUE(next.renameTo(path("final")));
    EXPECT_EQ(names(), std::vector<std::string>{"final"});
}

}  // namespace
