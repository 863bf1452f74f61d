#ifndef SIMULATEDKTABRECEIVER_H
#define SIMULATEDKTABRECEIVER_H

// The receiver's side of the KTab table protocol, shared by the K62 and K41Tab families: the
// nineteen configuration ports, the signature check of every signed message (a bad one gets
// no answer), the tables and settings it keeps, the read replies and write acknowledgements,
// the password change, the network and RF settings and the reset. The family supplies its
// status packet.
//
// Replies: a read is answered with the table message filled in (the CA list with its 66-byte
// status message), a write with the table as now kept, in the same layout; network, RF,
// reset and password messages are echoed. Replies carry the request's Random and a signature
// made with the receiver's credentials. Fixed keys are kept and read back deciphered; the
// cipher key is kept but never read back. A model without a table is silent on its port.
//
// A discovery request is answered with the 40-byte discovery reply layout the factory reads:
// opcode 0x800C, the device code at bytes 2-3, DSP version and revision at 4-7, the MAC at
// 20-25, address, mask and gateway at 26-37.
//
// start() sets network.ip to the bound address; an accepted network message with another
// loopback ReceiverIP moves every port there once its acknowledgement has gone out (a
// non-loopback one is only kept). A test that moves a receiver picks the target with
// LoopbackAddressClaim::spareAddress().
//
// A family on this protocol derives from SimulatedFamily<SimulatedKTabReceiver, ItsState>
// (ItsState deriving from KTabState) and adds only its status packet.
//
// A model with the network code download also takes new firmware (SimCodeDownload) and, like
// the real ones, leaves 6482 to the program's download socket (none of them has the PAT).

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "KTabSimModel.h"
#include "KTabSimState.h"
#include "SimCodeDownload.h"
#include "SimReceiverConfig.h"
#include "SimulatedFamily.h"
#include "SimulatedReceiver.h"

// The UDP ports of the protocol.
namespace ktabport {
const uint16_t PAT = 6482;
const uint16_t CA_PROGRAM = 6488;
const uint16_t NETWORK = 6517;
const uint16_t PID = 6519;
const uint16_t RF = 6531;
const uint16_t PRODUCT_ID = 6532;
const uint16_t TRAP = 8197;
const uint16_t SET_PASSWORD = 8208;
const uint16_t STATUS_POLL = 8209;
const uint16_t FIXED_KEYS = 8226;
const uint16_t IP_REMAP = 39316;        // K62 family
const uint16_t IP_REMAP_K41TAB = 39318;  // K41Tab family (the PSI table port)
const uint16_t DEFAULT_CONFIG = 39317;
const uint16_t PSI_TABLE = 39318;
const uint16_t CAM_WATCHDOG = 39319;
const uint16_t RESET = 39321;
const uint16_t PROGRAM_INFO = 39314;
const uint16_t VIDEO_PROGRAM = 39315;
const uint16_t CIPHER_SABER = 39065;
const uint16_t KEY_SERVER = 8193;
}  // namespace ktabport

// Message sizes on the wire.
namespace ktabsize {
const size_t STATUS_REQUEST = 6;
const size_t PID = 248;
const size_t PAT = 88;
const size_t CA_PROGRAM = 56;
const size_t CA_PROGRAM_STATUS = 66;
const size_t CAM_WATCHDOG = 26;
const size_t FIXED_KEYS = 664;
const size_t IP_REMAP = 282;
const size_t CIPHER_SABER = 90;
const size_t KEY_SERVER = 30;
const size_t SET_PASSWORD = 38;
const size_t NETWORK = 46;
const size_t RF = 30;
const size_t RESET = 26;
}  // namespace ktabsize

struct KTabSimConfig : SimReceiverConfig {
    KTabSimModel model = KTabSimModel::byName("K62");
    // The firmware's secrets besides the transport key; unset ones are read from the receiver
    // settings (ReceiverSecrets) for every message, as the library reads them.
    std::optional<uint32_t> keyStep;
    std::optional<std::array<uint8_t, 4>> resetWord;
};

