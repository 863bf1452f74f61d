// K83Base: the forwarding list (video programs, or the 16 PIDs of the PID-list models) and
// the IP remapping rules in their two layouts.

#include "K83Base.h"

#include <cstring>

#include "K83ParameterGroups.h"
#include "TransportStreamPid.h"
#include "ValueEnums.h"
#include "ValueNames.h"
#include "WireFormat.h"

namespace {


// The option word, from bit 0 up.
const ReceiverParameter OPTION_BITS[] = {
    VPROGRAM_ALL_AUDIO_FLAG, VPROGRAM_TELETEXT_FLAG, VPROGRAM_REMOVE_CA_DESCRIPTORS_FLAG, VPROGRAM_PMT_FLAG,
    VPROGRAM_SDT_FLAG,       VPROGRAM_CAT_FLAG,      VPROGRAM_NIT_FLAG,                   VPROGRAM_TDT_FLAG,
};

// The lists one video-program message carries, all of whose pending entries must be known.
const std::initializer_list<ReceiverParameter> PROGRAM_LISTS = {
    VPROGRAM_NUMBER,         VPROGRAM_TYPE,     VPROGRAM_ALL_AUDIO_FLAG, VPROGRAM_TELETEXT_FLAG,
    VPROGRAM_REMOVE_CA_DESCRIPTORS_FLAG,        VPROGRAM_PMT_FLAG,       VPROGRAM_SDT_FLAG,
    VPROGRAM_NIT_FLAG,       VPROGRAM_CAT_FLAG, VPROGRAM_TDT_FLAG,       VPROGRAM_DESTINATION_IP,
    VPROGRAM_DESTINATION_PORT,                  VPROGRAM_DESTINATION_TTL, VPROGRAM_PID,
};

bool knownProgramType(unsigned type) {
    return type == NULL_STREAM || (type >= GENERIC_MPE && type <= DATA_STREAM);
}

// An address that does not read as four numbers goes out as 0.0.0.0, never half-read.
void putListAddress(unsigned char* dst, const std::string& text) {
    if (!putAddressParts(dst, text)) {
        memset(dst, 0, 4);
    }
}

std::string flagText(bool flag) {
    return flag ? "1" : "0";
}

}  // namespace

const ParameterValue& K83Base::pendingListEntry(ReceiverParameter p, int index) {
    ParameterTable* list = m_lists.table(p);
    return list != nullptr && list->inRange(index) ? list->pendingEntry(index) : nullParameter;
}

void K83Base::typeProgramEntries() {
    ParameterTable* types = m_lists.table(VPROGRAM_TYPE);
    for (int i = 0; types != nullptr && i < K83_LIST_ENTRIES; ++i) {
        bool numbered = pendingListEntry(VPROGRAM_NUMBER, i).asShort() != 0;
        auto type = static_cast<uint16_t>(types->pendingEntry(i).asShort());
        bool program = type == VIDEO_STREAM || type == DATA_STREAM;
        if (numbered && type == NULL_STREAM) {
            bool data = pendingListEntry(VPROGRAM_DESTINATION_PORT, i).asShort() == 0;
            types->setPending(i, std::to_string(data ? DATA_STREAM : VIDEO_STREAM));
        } else if (!numbered && program) {
            types->setPending(i, std::to_string(NULL_STREAM));
        }
    }
}

void K83Base::buildProgramEntry(K83M39VProgramEntry& entry, int i) {
    auto number = [&](ReceiverParameter p) { return static_cast<uint16_t>(pendingListEntry(p, i).asShort()); };
    put16(entry.programNumber, number(VPROGRAM_NUMBER));
    uint16_t type = number(VPROGRAM_TYPE);
    put16(entry.type, knownProgramType(type) ? type : 0);
    uint16_t options = 0;
    for (size_t bit = 0; bit < sizeof OPTION_BITS / sizeof OPTION_BITS[0]; ++bit) {
        options |= static_cast<uint16_t>((number(OPTION_BITS[bit]) & 1) << bit);
    }
    put16(entry.options, options);
    putListAddress(entry.destinationIP, pendingListEntry(VPROGRAM_DESTINATION_IP, i).asString());
    put16(entry.destinationUDP, number(VPROGRAM_DESTINATION_PORT));
    put16(entry.destinationTTL, number(VPROGRAM_DESTINATION_TTL));
    for (int j = 0; j < K83_PROGRAM_PIDS; ++j) {
        const ParameterValue& pid = pendingListEntry(VPROGRAM_PID, i * K83_PROGRAM_PIDS + j);
        put16(entry.pids[j], static_cast<uint16_t>(pid.asShort()));
    }
}

