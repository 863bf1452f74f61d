/*
 * Checks a list that keeps receivers in the order they were added and finds them by index, by
 * pointer, or by MAC and address text. The list stores plain pointers and owns nothing: the tests
 * hold the receivers in unique_ptr, and clearing or destroying a list must leave them alive. The
 * fixture fills one list with three receivers, two of which share a MAC, so that the address has
 * to decide between them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ReceiverList.h"
#include "support/TestReceiver.h"

namespace {

// An empty argument leaves that parameter untouched, which is how a test gets a receiver without
// an address.
std::unique_ptr<TestReceiver> receiverAt(const std::string& mac, const std::string& ip) {
    auto r = std::make_unique<TestReceiver>(std::vector<TestReceiver::Word>{{RECEIVER_MAC, 0x080B}, {RECEIVER_IP, 0x480F}});
    if (!mac.empty()) {
        r->setCurrentParameter(RECEIVER_MAC, mac, 0);
    }
    if (!ip.empty()) {
        r->setCurrentParameter(RECEIVER_IP, ip, 0);
    }
    return r;
}

class ReceiverListLookup : public ::testing::Test {
protected:
    void SetUp() override {
        list.addReceiver(first.get());
        list.addReceiver(second.get());
        list.addReceiver(other.get());
    }

    // Same MAC as the next one but another address: a search by MAC alone must return this one,
    // the first added.
    std::unique_ptr<TestReceiver> first = receiverAt("02-47-19-00-00-0a", "10.0.0.1");
    std::unique_ptr<TestReceiver> second = receiverAt("02-47-19-00-00-0a", "10.0.0.2");
    std::unique_ptr<TestReceiver> other = receiverAt("02-47-19-00-00-0b", "10.0.0.3");
    // Declared last, so it is destroyed before the receivers it points to.
    ReceiverList list;
};

TEST_F(ReceiverListLookup, KeepsTheOrderOfAdding) {
    EXPECT_EQ(3, list.count());
    EXPECT_EQ(first.get(), list.getReceiver(0));
    EXPECT_EQ(second.get(), list.getReceiver(1));
    EXPECT_EQ(other.get(), list.getReceiver(2));
    EXPECT_EQ(nullptr, list.getReceiver(3));
    EXPECT_EQ(nullptr, list.getReceiver(-1));
    EXPECT_EQ(2, list.findReceiver(other.get()));
    // The cast gives the null a pointer type, which selects the lookup by pointer.
    EXPECT_EQ(-1, list.findReceiver(static_cast<const Receiver*>(nullptr)));
}

// An empty argument leaves that text out of the search when the other is given. When both are
// given, one receiver must match both: the MAC of the first two with the address of the third
// finds nothing.
TEST_F(ReceiverListLookup, FindsByMacThenAddress) {
    EXPECT_EQ(first.get(), list.findReceiver("02-47-19-00-00-0a", ""));
    EXPECT_EQ(second.get(), list.findReceiver("02-47-19-00-00-0a", "10.0.0.2"));
    EXPECT_EQ(nullptr, list.findReceiver("02-47-19-00-00-0a", "10.0.0.3"));
    EXPECT_EQ(other.get(), list.findReceiver("", "10.0.0.3"));
    EXPECT_EQ(nullptr, list.findReceiver("", "10.0.0.9"));
}

// No normalising takes place: a capital digit, colons for dashes or a leading zero in the address
// each prevent a match.
TEST_F(ReceiverListLookup, ComparesTextsExactly) {
    EXPECT_EQ(nullptr, list.findReceiver("02-47-19-00-00-0A", ""));
    EXPECT_EQ(nullptr, list.findReceiver("02:47:19:00:00:0a", ""));
    EXPECT_EQ(nullptr, list.findReceiver("", "10.0.0.03"));
    // Every receiver has its address, so no receiver matches an empty one.
    EXPECT_EQ(nullptr, list.findReceiver("", ""));
}

TEST_F(ReceiverListLookup, AnEmptyAddressMatchesOnlyAReceiverWithout) {
    auto unnamed = receiverAt("02-47-19-00-00-0c", "");
    list.addReceiver(unnamed.get());
    EXPECT_EQ(unnamed.get(), list.findReceiver("", ""));
}

TEST_F(ReceiverListLookup, ClearAndDestructionLeaveTheReceivers) {
    list.clear();
    EXPECT_EQ(0, list.count());
    EXPECT_EQ(nullptr, list.findReceiver("02-47-19-00-00-0a", ""));
    {
        ReceiverList scoped;
        scoped.addReceiver(first.get());
    }
    // Still alive and usable after the list that held it is gone.
    EXPECT_TRUE(first->matches(RECEIVER_IP, "10.0.0.1", CURRENT));
}

}  // namespace
