// The simulated K83 receiver's forwarding list and remapping rules, at the wire offsets.

#include <algorithm>

#include "K83SimLayout.h"
#include "K83SimSdt.h"
#include "SimBytes.h"
#include "SimulatedK83Receiver.h"

using namespace simbytes;

namespace {

// The opcode, mode, stream IP and stream port take bytes 0-9, so the first list entry starts at
// byte 10 in both the request and the reply.
const size_t LIST_HEAD = 10;
const size_t RULES_AT = 4;
// A signed request carries 22 bytes behind its fields that the matching reply lacks: the list
// request has 512 bytes, the list reply 490.
const size_t SIGNATURE_TAIL = 22;

}  // namespace

// Writes in place and never grows b, so the caller sizes the buffer first. The offsets must stay
// the mirror of getEntry, or a list that is written and read back changes. PIDs follow the 14
// fixed bytes, so pids[3] lands at byte 20 of the entry.
void K83SimLayout::putEntry(std::vector<uint8_t>& b, size_t at, const K83SimProgramEntry& e) {
    put16(b, at, e.type);
    put16(b, at + 2, e.options);
    put16(b, at + 4, e.number);
    putBytes(b, at + 6, e.ip);
    put16(b, at + 10, e.port);
    put16(b, at + 12, e.ttl);
    for (size_t j = 0; j < e.pids.size(); ++j) {
        put16(b, at + 14 + 2 * j, e.pids[j]);
    }
}

K83SimProgramEntry K83SimLayout::getEntry(const std::vector<uint8_t>& b, size_t at) {
    K83SimProgramEntry e;
    e.type = get16(b, at);
    e.options = get16(b, at + 2);
    e.number = get16(b, at + 4);
    e.ip = getBytes<4>(b, at + 6);
    e.port = get16(b, at + 10);
    e.ttl = get16(b, at + 12);
    for (size_t j = 0; j < e.pids.size(); ++j) {
        e.pids[j] = get16(b, at + 14 + 2 * j);
    }
    return e;
}

// The common fields fill the first 16 bytes, and a wide rule adds bytes 16-25 for the gateway,
// both ports and remapSource. The caller must step by the rule size that belongs to the same wide
// value, or neighbouring rules overlap.
void K83SimLayout::putRule(std::vector<uint8_t>& b, size_t at, const K83SimRemapRule& rule, bool wide) {
    put16(b, at, rule.action);
    put16(b, at + 2, rule.ttl);
    putBytes(b, at + 4, rule.original);
    putBytes(b, at + 8, rule.replacement);
    putBytes(b, at + 12, rule.mask);
    if (wide) {
        putBytes(b, at + 16, rule.gateway);
        put16(b, at + 20, rule.originalPort);
        put16(b, at + 22, rule.newPort);
        put16(b, at + 24, rule.remapSource);
    }
}

// For a narrow rule the gateway, the ports and remapSource keep the defaults of K83SimRemapRule.
// The result replaces the stored rule whole, so nothing of an earlier rule survives.
K83SimRemapRule K83SimLayout::getRule(const std::vector<uint8_t>& b, size_t at, bool wide) {
    K83SimRemapRule rule;
    rule.action = get16(b, at);
    rule.ttl = get16(b, at + 2);
    rule.original = getBytes<4>(b, at + 4);
    rule.replacement = getBytes<4>(b, at + 8);
    rule.mask = getBytes<4>(b, at + 12);
    if (wide) {
        rule.gateway = getBytes<4>(b, at + 16);
        rule.originalPort = get16(b, at + 20);
        rule.newPort = get16(b, at + 22);
        rule.remapSource = get16(b, at + 24);
    }
    return rule;
}

size_t SimulatedK83Receiver::remapRuleSize() const {
    return state.model.remapGateway ? K83SimLayout::WIDE_RULE_SIZE : K83SimLayout::RULE_SIZE;
}

// handleCommand takes this as the exact length of an IP_REMAP request, so a message laid out for
// the other rule width fails with BAD_LENGTH before it is parsed. The literal 16 has to agree with
// the number of rules in the state, because both handlers loop over rules.size().
size_t SimulatedK83Receiver::remapMessageSize() const {
    return RULES_AT + 16 * remapRuleSize() + SIGNATURE_TAIL;
}

SimVerdict SimulatedK83Receiver::handleVProgramList(const std::vector<uint8_t>& request,
                                                    std::vector<uint8_t>& reply) {
    K83SimForwarding& f = state.forwarding;
    // The refusal comes before the first assignment, so the stored list and the written count stay
    // as they were.
    if (f.refused) {
        return SimVerdict::BAD_CONTENT;
    }
    f.mode = get16(request, 2);
    f.ip = getBytes<4>(request, 4);
    f.port = get16(request, 8);
    // Every entry is replaced on each request; there is no partial update. The fixed request
    // length checked in handleCommand is what keeps these reads inside the message.
    for (size_t i = 0; i < f.entries.size(); ++i) {
        f.entries[i] = K83SimLayout::getEntry(request, LIST_HEAD + K83SimLayout::ENTRY_SIZE * i);
    }
    ++f.written;
    reply = acknowledge(request);
    return SimVerdict::ACCEPTED;
}

