// K83Base: the programs' information, their names and the program guide from the SDT.

#include "K83Base.h"

#include <algorithm>
#include <bitset>
#include <cstring>

#include "DatagramLimit.h"
#include "K83SdtSection.h"
#include "NetworkCalls.h"
#include "ProgramGuide.h"
#include "SocketWait.h"
#include "ValueEnums.h"
#include "WireFormat.h"

namespace {

// Bounds the scan in languageText, since a code that fills its whole field has no terminating zero
// after it.
const size_t LANGUAGE_CODE_SIZE = sizeof(K83M39LanguageDescriptor::languageCode);

std::string languageText(const unsigned char* code) {
    return std::string(reinterpret_cast<const char*>(code), strnlen(reinterpret_cast<const char*>(code),
                                                                     LANGUAGE_CODE_SIZE));
}

}  // namespace

// The reply is copied into a zeroed message, so a short one can be read through the struct and a
// long one is cut at its size. The zeroed tail is not stored, because each field has to pass
// holds() first.
void K83Base::storeProgramInfo(const unsigned char* reply, size_t received, int i) {
    K83M39ProgramInfoReplyMSG copy{};
    memcpy(&copy, reply, std::min(received, sizeof copy));
    const unsigned char* base = bytesOf(copy);
    // A field the reply does not wholly hold keeps this program's value.
    auto holds = [&](const unsigned char* field, size_t size) {
        // Offsets in the copy equal offsets in the reply. With 40 bytes received, a two-byte field
        // at offset 38 is taken and one at 39 is not.
        return static_cast<size_t>(field - base) + size <= received;
    };
    const K83M39ProgramInfo& info = copy.Info;
    auto number = [&](ReceiverParameter p, int index, const unsigned char* field) {
        if (holds(field, 2)) {
            m_lists.storeRead(p, index, std::to_string(get16(field)));
        }
    };
    number(CA_PROGRAM_SCRAMBLED_FLAG, i, info.programScramblingState);
    number(CA_SYSTEM_ID, i, info.CaSystemId);
    number(PMT_PID, i, info.PMTPID);
    number(PMT_VERSION, i, info.PMTversion);
    number(PROGRAM_STREAM_TYPE, i, info.streamType);
    number(DATA_PID, i, info.videoPID);
    number(PCR_PID, i, info.PCRPID);
    number(TELETEXT_PID, i, info.teletextPID);
    if (holds(info.teletextLang, LANGUAGE_CODE_SIZE)) {
        m_lists.storeRead(TELETEXT_PID_LANGUAGE, i, languageText(info.teletextLang));
    }
    for (int k = 0; k < K83_AUDIO_PIDS; ++k) {
        // All programs share one flat list, program i starting at i * K83_AUDIO_PIDS.
        // getDblIndexedParameter finds the entries with its own stride, AUDIO_ENTRIES, so the two
        // constants have to agree.
        int entry = i * K83_AUDIO_PIDS + k;
        number(AUDIO_PID, entry, info.audioPID[k]);
        const K83M39LanguageDescriptor& language = info.langList[k];
        // The test spans the whole descriptor, so audioType is known to have arrived along with
        // the code.
        if (holds(language.languageCode, sizeof language)) {
            m_lists.storeRead(AUDIO_PID_LANGUAGE, entry, languageText(language.languageCode));
            m_lists.storeRead(AUDIO_TYPE, entry, std::to_string(language.audioType));
        }
    }
}

bool K83Base::readStreamInfo() {
    if (!hasParameter(VPROGRAM_NUMBER)) {
        return false;
    }
    for (int i = 0; i < K83_LIST_ENTRIES; ++i) {
        auto type = static_cast<uint16_t>(getIndexedParameter(VPROGRAM_TYPE, i, CURRENT).asShort());
        if (type != VIDEO_STREAM && type != DATA_STREAM) {
            continue;
        }
        K83M39GetProgramInfoMSG request{};
        put16(request.OpCode, K83_OP_PROGRAM_INFO);
        put16(request.streamType, type);
        put16(request.programNumber, static_cast<uint16_t>(getIndexedParameter(VPROGRAM_NUMBER, i, CURRENT).asShort()));
        unsigned char reply[DATAGRAM_LIMIT] = {};
        long received = readAnyReply(0, request, reply, sizeof reply);
        // A program that gives no answer keeps its earlier values and does not stop the others
        // from being read.
        if (received > 0) {
            storeProgramInfo(reply, static_cast<size_t>(received), i);
        }
    }
    // The guide command and every list read-back rely on this for fresh names and guide.
    readProgramNames();
    return true;
}

