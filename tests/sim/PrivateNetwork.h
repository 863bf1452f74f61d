#ifndef PRIVATENETWORK_H
#define PRIVATENETWORK_H

// Moves the calling process (its calling thread and everything it starts afterwards) into a
// network namespace of its own that holds only loopback, with the broadcast route of the test
// runner. Broadcast tests call it first: ctest runs tests in parallel in one namespace, where
// a broadcast from one test would reach the receivers and searches of every other.
// Needs the privilege that made the runner's namespace (TAVI_NETNS=1); call it before any
// thread or socket of the test exists.

#include <string>

class PrivateNetwork {
public:
    // False, with a message in error, when no namespace could be made or set up.
    static bool enter(std::string& error);
};

#endif