bool K83Base::buildVProgramMessage(K83M39VProgramListMSG& msg) {
    const bool programs = hasParameter(SIZE_VPROGRAM_LIST);
    // Entries never read back would go out empty over the receiver's own.
    if (!m_lists.complete(programs ? PROGRAM_LISTS : std::initializer_list<ReceiverParameter>{PID})) {
        return false;
    }
    put16(msg.OpCode, K83_OP_VPROGRAM_LIST);
    if (programs) {
        typeProgramEntries();
    }
    for (int i = 0; i < K83_LIST_ENTRIES; ++i) {
        K83M39VProgramEntry& entry = msg.ProgramList[i];
        if (programs) {
            buildProgramEntry(entry, i);
            continue;
        }
        auto pid = static_cast<uint16_t>(pendingListEntry(PID, i).asShort());
        put16(entry.programNumber, pid);
        put16(entry.type, pid == NULL_PID ? NULL_STREAM : GENERIC_MPE);
    }
    uint16_t mode = K83_FORWARD_LISTED;
    auto pending = [this](ReceiverParameter p) -> const ParameterValue& { return getParameter(p, PENDING); };
    if (hasParameter(FORWARD_ALL_FLAG) && pending(FORWARD_ALL_FLAG).asFlag()) {
        mode = pending(FORWARD_NULLS_FLAG).asFlag() ? K83_FORWARD_ALL_WITH_NULLS : K83_FORWARD_ALL_WITHOUT_NULLS;
        if (pending(STREAM_DESTINATION_IP).isSet()) {
            putListAddress(msg.destinationIP, pending(STREAM_DESTINATION_IP).asString());
            put16(msg.destinationUDP, static_cast<uint16_t>(pending(STREAM_DESTINATION_PORT).asShort()));
        }
    }
    put16(msg.mode, mode);
    return true;
}

bool K83Base::applyVProgramConfig() {
    return sendGroup<K83M39VProgramListMSG>(k83VProgramParams, 0,
                                            [this](K83M39VProgramListMSG& msg) { return buildVProgramMessage(msg); });
}

void K83Base::storeVProgramList(const K83M39VProgramListReplyMSG& reply) {
    // The head is read into both copies, like the entries, so an apply sends it unchanged.
    auto current = [this](ReceiverParameter p, const std::string& text) {
        if (setCurrentParameter(p, text, 0) && pendingParameters[p] != nullptr) {
            pendingParameters[p]->setM_value(text);
        }
    };
    if (hasParameter(FORWARD_ALL_FLAG)) {
        uint16_t mode = get16(reply.mode);
        bool all = mode == K83_FORWARD_ALL_WITH_NULLS || mode == K83_FORWARD_ALL_WITHOUT_NULLS;
        current(FORWARD_ALL_FLAG, flagText(all));
        current(FORWARD_NULLS_FLAG, flagText(mode == K83_FORWARD_ALL_WITH_NULLS));
    }
    current(STREAM_DESTINATION_IP, addressText(reply.destinationIP));
    current(STREAM_DESTINATION_PORT, std::to_string(get16(reply.destinationUDP)));
    for (int i = 0; i < K83_LIST_ENTRIES; ++i) {
        const K83M39VProgramEntry& entry = reply.ProgramList[i];
        uint16_t type = get16(entry.type);
        if (!hasParameter(VPROGRAM_NUMBER)) {
            m_lists.storeRead(PID, i, type == GENERIC_MPE ? std::to_string(get16(entry.programNumber)) : NULL_PID_TEXT);
            continue;
        }
        m_lists.storeRead(VPROGRAM_NUMBER, i, std::to_string(get16(entry.programNumber)));
        m_lists.storeRead(VPROGRAM_TYPE, i, std::to_string(knownProgramType(type) ? type : 0));
        uint16_t options = get16(entry.options);
        for (size_t bit = 0; bit < sizeof OPTION_BITS / sizeof OPTION_BITS[0]; ++bit) {
            m_lists.storeRead(OPTION_BITS[bit], i, flagText((options >> bit) & 1));
        }
        m_lists.storeRead(VPROGRAM_DESTINATION_IP, i, addressText(entry.destinationIP));
        m_lists.storeRead(VPROGRAM_DESTINATION_PORT, i, std::to_string(get16(entry.destinationUDP)));
        uint16_t ttl = get16(entry.destinationTTL);
        m_lists.storeRead(VPROGRAM_DESTINATION_TTL, i, ttl == 0 ? "4" : std::to_string(ttl));
        for (int j = 0; j < K83_PROGRAM_PIDS; ++j) {
            m_lists.storeRead(VPROGRAM_PID, i * K83_PROGRAM_PIDS + j, std::to_string(get16(entry.pids[j])));
        }
    }
}

bool K83Base::readVProgramList() {
    K83M39RequestMSG request{};
    put16(request.OpCode, K83_OP_GET_VPROGRAM_LIST);
    K83M39VProgramListReplyMSG reply;
    if (!readTable(0, request, reply)) {
        return false;
    }
    storeVProgramList(reply);
    readStreamInfo();
    return true;
}

