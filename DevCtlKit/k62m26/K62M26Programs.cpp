// K62M26Base: the video-program list, the program information and the program names and
// guide from the Service Description Table.

#include <algorithm>
#include <cstring>

#include "DatagramLimit.h"
#include "K62M26Base.h"
#include "ProgramGuide.h"
#include "ServiceDescriptionTable.h"
#include "WireFormat.h"

namespace {

// The group of the list message, in the order of its dirty scan and its commit.
const ReceiverParameter vprogramParams[] = {
    VPROGRAM_NUMBER,         VPROGRAM_DESTINATION_IP, VPROGRAM_DESTINATION_PORT, STREAM_DESTINATION_IP,
    STREAM_DESTINATION_PORT, FORWARD_ALL_FLAG,        FORWARD_NULLS_FLAG,
};

const uint16_t SDT_ACTUAL_TABLE_ID = 0x42;
// Section numbers are 8 bits wide: a table has at most 256 sections.
const unsigned MAX_SECTIONS = 256;
// The section length counts the header and CRC around the service loop.
const unsigned SECTION_OVERHEAD = 15;
// The service loop starts behind the body's transport stream id and network id bytes.
const size_t SERVICE_LOOP_START = offsetof(K62M26SITable, SiTable) + 3;
const size_t LANGUAGE_CODE_SIZE = sizeof(K62M26LanguageDescriptor::languageCode);

// Brings stored values to the unsigned 16 bits of the wire fields, so that they can be compared
// with service and program numbers directly.
uint16_t word(const ParameterValue& value) {
    return static_cast<uint16_t>(value.asShort());
}

// Decimal text of a big-endian field: the bytes 0x13 0x88 give "5000".
std::string number(const unsigned char* field) {
    return std::to_string(get16(field));
}

std::string languageText(const K62M26LanguageDescriptor& language) {
    const unsigned char* code = language.languageCode;
    // The code fills its three bytes without a terminator, so the length has to be bounded. "eng"
    // is taken whole, a code padded with zeros is cut at the first one, and three zeros give an
    // empty text.
    return std::string(reinterpret_cast<const char*>(code), strnlen(reinterpret_cast<const char*>(code),
                                                                     LANGUAGE_CODE_SIZE));
}

}  // namespace

bool K62M26Base::readCurrentSettings() {
    // A model without a program list has nothing to read, which counts as success.
    return !hasParameter(SIZE_VPROGRAM_LIST) || readVProgramList();
}

bool K62M26Base::applyVProgramConfig() {
    // One changed value is enough to send the whole list, because the message has no way to carry
    // a single entry.
    return sendGroup<K62M26VProgramListMSG>(vprogramParams, I_VIDEO_PROGRAM_PORT,
                                            [this](K62M26VProgramListMSG& msg) { return buildVProgramMessage(msg); });
}

bool K62M26Base::buildVProgramMessage(K62M26VProgramListMSG& msg) {
    // A list never read back would go out as free entries over the receiver's programs.
    if (!m_lists.complete({VPROGRAM_NUMBER, VPROGRAM_DESTINATION_IP, VPROGRAM_DESTINATION_PORT})) {
        return false;
    }
    // Cleared first, so that the stream destination stays zero when the code below does not fill
    // it in.
    msg = K62M26VProgramListMSG{};
    put16(msg.Opcode, TABLE_OP_WRITE);
    for (int i = 0; i < K62M26_VIDEO_PROGRAMS; ++i) {
        K62M26VProgramEntry& entry = msg.ProgramList[i];
        put16(entry.programNumber, word(getIndexedParameter(VPROGRAM_NUMBER, i, PENDING)));
        // On a text that is no address the message is left half filled; the false result is what
        // tells the caller not to use it.
        if (!putAddress(entry.destinationIP, getIndexedParameter(VPROGRAM_DESTINATION_IP, i, PENDING).asString())) {
            return false;
        }
        put16(entry.destinationUDP, word(getIndexedParameter(VPROGRAM_DESTINATION_PORT, i, PENDING)));
    }
    uint16_t mode = FORWARD_LISTED;
    // Forward-all with nulls gives mode 1, forward-all without them mode 2. With forward-all off
    // the mode is 0, whatever the nulls flag says.
    if (hasParameter(FORWARD_ALL_FLAG) && getParameter(FORWARD_ALL_FLAG, PENDING).asFlag()) {
        mode = getParameter(FORWARD_NULLS_FLAG, PENDING).asFlag() ? FORWARD_STREAM_WITH_NULLS : FORWARD_STREAM;
        const ParameterValue& destination = getParameter(STREAM_DESTINATION_IP, PENDING);
        // An unset destination is not an error: address and port both stay zero. One that is set
        // but is no address fails the build.
        if (destination.isSet()) {
            if (!putAddress(msg.destinationIP, destination.asString())) {
                return false;
            }
            put16(msg.destinationUDP, word(getParameter(STREAM_DESTINATION_PORT, PENDING)));
        }
    }
    put16(msg.mode, mode);
    return true;
}

