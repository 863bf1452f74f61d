#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "RegisteredSecret.h"

namespace {

const char SECRET[] = "n3w-Pa55";

std::string bytes(const char* buffer, size_t size)
{
    return std::string(buffer, size);
}

const std::string WIPED(sizeof SECRET, '\0');

TEST(RegisteredSecret, IsWipedWhenItGoes)
{
    char buffer[sizeof SECRET];
    {
        RegisteredSecret held(buffer, sizeof buffer);
        memcpy(buffer, SECRET, sizeof SECRET);
    }
    EXPECT_EQ(bytes(buffer, sizeof buffer), WIPED);
}

// What an ending signal's handler wipes: every buffer listed now, and none listed before.
TEST(RegisteredSecret, WipeAllWipesTheBuffersListedNow)
{
    char gone[sizeof SECRET];
    {
        RegisteredSecret held(gone, sizeof gone);
    }
    memcpy(gone, SECRET, sizeof SECRET);
    char first[sizeof SECRET];
    char second[sizeof SECRET];
    RegisteredSecret firstHeld(first, sizeof first);
    RegisteredSecret secondHeld(second, sizeof second);
    memcpy(first, SECRET, sizeof SECRET);
    memcpy(second, SECRET, sizeof SECRET);

    RegisteredSecret::wipeAll();
    EXPECT_EQ(bytes(first, sizeof first), WIPED);
    EXPECT_EQ(bytes(second, sizeof second), WIPED);
    EXPECT_EQ(bytes(gone, sizeof gone), bytes(SECRET, sizeof SECRET)) << "its place was given up";
}

}  // namespace
