/*
 * Plays the receiver in a firmware download, one datagram for each call of handle, which picks the
 * step by port. The steps build on each other: a handshake opens download mode, sections are taken
 * only after it, and a start only once a section was answered as complete. A failed check goes
 * through refuse and leaves the progress as it was. Accepted datagrams end in answer, which sends
 * all replies itself except a final one from the receiver, handed back to the caller.
 */
#include "SimCodeDownload.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "ReceiverSecrets.h"
#include "SimBytes.h"

using namespace simbytes;

namespace {

const size_t REQUEST_SIZE = 26;
const size_t HANDSHAKE_SIZE = 16;
const size_t TOKEN_SIZE = 9;
const size_t START_SIZE = 2;
const size_t SECTION_HEADER = 6;
// Limits the payload alone; with its header the largest section datagram is 1206 bytes.
const size_t SECTION_LIMIT = 1200;
const uint8_t START_COMMAND = 0x19;
const uint16_t ACCEPTED = 8000;
const uint16_t COMPLETE = 8001;
// The program's socket is bound to every local address; loopback routing gives its datagrams
// this source.
const char* const PROGRAM_ADDRESS = "127.0.0.1";

// One datagram from address:port to the program's port, past the receiver's own sockets.
void sendFrom(const std::string& address, uint16_t port, const std::vector<uint8_t>& bytes) {
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return;
    }
    int one = 1;
    // Set before bind, because the receiver's own socket may hold this address and port. Linux
    // lets UDP sockets share them this way only if both set the option.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_port = htons(port);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(dlport::LOCAL);
    if (inet_pton(AF_INET, address.c_str(), &from.sin_addr) == 1 &&
        inet_pton(AF_INET, PROGRAM_ADDRESS, &to.sin_addr) == 1 && (ntohl(from.sin_addr.s_addr) >> 24) == 127 &&
        bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) == 0) {
        sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }
    close(fd);
}

// The buffer first has room for the whole code, since put16 throws past the end, and is then cut
// to the wanted length. Code 8000 is 0x1F40, so length 1 leaves the single byte 0x1F; lengths
// above 2 are filled up with zeros.
std::vector<uint8_t> replyBytes(const SimDownloadReply& r) {
    std::vector<uint8_t> bytes(std::max<size_t>(r.length, 2), 0);
    put16(bytes, 0, r.code);
    bytes.resize(r.length);
    return bytes;
}

}  // namespace

// Size counts only on the shared start port. Elsewhere a datagram of the wrong size is still
// claimed, so that handle can refuse it by name.
bool SimCodeDownload::takes(uint16_t port, size_t size) {
    return port == dlport::REQUEST || port == dlport::HANDSHAKE || port == dlport::SECTION ||
           (port == dlport::START && size == START_SIZE);
}

// Without this call payloads are recorded uncompared and no section is answered as complete by
// default.
void SimCodeDownload::expectCode(const std::vector<uint8_t>& file) { expected = file; }

// Scripting the same section again replaces its earlier answer.
void SimCodeDownload::answerSection(int section, const SimDownloadAnswer& answer) { sectionAnswers[section] = answer; }

void SimCodeDownload::answerStart(const SimDownloadAnswer& answer) { startAnswer = answer; }

void SimCodeDownload::setForeignAddress(const std::string& address) { foreignAddress = address; }

// Keeps only the first problem, since later failures often follow from it, and passes the verdict
// through so that callers can return it directly.
SimVerdict SimCodeDownload::refuse(SimVerdict verdict, const std::string& problem) {
    if (state.problem.empty()) {
        state.problem = problem;
    }
    return verdict;
}