bool K62M26Base::readVProgramList() {
    K62M26VProgramListMSG request{};
    put16(request.Opcode, TABLE_OP_READ);
    K62M26VProgramListMSG reply;
    if (!readTable(I_VIDEO_PROGRAM_PORT, request, reply)) {
        return false;
    }
    // Has to come before readProgramNames, which matches services against the current program
    // numbers just stored here.
    storeVProgramList(reply);
    readProgramNames();
    return true;
}

void K62M26Base::storeVProgramList(const K62M26VProgramListMSG& reply) {
    // Read back into both copies, so that an apply sends what nobody touched as it was.
    auto readBack = [this](ReceiverParameter p, const std::string& text) {
        setCurrentParameter(p, text, 0);
        // Not every parameter has a pending copy, so the pointer is checked before it is written
        // through.
        if (pendingParameters[p] != nullptr) {
            pendingParameters[p]->setM_value(text);
        }
    };
    // The reverse of the mapping in buildVProgramMessage: mode 1 sets both flags, mode 2 only
    // forward-all, and any other value clears both.
    uint16_t mode = get16(reply.mode);
    bool forwardAll = mode == FORWARD_STREAM_WITH_NULLS || mode == FORWARD_STREAM;
    readBack(FORWARD_ALL_FLAG, forwardAll ? "1" : "0");
    readBack(FORWARD_NULLS_FLAG, mode == FORWARD_STREAM_WITH_NULLS ? "1" : "0");
    readBack(STREAM_DESTINATION_IP, addressText(reply.destinationIP));
    readBack(STREAM_DESTINATION_PORT, number(reply.destinationUDP));
    for (int i = 0; i < K62M26_VIDEO_PROGRAMS; ++i) {
        const K62M26VProgramEntry& entry = reply.ProgramList[i];
        m_lists.storeRead(VPROGRAM_NUMBER, i, number(entry.programNumber));
        m_lists.storeRead(VPROGRAM_DESTINATION_IP, i, addressText(entry.destinationIP));
        m_lists.storeRead(VPROGRAM_DESTINATION_PORT, i, number(entry.destinationUDP));
    }
}

// Searches the current numbers, not the pending ones, because replies describe what the receiver
// is running. With a number listed twice, the first entry wins.
int K62M26Base::videoProgramOf(uint16_t programNumber) {
    for (int i = 0; i < K62M26_VIDEO_PROGRAMS; ++i) {
        if (word(getIndexedParameter(VPROGRAM_NUMBER, i, CURRENT)) == programNumber) {
            return i;
        }
    }
    return -1;
}

// Does not read the program list again, so the numbers from the last readVProgramList decide where
// each program's information is stored.
bool K62M26Base::readStreamInfo() {
    K62M26GetProgramInfoMSG request{};
    put16(request.Opcode, TABLE_OP_READ);
    K62M26ProgramInfoReplyMSG reply;
    if (!readTable(I_PROGRAM_INFO_PORT, request, reply)) {
        return false;
    }
    storeProgramInfo(reply);
    readProgramNames();
    return true;
}

void K62M26Base::storeProgramInfo(const K62M26ProgramInfoReplyMSG& reply) {
    for (const K62M26ProgramInfo& info : reply.Info) {
        // Information is placed by program number, not by its position in the reply. Programs that
        // are not listed are skipped, and an entry without a match keeps its earlier values.
        int i = videoProgramOf(get16(info.programNumber));
        if (i < 0) {
            continue;
        }
        m_lists.storeRead(CA_PROGRAM_SCRAMBLED_FLAG, i, number(info.programScramblingState));
        m_lists.storeRead(CA_SYSTEM_ID, i, number(info.CaSystemId));
        m_lists.storeRead(PMT_PID, i, number(info.PMTPID));
        m_lists.storeRead(PMT_VERSION, i, number(info.PMTversion));
        m_lists.storeRead(PROGRAM_STREAM_TYPE, i, number(info.streamType));
        m_lists.storeRead(DATA_PID, i, number(info.videoPID));
        m_lists.storeRead(PCR_PID, i, number(info.PCRPID));
        for (int k = 0; k < K62M26_AUDIO_PIDS; ++k) {
            // Slot 2 of program 3 goes to entry 3 * 16 + 2 = 50, where getDblIndexedParameter
            // looks for it.
            int entry = i * K62M26_AUDIO_PIDS + k;
            m_lists.storeRead(AUDIO_PID, entry, number(info.audioPID[k]));
            m_lists.storeRead(AUDIO_PID_LANGUAGE, entry, languageText(info.langList[k]));
            m_lists.storeRead(AUDIO_TYPE, entry, std::to_string(info.langList[k].audioType));
        }
    }
}

