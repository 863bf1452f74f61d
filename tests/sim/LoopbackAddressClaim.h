#ifndef LOOPBACKADDRESSCLAIM_H
#define LOOPBACKADDRESSCLAIM_H

// Holds a loopback address for one simulated receiver, across processes: the claim is a UDP
// socket bound without SO_REUSEADDR to the address and a port that only claims use, so a
// second claim of the same address fails while the first is held. Receivers bind their own
// ports with SO_REUSEADDR and would otherwise share an address unnoticed.

#include <memory>
#include <string>

class LoopbackAddressClaim {
public:
    static constexpr unsigned short CLAIM_PORT = 20471;

    LoopbackAddressClaim() = default;
    LoopbackAddressClaim(const LoopbackAddressClaim&) = delete;
    LoopbackAddressClaim& operator=(const LoopbackAddressClaim&) = delete;
    ~LoopbackAddressClaim();

    // Claims a dotted address in 127.0.0.0/8 (releasing any held one first on success).
    bool claim(const std::string& address);
    // Releases the held address and claims the first free 127.0.0.N, N from 2 to 254; the
    // address, or "" when none is free.
    std::string claimFirstFree();
    void release();
    // A loopback address no receiver holds now, for a receiver to move to: taken from the top
    // of the range (claims start at the bottom), "" when none is free. Not held.
    static std::string spareAddress();
    // A spare address held for a receiver of this process to move to, "" when none is free: its
    // claim passes to the receiver that moves there (takeReserved), so that no receiver of another
    // test can take it in between.
    static std::string reserveSpare();
    // Keeps a held claim for a receiver of this process to start at later (takeReserved), so
    // that no receiver of another test can take the address in between.
    static void keepReserved(std::unique_ptr<LoopbackAddressClaim> claim);
    // The claim reserveSpare() or keepReserved() holds for address, handed over; nullptr when
    // there is none.
    static std::unique_ptr<LoopbackAddressClaim> takeReserved(const std::string& address);
    const std::string& address() const { return held; }

private:
    int fd = -1;
    std::string held;
};

#endif