SimVerdict SimulatedK83Receiver::handleGetVProgramList(const std::vector<uint8_t>&, std::vector<uint8_t>& reply) {
    const K83SimForwarding& f = state.forwarding;
    // The reply gets its full size here because put16 and putEntry only fill bytes that already
    // exist.
    reply.assign(k83size::VPROGRAM_LIST_REPLY, 0);
    put16(reply, 0, k83op::GET_VPROGRAM_LIST);
    put16(reply, 2, f.mode);
    putBytes(reply, 4, f.ip);
    put16(reply, 8, f.port);
    for (size_t i = 0; i < f.entries.size(); ++i) {
        K83SimLayout::putEntry(reply, LIST_HEAD + K83SimLayout::ENTRY_SIZE * i, f.entries[i]);
    }
    return SimVerdict::ACCEPTED;
}

SimVerdict SimulatedK83Receiver::handleIPRemap(const std::vector<uint8_t>& request, std::vector<uint8_t>& reply) {
    K83SimRemap& r = state.remap;
    // The value is stored as sent, without a range check, so a later read returns exactly what was
    // written.
    r.enable = get16(request, 2);
    const bool wide = state.model.remapGateway;
    for (size_t i = 0; i < r.rules.size(); ++i) {
        r.rules[i] = K83SimLayout::getRule(request, RULES_AT + remapRuleSize() * i, wide);
    }
    ++r.written;
    reply = acknowledge(request);
    return SimVerdict::ACCEPTED;
}

SimVerdict SimulatedK83Receiver::handleGetIPRemap(const std::vector<uint8_t>&, std::vector<uint8_t>& reply) {
    const K83SimRemap& r = state.remap;
    const bool wide = state.model.remapGateway;
    // The reply has the layout of the write request without its signature bytes, so it holds the
    // 4-byte head and 16 rules of the model's width.
    reply.assign(remapMessageSize() - SIGNATURE_TAIL, 0);
    put16(reply, 0, k83op::GET_IP_REMAP);
    put16(reply, 2, r.enable);
    for (size_t i = 0; i < r.rules.size(); ++i) {
        K83SimLayout::putRule(reply, RULES_AT + remapRuleSize() * i, r.rules[i], wide);
    }
    return SimVerdict::ACCEPTED;
}

// Each service becomes a 5-byte header and its descriptor. With provider "AB" and name "News" the
// descriptor has 4 + 2 + 1 + 4 = 11 bytes, its length byte says 9, and the service takes 16 bytes
// of the loop.
std::vector<uint8_t> K83SimSdt::section(unsigned number, unsigned last, const std::vector<Service>& services) {
    std::vector<uint8_t> loop;
    for (const Service& s : services) {
        std::vector<uint8_t> descriptor = {0x48, 0, s.type, static_cast<uint8_t>(s.provider.size())};
        descriptor.insert(descriptor.end(), s.provider.begin(), s.provider.end());
        descriptor.push_back(static_cast<uint8_t>(s.name.size()));
        descriptor.insert(descriptor.end(), s.name.begin(), s.name.end());
        // The length leaves out the tag and the length byte itself. It is filled in last because
        // it depends on both strings, and it is one byte, so the two strings together must stay
        // within 252 characters.
        descriptor[1] = static_cast<uint8_t>(descriptor.size() - 2);
        // An undescribed service keeps its place in the loop with its id and scrambled bit, but
        // its descriptor length is 0.
        if (!s.described) {
            descriptor.clear();
        }
        const size_t loopLength = descriptor.size();
        loop.push_back(static_cast<uint8_t>(s.id >> 8));
        loop.push_back(static_cast<uint8_t>(s.id));
        loop.push_back(0xFC);
        // The descriptor length is 12 bits wide: its top four share this byte with the scrambled
        // bit. A scrambled service with an 11-byte descriptor gives 0x10, 0x0B.
        loop.push_back(static_cast<uint8_t>((s.scrambled ? 0x10 : 0) | ((loopLength >> 8) & 0x0F)));
        loop.push_back(static_cast<uint8_t>(loopLength));
        loop.insert(loop.end(), descriptor.begin(), descriptor.end());
    }
    std::vector<uint8_t> reply(SECTION_SIZE);
    put16(reply, 0, k83op::GET_PSI);
    put16(reply, 2, 0x42);
    // The length counts the whole loop, even if the copy below has to cut it. One 16-byte service
    // gives 31.
    put16(reply, 10, static_cast<uint16_t>(loop.size() + 15));
    put16(reply, 12, static_cast<uint16_t>(number));
    put16(reply, 14, static_cast<uint16_t>(last));
    // The reply always has SECTION_SIZE bytes; the bound keeps a long loop from running past its
    // end, and a short one leaves zeros behind it.
    std::copy(loop.begin(), loop.begin() + std::min(loop.size(), SECTION_SIZE - LOOP_AT), reply.begin() + LOOP_AT);
    return reply;
}