// All rows are searched for each service because one program number may stand in several rows, and
// each of them gets the name. Rows without a match keep the name they had.
void K83Base::nameServices(const std::vector<DescribedService>& services) {
    for (const DescribedService& service : services) {
        for (int r = 0; r < K83_LIST_ENTRIES; ++r) {
            if (static_cast<uint16_t>(getIndexedParameter(VPROGRAM_NUMBER, r, CURRENT).asShort()) == service.serviceId) {
                setIndexedParameter(PROGRAM_NAME, r, service.name);
            }
        }
    }
}

// Walks the SDT from section 0 until every section up to the last one has been taken. Program
// names are stored as the sections arrive, while the guide is collected first and written at the
// end. Returns false when a request brings no usable table.
bool K83Base::readProgramNames() {
    if (!hasParameter(VPROGRAM_NUMBER)) {
        return false;
    }
    std::bitset<K83SdtSection::MAX_SECTION + 1> taken;
    unsigned asked = 0;
    bool success = true;
    std::vector<DescribedService> guide;
    const long long start = monotonicMicros();
    for (bool done = false; !done;) {
        K83M39GetPSIMSG request{};
        put16(request.OpCode, K83_OP_GET_PSI);
        put16(request.TableID, K83_SDT_ACTUAL);
        put16(request.SectionNumber, static_cast<uint16_t>(asked));
        K83M39SITable reply{};
        K83SdtSection section;
        if (readTable(0, request, reply)) {
            section = K83SdtSection::read(bytesOf(reply), sizeof reply);
        }
        // A failed readTable leaves section at its default, which is empty, so this covers a
        // missing reply as well as one without a table. The guide is dropped, but names stored
        // from earlier sections stay.
        if (section.empty) {
            success = false;
            guide.clear();
            break;
        }
        if (section.sectionNumber != asked) {
            // Another section: asked again after a pause, within the walk's budget.
            done = monotonicMicros() - start > WALK_BUDGET_MICROS;
            if (!done) {
                network().pause(SECTION_RETRY_PAUSE_MICROS);
            }
            continue;
        }
        taken.set(section.sectionNumber);
        done = true;
        // One pass both checks for completeness and moves asked to the next gap. With last section
        // 2 and only section 0 taken, asked goes from 0 to 1 and done becomes false, so section 1
        // is requested next.
        for (unsigned pos = 0; pos <= section.lastSectionNumber; ++pos) {
            if (!taken[pos]) {
                done = false;
            } else if (pos == asked) {
                ++asked;
            }
        }
        nameServices(section.services);
        for (const DescribedService& service : section.services) {
            // The cap applies in order of arrival, before the sort, so a full guide does not
            // necessarily hold the lowest service ids.
            if (guide.size() < PROGRAM_GUIDE_ENTRIES) {
                guide.push_back(service);
            }
        }
    }
    std::stable_sort(guide.begin(), guide.end(), [](const DescribedService& a, const DescribedService& b) {
        return a.serviceId < b.serviceId;
    });
    // Every guide row is written, so rows left from a longer earlier guide are replaced by number
    // 0 and empty texts.
    for (int g = 0; g < PROGRAM_GUIDE_ENTRIES; ++g) {
        bool found = static_cast<size_t>(g) < guide.size();
        m_lists.storeRead(PROGRAM_GUIDE_PROGRAM_NUMBER, g, found ? std::to_string(guide[g].serviceId) : "0");
        m_lists.storeRead(PROGRAM_GUIDE_PROGRAM_NAME, g, found ? guide[g].name : "");
        m_lists.storeRead(PROGRAM_GUIDE_PROGRAM_TYPE, g, found ? std::to_string(guide[g].serviceType) : "");
    }
    return success;
}