class SimulatedKTabReceiver : public SimulatedReceiver {
public:
    const KTabSimModel& model() const { return config.model; }
    // The IP-remap port of this family.
    uint16_t ipRemapPort() const;

    KTabState tables() const;
    void updateTables(const std::function<void(KTabState&)>& change);

    SimDownloadRecord downloadRecord() const;
    void scriptDownload(const std::function<void(SimCodeDownload&)>& script);

protected:
    explicit SimulatedKTabReceiver(const KTabSimConfig& config);

    // The family's state (its tables part); the family also builds the status packet.
    KTabState& familyState() override = 0;
    const KTabState& familyState() const override = 0;

    void initState() override;
    std::vector<uint8_t> discoveryReply() const override;
    void addressBound(const SimAddress& address) override;

    // For a protocol variant's own handlers:
    // Length and signature of a message without opcode.
    SimVerdict checkSignedMessage(const std::vector<uint8_t>& request, size_t size) const;
    // A signed table request whose opcode is a read or a write.
    SimVerdict checkTableRequest(const std::vector<uint8_t>& request, size_t size, uint16_t& opcode) const;
    // A table message: checked, a write stored (store answers false for content it cannot
    // take), then answered with the table as kept (fill writes it into the zeroed reply).
    SimVerdict exchangeTable(const std::vector<uint8_t>& request, size_t size,
                             const std::function<bool(const std::vector<uint8_t>&)>& store,
                             const std::function<void(std::vector<uint8_t>&)>& fill, std::vector<uint8_t>& reply);

private:
    using Member = SimVerdict (SimulatedKTabReceiver::*)(const std::vector<uint8_t>&, std::vector<uint8_t>&);

    KTabSimConfig config;
    SimCodeDownload codeDownload;

    // Serves port with member, or keeps it silent when the model lacks feature (0: every model).
    void route(uint16_t port, unsigned feature, Member member);
    // The download takes its datagrams on its ports before the table protocol sees them.
    void routeDownload();
    bool takesDownload() const;
    void signReply(std::vector<uint8_t>& reply, const std::vector<uint8_t>& request) const;
    bool transportSecrets(std::array<uint8_t, 16>& key, uint32_t& step) const;
    bool resetWord(std::array<uint8_t, 4>& word) const;


    SimVerdict handleStatusRequest(const std::vector<uint8_t>& request, std::vector<uint8_t>& reply);
    SimVerdict handlePID(const std::vector<uint8_t>& request, std::vector<uint8_t>& reply);
    SimVerdict handlePAT(const std::vector<uint8_t>& request, std::vector<uint8_t>& reply);
    SimVerdict handleCAProgram(const std::vector<uint8_t>& request, std::vector<uint8_t>& reply);
    SimVerdict handleCAMWatchdog(const std::vector<uint8_t>& request, std::vector<uint8_t>& reply);
    SimVerdict handleFixedKeys(const std::vector<uint8_t>& request, std::vector<uint8_t>& reply);
    SimVerdict handleIPRemap(const std::vector<uint8_t>& request, std::vector<uint8_t>& reply);
    SimVerdict handleCipherSaber(const std::vector<uint8_t>& request, std::vector<uint8_t>& reply);
    SimVerdict handleKeyServer(const std::vector<uint8_t>& request, std::vector<uint8_t>& reply);
    SimVerdict handleSetPassword(const std::vector<uint8_t>& request, std::vector<uint8_t>& reply);
    SimVerdict handleNetwork(const std::vector<uint8_t>& request, std::vector<uint8_t>& reply);
    SimVerdict handleRF(const std::vector<uint8_t>& request, std::vector<uint8_t>& reply);
    SimVerdict handleReset(const std::vector<uint8_t>& request, std::vector<uint8_t>& reply);
};

#endif