SimVerdict SimCodeDownload::handle(uint16_t port, const std::vector<uint8_t>& request, const SimAddress& own,
                                   std::vector<uint8_t>& reply) {
    if (port == dlport::REQUEST) {
        if (request.size() != REQUEST_SIZE) {
            return refuse(SimVerdict::BAD_LENGTH, "request of " + std::to_string(request.size()) + " bytes");
        }
        if (getBytes<4>(request, 0) != own) {
            return refuse(SimVerdict::BAD_CONTENT, "request for another address");
        }
        ++state.requests;
        return answer(port, {SimDownloadReply::of(ACCEPTED)}, own, reply);
    }
    if (port == dlport::HANDSHAKE) {
        std::array<uint8_t, TOKEN_SIZE> token{};
        if (request.size() != HANDSHAKE_SIZE) {
            return refuse(SimVerdict::BAD_LENGTH, "handshake of " + std::to_string(request.size()) + " bytes");
        }
        bool tokenKnown = ReceiverSecrets::downloadToken(token.data());
        // The nine token bytes must be followed by seven zeros. When the settings yield no token,
        // every handshake is refused.
        bool matches = tokenKnown && std::equal(token.begin(), token.end(), request.begin()) &&
                       std::all_of(request.begin() + TOKEN_SIZE, request.end(), [](uint8_t b) { return b == 0; });
        if (!matches) {
            return refuse(SimVerdict::BAD_CONTENT, "handshake without the download token");
        }
        ++state.handshakes;
        // Stays set for the life of the object; a repeated handshake is only counted again.
        downloadMode = true;
        return answer(port, {SimDownloadReply::of(ACCEPTED)}, own, reply);
    }
    if (port == dlport::SECTION) {
        SimVerdict verdict = handleSection(request);
        if (verdict != SimVerdict::ACCEPTED) {
            return verdict;
        }
        // handleSection has already stored this section, so its number is one less than the count.
        const int section = static_cast<int>(state.sectionSizes.size()) - 1;
        auto scripted = sectionAnswers.find(section);
        // Judged by total size: a 3000-byte file arrives as 1200, 1200 and 600 bytes, and the
        // third section is answered 8001.
        bool complete = expected && state.code.size() == expected->size();
        const SimDownloadAnswer replies = scripted != sectionAnswers.end()
                                              ? scripted->second
                                              : SimDownloadAnswer{SimDownloadReply::of(complete ? COMPLETE : ACCEPTED)};
        for (const SimDownloadReply& r : replies) {
            // Only an 8001 from the receiver itself opens the way for the start. One from another
            // port or address does not, nor does a last section scripted with some other code.
            completeAnswered = completeAnswered || (r.from == SimDownloadReply::From::RECEIVER && r.code == COMPLETE);
        }
        return answer(port, replies, own, reply);
    }
    // The start port is what remains. takes claims it only at two bytes, which keeps both reads
    // within the datagram.
    if (request.at(0) != START_COMMAND || request.at(1) != 0) {
        return refuse(SimVerdict::BAD_CONTENT, "start request of other bytes");
    }
    if (!completeAnswered) {
        return refuse(SimVerdict::BAD_CONTENT, "start before the receiver said the code is complete");
    }
    ++state.starts;
    // An unset script means the default 8000, while a script set to an empty list means silence.
    return answer(port, startAnswer ? *startAnswer : SimDownloadAnswer{SimDownloadReply::of(ACCEPTED)}, own, reply);
}

// Makes every check before storing anything, so a refused section can be sent again under the same
// number. A repeat of an accepted one is refused as out of order.
SimVerdict SimCodeDownload::handleSection(const std::vector<uint8_t>& request) {
    if (!downloadMode) {
        return refuse(SimVerdict::BAD_CONTENT, "section before the handshake");
    }
    if (request.size() <= SECTION_HEADER || request.size() > SECTION_HEADER + SECTION_LIMIT) {
        return refuse(SimVerdict::BAD_LENGTH, "section datagram of " + std::to_string(request.size()) + " bytes");
    }
    const uint16_t session = get16(request, 0);
    const size_t payload = request.size() - SECTION_HEADER;
    if (state.session && *state.session != session) {
        return refuse(SimVerdict::BAD_CONTENT, "a second session");
    }
    if (get16(request, 2) != state.sectionSizes.size()) {
        return refuse(SimVerdict::BAD_CONTENT, "section " + std::to_string(get16(request, 2)) + " out of order");
    }
    // The halving rounds down, so a 601-byte payload has to announce 300.
    if (get16(request, 4) != payload / 2) {
        return refuse(SimVerdict::BAD_CONTENT, "sectionLength " + std::to_string(get16(request, 4)) + " for " +
                                                   std::to_string(payload) + " bytes");
    }
    if (expected) {
        const size_t offset = state.code.size();
        // With 2400 of 3000 bytes stored, 600 are due. The inner minimum stops the subtraction
        // from wrapping when more is stored than the file holds; then nothing is due and any
        // payload is refused before the file is read at that offset.
        const size_t due = std::min(SECTION_LIMIT, expected->size() - std::min(offset, expected->size()));
        if (payload != due || !std::equal(request.begin() + SECTION_HEADER, request.end(), expected->begin() + offset)) {
            return refuse(SimVerdict::BAD_CONTENT, "section payload differs from the file at " + std::to_string(offset));
        }
    }
    state.session = session;
    state.sectionSizes.push_back(request.size());
    state.code.insert(state.code.end(), request.begin() + SECTION_HEADER, request.end());
    return SimVerdict::ACCEPTED;
}

SimVerdict SimCodeDownload::answer(uint16_t port, const SimDownloadAnswer& replies, const SimAddress& own,
                                   std::vector<uint8_t>& reply) {
    reply.clear();
    for (size_t n = 0; n < replies.size(); ++n) {
        const SimDownloadReply& r = replies[n];
        for (int i = 0; i < r.repeat; ++i) {
            // True only for the final repeat of the final entry. A lone receiver entry repeated
            // three times sends two datagrams from here and leaves the third in reply.
            const bool last = n + 1 == replies.size() && i + 1 == r.repeat;
            switch (r.from) {
            case SimDownloadReply::From::RECEIVER:
                // The last goes out through the receiver's own socket, earlier ones beside it.
                if (last) {
                    reply = replyBytes(r);
                } else {
                    sendFrom(dotted(own), port, replyBytes(r));
                }
                break;
            case SimDownloadReply::From::OTHER_PORT:
                // The neighbouring port stands for a wrong source port, 6487 for a section.
                sendFrom(dotted(own), static_cast<uint16_t>(port + 1), replyBytes(r));
                break;
            case SimDownloadReply::From::OTHER_ADDRESS:
                sendFrom(foreignAddress, port, replyBytes(r));
                break;
            }
        }
    }
    return SimVerdict::ACCEPTED;
}