SimVerdict SimulatedK83Receiver::handleProgramInfo(const std::vector<uint8_t>& request, std::vector<uint8_t>& reply) {
    // A program the test did not describe has all its values 0.
    const K83SimProgramInfo& info = state.programInfo[get16(request, 4)];
    reply.assign(k83size::PROGRAM_INFO_REPLY, 0);
    put16(reply, 0, k83op::PROGRAM_INFO);
    put16(reply, 2, get16(request, 2));
    put16(reply, 4, get16(request, 4));
    put16(reply, 6, info.scrambling);
    put16(reply, 8, info.caSystem);
    put16(reply, 10, info.pmtPid);
    put16(reply, 12, info.pmtVersion);
    put16(reply, 14, info.streamType);
    put16(reply, 16, info.videoPid);
    put16(reply, 18, info.pcrPid);
    // PIDs sit 2 bytes apart from byte 20 and languages 4 bytes apart from byte 84, which leaves
    // room for 32 of each before the teletext PID at 212. Track 3 has its PID at 26 and its
    // language at 96.
    for (size_t k = 0; k < info.audioPids.size(); ++k) {
        put16(reply, 20 + 2 * k, info.audioPids[k]);
        putBytes(reply, 84 + 4 * k, info.languages[k]);
    }
    put16(reply, 212, info.teletextPid);
    putBytes(reply, 214, info.teletextLanguage);
    // The length can only shorten the reply: a value above 218 changes nothing, a smaller one
    // yields a truncated answer.
    reply.resize(std::min(reply.size(), info.length));
    return SimVerdict::ACCEPTED;
}

SimVerdict SimulatedK83Receiver::handleGetPSI(const std::vector<uint8_t>& request, std::vector<uint8_t>& reply) {
    const uint16_t asked = get16(request, 4);
    // Counted before the table id is checked, so refused requests count too.
    ++state.sdtRequests;
    if (get16(request, 2) != 0x42) {
        return SimVerdict::BAD_CONTENT;
    }
    // A section the stream does not carry: an empty table.
    reply = asked < state.sdt.size() ? state.sdt[asked] : K83SimSdt::section(asked, 0, {});
    // section() gives an empty loop a length of 15; zero marks the section as absent.
    if (asked >= state.sdt.size()) {
        put16(reply, 10, 0);
    }
    return SimVerdict::ACCEPTED;
}

SimVerdict SimulatedK83Receiver::handleMMISend(const std::vector<uint8_t>& request, std::vector<uint8_t>& reply) {
    // The cap keeps a large length field out of the signature: 4 + 1024 + 22 bytes make up the
    // 1050-byte request.
    const size_t length = std::min<size_t>(get16(request, 2), 1024);
    state.cam.sent.emplace_back(request.begin() + 4, request.begin() + 4 + static_cast<long>(length));
    reply = acknowledge(request);
    return SimVerdict::ACCEPTED;
}

// Serves both MMI_GET and CAM_INFO, which is why the opcode is echoed from the request instead of
// being a constant.
SimVerdict SimulatedK83Receiver::handleMMIGet(const std::vector<uint8_t>& request, std::vector<uint8_t>& reply) {
    reply.assign(k83size::MMI_REPLY, 0);
    put16(reply, 0, get16(request, 0));
    if (get16(request, 0) == k83op::MMI_GET) {
        // The length field holds the full object size, while the copy stops at 1023 bytes, the
        // room between byte 5 and the end of the 1028-byte reply.
        put16(reply, 2, static_cast<uint16_t>(state.cam.object.size()));
        std::copy_n(state.cam.object.begin(), std::min<size_t>(state.cam.object.size(), 1023), reply.begin() + 5);
        return SimVerdict::ACCEPTED;
    }
    // Both names end in a zero byte, which is how a reader separates them: "Ab" and "C" become 41
    // 62 00 43 00. The length field stays 0 in this reply.
    std::string names = state.cam.manufacturer + '\0' + state.cam.product + '\0';
    std::copy_n(names.begin(), std::min<size_t>(names.size(), 1023), reply.begin() + 5);
    return SimVerdict::ACCEPTED;
}