template <class Rule>
void K83Base::buildRemapMessage(K83IPRemapMSG<Rule>& msg) {
    put16(msg.Opcode, K83_OP_IP_REMAP);
    uint16_t enable = static_cast<uint16_t>(getParameter(IP_REMAP_ENABLE, PENDING).asShort());
    if (enable != K83_REMAP_OFF && getParameter(MCAST_SOURCE_REMAP, PENDING).asFlag()) {
        enable = K83_REMAP_ON_WITH_SOURCE;
    }
    put16(msg.enable, enable);
    for (int i = 0; i < K83_LIST_ENTRIES; ++i) {
        buildRemapRule(msg.remapping_rule[i], i);
    }
}

void K83Base::buildRemapRule(K83M39IPRemapRule& rule, int i) {
    put16(rule.action, remapActionNumber(pendingListEntry(IP_REMAP_ACTION, i).asString()));
    put16(rule.ttl, static_cast<uint16_t>(pendingListEntry(IP_REMAP_TTL, i).asShort()));
    putListAddress(rule.originalIP, pendingListEntry(ORIGINAL_IP, i).asString());
    putListAddress(rule.newIP, pendingListEntry(NEW_IP, i).asString());
    putListAddress(rule.mask, pendingListEntry(IP_REMAP_MASK, i).asString());
}

void K83Base::buildRemapRule(K83M36IPRemapRule& rule, int i) {
    buildRemapRule(rule.rule, i);
    putListAddress(rule.gateway, pendingListEntry(REMAP_GATEWAY, i).asString());
    put16(rule.original_port, static_cast<uint16_t>(pendingListEntry(ORIGINAL_PORT, i).asShort()));
    put16(rule.new_port, static_cast<uint16_t>(pendingListEntry(NEW_PORT, i).asShort()));
    put16(rule.remap_source, static_cast<uint16_t>(pendingListEntry(SOURCE_REMAP, i).asShort()));
}

bool K83Base::applyIPRemapRules() {
    return sendGroup<K83M39IPRemapMSG>(k83IPRemapParams, 0, [this](K83M39IPRemapMSG& msg) {
        buildRemapMessage(msg);
        return true;
    });
}

bool K83Base::applyMIPRemapRules() {
    return sendGroup<K83M36IPRemapMSG>(k83IPRemapParams, 0, [this](K83M36IPRemapMSG& msg) {
        buildRemapMessage(msg);
        return true;
    });
}

void K83Base::storeRemapEnable(uint16_t enable) {
    setCurrentParameter(MCAST_SOURCE_REMAP, "0", 0);
    switch (enable) {
    case K83_REMAP_ON_WITH_SOURCE:
        setCurrentParameter(MCAST_SOURCE_REMAP, "1", 0);
        setCurrentParameter(IP_REMAP_ENABLE, "1", 0);
        break;
    case K83_REMAP_ON: setCurrentParameter(IP_REMAP_ENABLE, "1", 0); break;
    case K83_REMAP_OFF: setCurrentParameter(IP_REMAP_ENABLE, "0", 0); break;
    default: break;
    }
}

void K83Base::storeRemapRule(const K83M39IPRemapRule& rule, int i) {
    m_lists.storeRead(ORIGINAL_IP, i, addressText(rule.originalIP));
    m_lists.storeRead(NEW_IP, i, addressText(rule.newIP));
    m_lists.storeRead(IP_REMAP_MASK, i, addressText(rule.mask));
    m_lists.storeRead(IP_REMAP_TTL, i, std::to_string(get16(rule.ttl)));
    m_lists.storeRead(IP_REMAP_ACTION, i, std::to_string(get16(rule.action)));
}

void K83Base::storeRemapRule(const K83M36IPRemapRule& rule, int i) {
    storeRemapRule(rule.rule, i);
    m_lists.storeRead(SOURCE_REMAP, i, std::to_string(get16(rule.remap_source)));
    m_lists.storeRead(ORIGINAL_PORT, i, std::to_string(get16(rule.original_port)));
    m_lists.storeRead(NEW_PORT, i, std::to_string(get16(rule.new_port)));
    m_lists.storeRead(REMAP_GATEWAY, i, addressText(rule.gateway));
}

template <class Rule>
bool K83Base::readRemapRules() {
    K83M39RequestMSG request{};
    put16(request.OpCode, K83_OP_GET_IP_REMAP);
    K83IPRemapReplyMSG<Rule> reply;
    if (!readTable(0, request, reply)) {
        return false;
    }
    storeRemapEnable(get16(reply.enable));
    for (int i = 0; i < K83_LIST_ENTRIES; ++i) {
        storeRemapRule(reply.remapping_rule[i], i);
    }
    return true;
}

bool K83Base::readIPRemapRules() {
    return readRemapRules<K83M39IPRemapRule>();
}

bool K83Base::readMIPRemapRules() {
    return readRemapRules<K83M36IPRemapRule>();
}
