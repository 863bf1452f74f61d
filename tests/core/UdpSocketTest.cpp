#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <utility>

#include "UdpSocket.h"

namespace {

bool descriptorIsOpen(int fd) {
    return fcntl(fd, F_GETFD) != -1;
}

TEST(UdpSocket, ClosesItsDescriptorUnlessReleased) {
    int kept;
    int closed;
    {
        UdpSocket first = UdpSocket::open();
        UdpSocket second = UdpSocket::open();
        ASSERT_TRUE(first.isOpen());
        ASSERT_TRUE(second.isOpen());
        closed = first.fd();
        kept = second.release();
        EXPECT_FALSE(second.isOpen());
        UdpSocket moved = std::move(first);
        EXPECT_EQ(closed, moved.fd());
    }
    EXPECT_FALSE(descriptorIsOpen(closed));
    EXPECT_TRUE(descriptorIsOpen(kept));
    close(kept);
}

TEST(UdpSocket, ConnectedRefusesAnAddressThatIsNotStrictlyDotted) {
    for (const char* address : {"127.0.0.1x", "127.0.0.256", "127.0.0", ""}) {
        EXPECT_FALSE(UdpSocket::connected(address, 8209).isOpen()) << address;
    }
    EXPECT_TRUE(UdpSocket::connected("127.0.0.1", 8209).isOpen());
}

TEST(UdpSocket, SenderAddressIsDottedText) {
    const unsigned char address[4] = {127, 0, 10, 200};
    EXPECT_EQ("127.0.10.200", senderAddress(socketAddress(address, 6516)));
    EXPECT_EQ(htons(6516), socketAddress(address, 6516).sin_port);
}

}  // namespace
