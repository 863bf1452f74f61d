#ifndef TESTS_SUPPORT_OWNNETWORK_H
#define TESTS_SUPPORT_OWNNETWORK_H

// The first step of a network test that broadcasts or binds a fixed port: skip where the test
// runner cannot keep it apart from the other tests, or else, inside the runner's namespace
// (where ctest runs tests side by side), enter a network of its own. Macros, since a skip or a
// fatal failure must return from the test's own function.

#include <gtest/gtest.h>

#include <string>

#include "support/TestNamespace.h"

#define ENTER_OWN_NETWORK_()                                                        \
    do {                                                                            \
        std::string ownNetworkError;                                                \
        ASSERT_TRUE(TestNamespace::enterPrivateNetwork(ownNetworkError)) << ownNetworkError; \
    } while (false)

// Broadcasts are safe only inside the runner's namespace.
#define ENTER_OWN_NETWORK_TO_BROADCAST()                   \
    do {                                                   \
        if (!TestNamespace::inside()) {                    \
            GTEST_SKIP() << TestNamespace::BROADCAST_SKIP; \
        }                                                  \
        ENTER_OWN_NETWORK_();                              \
    } while (false)

// On the machine's own loopback the runner runs one test at a time, which keeps the port free.
#define ENTER_OWN_NETWORK_FOR_FIXED_PORTS()                   \
    do {                                                      \
        if (!TestNamespace::runnerKeepsFixedPortsFree()) {    \
            GTEST_SKIP() << TestNamespace::FIXED_PORT_SKIP;   \
        }                                                     \
        if (TestNamespace::inside()) {                        \
            ENTER_OWN_NETWORK_();                             \
        }                                                     \
    } while (false)

#endif
