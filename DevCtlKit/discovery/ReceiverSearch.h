#ifndef RECEIVERSEARCH_H
#define RECEIVERSEARCH_H

#include <cstdint>
#include <string>

class Receiver;
class ReceiverList;

const uint16_t BROADCAST_DISCOVERY_PORT = 2048;
const uint16_t PROBE_STATUS_PORT = 8209;
const uint16_t PROBE_DISCOVERY_PORT = 8264;

// Finds receivers: the whole local subnet, or one address. Holds nothing between calls.
class ReceiverSearch {
public:
    // How getRemote asks.
    enum ProbeMethod { STATUS_THEN_DISCOVERY = 0, STATUS_ONLY = 1, DISCOVERY_ONLY = 2 };

    // The longest a local search listens in each of its two phases, however many receivers
    // keep answering.
    static const int MAX_PHASE_SECONDS = 30;
    // A phase ends when a pass waits this long and no datagram comes.
    static constexpr long long PASS_WAIT_MS = 5000;
    // Datagrams that list nobody new keep the search going only this long after the last addition.
    static constexpr long long ADDITION_WINDOW_MS = 3000;
    // The most receivers one search lists.
    static const int MAX_RECEIVERS = 1024;

    virtual ~ReceiverSearch();

    // Broadcasts a discovery request, then listens on the auto-detect status ports; appends a
    // model object for each new maker's receiver to list (which does not own them: the caller
    // deletes them). What it cannot open or send is named to the library's report. Answers
    // false when no status port could be opened: the receivers that only broadcast their status
    // could not be heard, whatever the list holds.
    bool discoverLocal(ReceiverList* list);
    // Probes one dotted address (refused unless it parses strictly) and answers the model
    // object built from the first reply, in remote mode, or null. Only what the receiver list
    // would list makes one: a known model, the maker's MAC as that model reads it, a reply of
    // its family's size. timeout is the wait for each reply in ms, retries the number of tries;
    // method below 0 acts as 0, above 2 as 2.
    Receiver* getRemote(const std::string& ip, int timeout, int retries, int method);

    static int numAutoDetectPorts();
    // The auto-detect status port at index, 0 outside 0..9.
    static uint16_t autoDetectPort(int index);
    // The index of port in the auto-detect table, or -1.
    static int portIndex(uint16_t port);
    // The first auto-detect port that a fresh UDP socket can bind, into port; its index, or -1.
    static int GetAvailablePort(uint16_t& port);
};

#endif
