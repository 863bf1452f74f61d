/*
 * Checks that a ParameterTable takes a single allocation whatever its size, and how its current
 * and pending values move. To count allocations it replaces the global operator new and delete,
 * which affects the whole test binary; allocationsOf() turns the counting on only around the code
 * under test.
 */
#include "ParameterTable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

namespace {

// Allocations made through operator new while counting is on, in this test binary.
thread_local bool counting = false;
// Per thread, like the switch above, so allocations on other threads do not disturb the count.
thread_local int allocations = 0;

// Takes a plain function pointer, which a lambda without captures converts to, so that passing the
// code in allocates nothing.
int allocationsOf(void (*make)()) {
    allocations = 0;
    counting = true;
    make();
    counting = false;
    return allocations;
}

}  // namespace

void* operator new(size_t size) {
    if (counting) {
        ++allocations;
    }
    // malloc(0) may return null, which would look like a failure here, so at least one byte is
    // asked for.
    if (void* block = std::malloc(size == 0 ? 1 : size)) {
        return block;
    }
    throw std::bad_alloc();
}

// Replaced along with operator new because its blocks come from malloc and must go back through
// free.
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, size_t) noexcept { std::free(block); }

TEST(ParameterTable, ATableOfAnySizeIsOneAllocation) {
    EXPECT_EQ(1, allocationsOf([] { ParameterTable table(FIXED_KEY, 64, ParameterTable::SETTINGS, false, "0"); }));
    EXPECT_EQ(1, allocationsOf([] { ParameterTable table(IP_REMAP_ACTION, 16, ParameterTable::SETTINGS, true, "0"); }));
    EXPECT_EQ(1, allocationsOf([] { ParameterTable table(CA_PROGRAM_STATUS, 16, ParameterTable::STATUS, true, ""); }));
}

TEST(ParameterTable, EntriesKeepTheirValuesAndTheirKind) {
    ParameterTable routes(PID, 4, ParameterTable::SETTINGS, false, "8191");
    ParameterTable actions(IP_REMAP_ACTION, 4, ParameterTable::SETTINGS, true, "No Action");
    ParameterTable status(CA_PROGRAM_STATUS, 4, ParameterTable::STATUS, true, "");

    routes.storeRead(3, "100");
    routes.setPending(3, "200");
    EXPECT_EQ("100", routes.entry(3, CURRENT).asString());
    EXPECT_EQ("200", routes.entry(3, PENDING).asString());
    // Only entry 3 has a pending value so far. clear() then gives the others the default, "8191",
    // which completes the set.
    EXPECT_FALSE(routes.pendingComplete());
    routes.clear();
    EXPECT_TRUE(routes.pendingComplete());
    EXPECT_EQ("8191", routes.entry(0, PENDING).asString());
    // Pending values go back to what was read: "100" for entry 3, and unset for entry 0, which was
    // never read.
    routes.cancel();
    EXPECT_EQ("100", routes.entry(3, PENDING).asString());
    EXPECT_FALSE(routes.entry(0, PENDING).isSet());

    actions.storeRead(0, "0");
    // asString() gives the name of the enumerated value, getM_value() the stored number.
    EXPECT_EQ(actions.entry(0, CURRENT).asString(), EnumeratedReceiverParameter(IP_REMAP_ACTION).asString());
    EXPECT_EQ("0", actions.entry(0, CURRENT).getM_value());

    // A status table has nothing to apply: the value shows at once as current.
    status.setPending(1, "1");
    EXPECT_EQ("1", status.entry(1, CURRENT).getM_value());
    EXPECT_TRUE(status.pendingComplete());
    const ParameterValue* before = &status.entry(1, CURRENT);
    // The move hands over the storage, so an entry keeps its address and pointers to it stay
    // valid.
    ParameterTable moved = std::move(status);
    EXPECT_EQ(before, &moved.entry(1, CURRENT));
}
