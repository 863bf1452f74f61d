#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "RegisteredSecret.h"
#include "support/VectorRegisterFill.h"

namespace {

// Filling a buffer to its last byte, without a terminator: a wipe that stops one short shows.
const char SECRET[] = "n3w-Pa55";
const size_t SIZE = sizeof SECRET - 1;

std::string bytes(const char* buffer)
{
    return std::string(buffer, SIZE);
}

const std::string WIPED(SIZE, '\0');

TEST(RegisteredSecret, IsWipedWhenItGoes)
{
    char buffer[SIZE];
    {
        RegisteredSecret held(buffer, sizeof buffer);
        memcpy(buffer, SECRET, sizeof buffer);
    }
    EXPECT_EQ(bytes(buffer), WIPED);
}

// What an ending signal's handler wipes: every buffer listed now, and none listed before.
TEST(RegisteredSecret, WipeAllWipesTheBuffersListedNow)
{
    char gone[SIZE];
    {
        RegisteredSecret held(gone, sizeof gone);
    }
    memcpy(gone, SECRET, sizeof gone);
    char first[SIZE];
    char second[SIZE];
    RegisteredSecret firstHeld(first, sizeof first);
    RegisteredSecret secondHeld(second, sizeof second);
    memcpy(first, SECRET, sizeof first);
    memcpy(second, SECRET, sizeof second);

    RegisteredSecret::wipeAll();
    EXPECT_EQ(bytes(first), WIPED);
    EXPECT_EQ(bytes(second), WIPED);
    EXPECT_EQ(bytes(gone), std::string(SECRET, SIZE)) << "its place was given up";
}

#if defined(__x86_64__)
// Its end is where a secret has been used: what the C library's functions left of it in the
// vector registers goes too, before a signal's frame can take it.
TEST(RegisteredSecret, ItsEndClearsTheVectorRegisters)
{
    const VectorRegisterWidth& width = widestVectorRegisters();
    std::vector<unsigned char> after(width.bytes * width.count);
    const unsigned char* lane = reinterpret_cast<const unsigned char*>("n3w-Pa55n3w-Pa55");
    width.fillCallAndStore(lane, [] {
        char buffer[SIZE];
        RegisteredSecret held(buffer, sizeof buffer);
    }, after.data());
    EXPECT_EQ(firstByteLeft(width, after), "");
}
#endif

}  // namespace
