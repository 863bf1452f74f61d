/*
 * Checks who owns a UDP descriptor, which addresses a socket may connect to, and how addresses
 * turn into text. The helpers ask the kernel about raw descriptors, so these results do not rest
 * on the class's own accessors. Connecting a UDP socket sends nothing, so port 8209 on loopback
 * needs no listener.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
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
        // Both numbers are noted while the sockets are open, because they are checked after the
        // block has destroyed all three objects.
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

sockaddr_in endpointOf(int fd, bool peer) {
    sockaddr_in where{};
    socklen_t size = sizeof where;
    (peer ? getpeername : getsockname)(fd, reinterpret_cast<sockaddr*>(&where), &size);
    return where;
}

TEST(UdpSocket, ConnectedLikeTalksToTheSamePeerFromAPortOfItsOwn) {
    UdpSocket link = UdpSocket::connected("127.0.0.1", 8209);
    ASSERT_TRUE(link.isOpen());
    UdpSocket own = UdpSocket::connectedLike(link.fd());
    ASSERT_TRUE(own.isOpen());
    EXPECT_NE(link.fd(), own.fd());
    EXPECT_EQ(endpointOf(link.fd(), true).sin_addr.s_addr, endpointOf(own.fd(), true).sin_addr.s_addr);
    EXPECT_EQ(htons(8209), endpointOf(own.fd(), true).sin_port);
    EXPECT_NE(endpointOf(link.fd(), false).sin_port, endpointOf(own.fd(), false).sin_port);

    // The unnamed socket lives to the end of the statement, so connectedLike gets an open
    // descriptor here, not a closed one.
    EXPECT_FALSE(UdpSocket::connectedLike(UdpSocket::open().fd()).isOpen());
    EXPECT_FALSE(UdpSocket::connectedLike(-1).isOpen());
}

TEST(UdpSocket, SenderAddressIsDottedText) {
    const unsigned char address[4] = {127, 0, 10, 200};
    EXPECT_EQ("127.0.10.200", senderAddress(socketAddress(address, 6516)));
    EXPECT_EQ(htons(6516), socketAddress(address, 6516).sin_port);
}

}  // namespace
