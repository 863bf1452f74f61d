#ifndef RECEIVERLIST_H
#define RECEIVERLIST_H

#include <string>
#include <vector>

class Receiver;

// Receivers in the order they were added. The list holds them and does not own them.
class ReceiverList {
public:
    ReceiverList();
    ~ReceiverList();

    int count() const;
    // The receiver at zero-based position i; null when i is outside 0..count() - 1.
    Receiver* getReceiver(int i) const;
    void addReceiver(Receiver* receiver);
    // The first receiver whose current RECEIVER_MAC is mac (any address when ip is empty)
    // and whose current RECEIVER_IP is ip; with an empty mac, the first one with that address.
    // Texts compare exactly. Null when none matches.
    Receiver* findReceiver(std::string mac, std::string ip) const;
    // Position of receiver in the list, or -1.
    int findReceiver(const Receiver* receiver) const;
    // Forgets every receiver; none is deleted.
    void clear();

private:
    std::vector<Receiver*> receiverList;
};

#endif
