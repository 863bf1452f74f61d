#ifndef SIMCODEDOWNLOAD_H
#define SIMCODEDOWNLOAD_H

// The receiver's side of the firmware download: the download request on 6493 (the receiver's
// address in its first four bytes), the download-mode handshake on 6490 (the download token,
// read from the receiver settings as the library reads it), the code sections on 6486 (one
// session, sections numbered from 0, sectionLength the section's bytes / 2, the payload
// against the file a test expects) and the 2-byte start request on 6488 (0x19, 0), which
// shares its port with the CA program list and is told from it by its length. A datagram that
// fails a check gets no answer and names the check in the record.
//
// Answers are scripted per section and for the start: any code, none, from another port or
// another address of the receiver's, or too short. The request and the handshake answer 8000;
// their silence is the receiver's faults (SimFaults on the port).

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "SimIdentity.h"
#include "SimulatedReceiver.h"

namespace dlport {
const uint16_t LOCAL = 6482;  // the program's side
const uint16_t REQUEST = 6493;
const uint16_t HANDSHAKE = 6490;
const uint16_t SECTION = 6486;
const uint16_t START = 6488;
}  // namespace dlport

struct SimDownloadReply {
    enum class From { RECEIVER, OTHER_PORT, OTHER_ADDRESS };
    From from = From::RECEIVER;
    uint16_t code = 8000;
    size_t length = 2;  // 1: a reply too short to carry a code (an empty one is never sent)
    int repeat = 1;     // sent this many times

    static SimDownloadReply of(uint16_t code) { return {From::RECEIVER, code, 2, 1}; }
};
// Everything one datagram is answered with, in order; empty for no answer.
using SimDownloadAnswer = std::vector<SimDownloadReply>;

struct SimDownloadRecord {
    int requests = 0;      // accepted download requests
    int handshakes = 0;    // accepted handshakes
    std::optional<uint16_t> session;
    std::vector<size_t> sectionSizes;  // datagram sizes of the accepted sections
    std::vector<uint8_t> code;         // their payloads, in order
    int starts = 0;
    std::string problem;  // the first check that failed, "" while every datagram passed
};

class SimCodeDownload {
public:
    // Whether a datagram on this port is the download's rather than the table protocol's.
    static bool takes(uint16_t port, size_t size);

    // The file the sections must carry; its last section is answered 8001 unless scripted.
    void expectCode(const std::vector<uint8_t>& file);
    void answerSection(int section, const SimDownloadAnswer& answer);
    void answerStart(const SimDownloadAnswer& answer);
    // Source of OTHER_ADDRESS replies (127.0.0.9 unless set).
    void setForeignAddress(const std::string& address);

    // own: the receiver's address. Foreign replies go out at once; the receiver's own, if any,
    // is left in reply.
    SimVerdict handle(uint16_t port, const std::vector<uint8_t>& request, const SimAddress& own,
                      std::vector<uint8_t>& reply);
    const SimDownloadRecord& record() const { return state; }

private:
    SimVerdict refuse(SimVerdict verdict, const std::string& problem);
    SimVerdict handleSection(const std::vector<uint8_t>& request);
    SimVerdict answer(uint16_t port, const SimDownloadAnswer& replies, const SimAddress& own,
                      std::vector<uint8_t>& reply);

    std::optional<std::vector<uint8_t>> expected;
    std::map<int, SimDownloadAnswer> sectionAnswers;
    std::optional<SimDownloadAnswer> startAnswer;
    std::string foreignAddress = "127.0.0.9";
    bool downloadMode = false;
    bool completeAnswered = false;
    SimDownloadRecord state;
};

#endif
