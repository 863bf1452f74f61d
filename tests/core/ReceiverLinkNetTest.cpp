// What of the link only the system's network can show: a status port another socket holds
// without address reuse fails the bind.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "LinkedReceiver.h"
#include "support/FaultMatrix.h"

namespace {

using faultmatrix::openDescriptors;

TEST(ReceiverLinkNet, StatusPortTakenWithoutAddressReuseFailsTheBind) {
    int holder = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in any{};
    any.sin_family = AF_INET;
    ASSERT_EQ(0, bind(holder, reinterpret_cast<sockaddr*>(&any), sizeof any));
    socklen_t size = sizeof any;
    getsockname(holder, reinterpret_cast<sockaddr*>(&any), &size);
    const uint16_t taken = ntohs(any.sin_port);
    int before = openDescriptors();
    LinkedReceiver link({}, true);
    link.r.setCurrentParameter(BROADCAST_STATUS_PORT, std::to_string(taken), 0);
    EXPECT_FALSE(link.link());
    EXPECT_EQ(Q_ERROR_SOCKET_BIND, link.error);
    EXPECT_EQ(-1, link.r.statusSocket());
    EXPECT_EQ(before, openDescriptors());
    close(holder);
}

}  // namespace
