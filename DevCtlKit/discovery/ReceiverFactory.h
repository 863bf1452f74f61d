#ifndef RECEIVERFACTORY_H
#define RECEIVERFACTORY_H

#include <cstddef>
#include <string>

class Receiver;

// The one maker of receiver objects: the first packet heard from a receiver (a status packet
// or a discovery reply) chooses the model class by its device code. Holds nothing.
class ReceiverFactory {
public:
    // The model object for the `length` received bytes at buffer, or null for an unknown
    // device code or a packet shorter than the model's packet. `status` tells a status packet
    // (code at byte 32) from a discovery reply (code at bytes 2-3). The object records `ip`
    // (when not empty) as its RECEIVER_IP, and `status_port` (when not 0) as its
    // BROADCAST_STATUS_PORT; without a port it is put in remote mode, so its status is polled.
    // The caller owns the object.
    static Receiver* Create(const unsigned char* buffer, size_t length, const std::string& ip, int status_port,
                            bool status);

    // The MAC text of a discovery reply (bytes 20-25), or "" when the reply is too short or the
    // MAC is not the maker's.
    static std::string MACFromDiscovery(const unsigned char* packet, size_t length);
    // The first of the MACs at bytes 48-53, 34-39 and 4-9 of a status packet that is the maker's
    // (each looked at only when the packet holds it), or "".
    static std::string MACFromStatus(const unsigned char* packet, size_t length);
    // Whether a MAC text carries the maker's prefix.
    static bool isMakersMAC(const std::string& mac);
};

#endif