bool K62M26Base::readProgramNames() {
    int guideIndex = 0;
    unsigned lastSection = 0;
    // Section 0 is asked for first, and each reply then says how far to go: a last section of 2
    // leads to requests for 0, 1 and 2. The field is 16 bits wide on the wire, so MAX_SECTIONS
    // keeps a large value from prolonging the walk.
    for (unsigned section = 0; section <= lastSection && section < MAX_SECTIONS; ++section) {
        K62M26GetPSIMSG request{};
        put16(request.TableID, SDT_ACTUAL_TABLE_ID);
        put16(request.SectionNumber, static_cast<uint16_t>(section));
        unsigned char reply[DATAGRAM_LIMIT] = {};
        long received = readAnyReply(I_PSI_TABLE_PORT, request, reply, sizeof reply);
        // A section that cannot be read ends the walk, but what earlier sections gave is kept.
        if (received < 0) {
            break;
        }
        guideIndex = storeSection(reply, static_cast<size_t>(received), guideIndex);
        // Preset to 0, so that a reply too short to hold the field ends the walk.
        uint16_t last = 0;
        get16(reply, static_cast<size_t>(received), offsetof(K62M26SITable, lastSectionNumber), last);
        lastSection = last;
    }
    // Blanks the entries behind the last service found, so that a shorter guide does not keep the
    // tail of a longer one. If even section 0 fails, the whole guide is blanked, while the video
    // programs keep their names.
    for (int i = guideIndex; i < PROGRAM_GUIDE_ENTRIES; ++i) {
        m_lists.storeRead(PROGRAM_GUIDE_PROGRAM_NUMBER, i, "0");
        m_lists.storeRead(PROGRAM_GUIDE_PROGRAM_NAME, i, "");
    }
    return true;
}

int K62M26Base::storeSection(const unsigned char* reply, size_t received, int guideIndex) {
    uint16_t length = 0;
    // A length of 15 or less leaves no room for services, and the unsigned subtraction below would
    // wrap around.
    if (!get16(reply, received, offsetof(K62M26SITable, length), length) || length <= SECTION_OVERHEAD) {
        return guideIndex;
    }
    // The loop ends at the smallest of what the section claims, what arrived and what the layout
    // holds. A length of 100 claims 85 bytes of services, from offset 25 to 110; if only 90 bytes
    // arrived, it ends at 90.
    size_t loopEnd = std::min({SERVICE_LOOP_START + (length - SECTION_OVERHEAD), received, sizeof(K62M26SITable)});
    // A reply that stops before the service loop would otherwise make the size passed below wrap
    // to a huge value.
    if (loopEnd <= SERVICE_LOOP_START) {
        return guideIndex;
    }
    for (const DescribedService& service : describedServices(reply + SERVICE_LOOP_START, loopEnd - SERVICE_LOOP_START)) {
        // Runs on after a match, so each video program listed with this service number gets the
        // name.
        for (int k = 0; k < K62M26_VIDEO_PROGRAMS; ++k) {
            if (word(getIndexedParameter(VPROGRAM_NUMBER, k, CURRENT)) == service.serviceId) {
                setIndexedParameter(PROGRAM_NAME, k, service.name);
            }
        }
        // A full guide stops only the guide entries; later services can still name video programs.
        if (guideIndex < PROGRAM_GUIDE_ENTRIES) {
            m_lists.storeRead(PROGRAM_GUIDE_PROGRAM_NUMBER, guideIndex, std::to_string(service.serviceId));
            m_lists.storeRead(PROGRAM_GUIDE_PROGRAM_NAME, guideIndex, service.name);
            ++guideIndex;
        }
    }
    return guideIndex;
}
