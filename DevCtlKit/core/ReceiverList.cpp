/*
 * Finds receivers by position, by their current MAC and IP values or by pointer identity, over a
 * plain vector whose receivers belong to someone else.
 */
#include "ReceiverList.h"

#include "Receiver.h"

ReceiverList::ReceiverList() = default;

ReceiverList::~ReceiverList() = default;

int ReceiverList::count() const {
    return static_cast<int>(receiverList.size());
}

Receiver* ReceiverList::getReceiver(int i) const {
    if (i < 0 || i >= count()) {
        return nullptr;
    }
    return receiverList[static_cast<size_t>(i)];
}

void ReceiverList::addReceiver(Receiver* receiver) {
    receiverList.push_back(receiver);
}

Receiver* ReceiverList::findReceiver(std::string mac, std::string ip) const {
    for (Receiver* r : receiverList) {
        // addReceiver accepts null, so such entries are skipped before matches() is called.
        if (r == nullptr) {
            continue;
        }
        // With both texts empty the IP is still compared, so only a receiver matching an empty
        // address is found.
        bool found = mac.empty() ? r->matches(RECEIVER_IP, ip, CURRENT)
                                 : r->matches(RECEIVER_MAC, mac, CURRENT) &&
                                       (ip.empty() || r->matches(RECEIVER_IP, ip, CURRENT));
        if (found) {
            return r;
        }
    }
    return nullptr;
}

int ReceiverList::findReceiver(const Receiver* receiver) const {
    for (size_t i = 0; i < receiverList.size(); ++i) {
        if (receiverList[i] == receiver) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void ReceiverList::clear() {
    receiverList.clear();
}
