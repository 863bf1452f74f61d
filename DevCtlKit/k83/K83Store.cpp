// K83Base: the list store. Every model gets every list, at fixed capacities; which lists a
// model uses follows from its attribute words.

#include "K83Base.h"

#include "K83ParameterGroups.h"
#include "ProgramGuide.h"
#include "TransportStreamPid.h"
#include "ValueNames.h"

namespace {

// Every list of programs or rules has the entries of its message.
const int PROGRAMS = K83_LIST_ENTRIES;
const int FIXED_KEYS = 64;
// This is the stride getDblIndexedParameter uses for the audio lists. storeProgramInfo fills them
// with K83_AUDIO_PIDS as its stride, so a change to one has to be made to the other.
const int AUDIO_ENTRIES = 32;  // per video program

// PAIR lists have a pending copy beside the current one and can be set; READ_ONLY lists hold what
// the receiver reported. setIndexedParameter refuses the second kind, apart from PROGRAM_NAME.
const ParameterTable::Kind PAIR = ParameterTable::SETTINGS;
const ParameterTable::Kind READ_ONLY = ParameterTable::STATUS;

// Each row gives a list its capacity, its kind and its starting text. Lists with two indexes are
// kept flat, which is why their capacity is a product; its second factor has to be the one passed
// to flatIndex, or entries of different programs would overlap.
const ListSpec K83_LISTS[] = {
    {PID, PROGRAMS, PAIR, false, NULL_PID_TEXT},
    {RAW_FORWARD_FLAG, PROGRAMS, PAIR, true, "0"},
    {DESTINATION_MASK, PROGRAMS, PAIR, false, "0"},
    {PID_DESTINATION_IP, PROGRAMS, PAIR, false, "0.0.0.0"},
    {PID_DESTINATION_PORT, PROGRAMS, PAIR, false, "0"},
    {PROGRAM_NUMBER, PROGRAMS, PAIR, false, "0"},
    {CA_PROGRAM_NUMBER, PROGRAMS, PAIR, false, "0"},
    {FIXED_KEY_PID, FIXED_KEYS, PAIR, false, NULL_PID_TEXT},
    {FIXED_KEY_SIGN, FIXED_KEYS, PAIR, true, "0"},
    {FIXED_KEY, FIXED_KEYS, PAIR, false, "0000000000000000"},
    {SOURCE_REMAP, PROGRAMS, PAIR, true, "0"},
    {ORIGINAL_IP, PROGRAMS, PAIR, false, "0.0.0.0"},
    {NEW_IP, PROGRAMS, PAIR, false, "0.0.0.0"},
    {ORIGINAL_PORT, PROGRAMS, PAIR, false, "0"},
    {NEW_PORT, PROGRAMS, PAIR, false, "0"},
    {IP_REMAP_MASK, PROGRAMS, PAIR, false, "0.0.0.0"},
    {IP_REMAP_TTL, PROGRAMS, PAIR, false, "0"},
    {REMAP_GATEWAY, PROGRAMS, PAIR, false, "0.0.0.0"},
    {IP_REMAP_ACTION, PROGRAMS, PAIR, true, CLEARED_REMAP_ACTION},
    {VPROGRAM_NUMBER, PROGRAMS, PAIR, false, "0"},
    {VPROGRAM_TYPE, PROGRAMS, PAIR, true, "0"},
    {VPROGRAM_ALL_AUDIO_FLAG, PROGRAMS, PAIR, true, "0"},
    {VPROGRAM_TELETEXT_FLAG, PROGRAMS, PAIR, true, "0"},
    {VPROGRAM_REMOVE_CA_DESCRIPTORS_FLAG, PROGRAMS, PAIR, true, "0"},
    {VPROGRAM_PMT_FLAG, PROGRAMS, PAIR, true, "0"},
    {VPROGRAM_SDT_FLAG, PROGRAMS, PAIR, true, "0"},
    {VPROGRAM_NIT_FLAG, PROGRAMS, PAIR, true, "0"},
    {VPROGRAM_CAT_FLAG, PROGRAMS, PAIR, true, "0"},
    {VPROGRAM_TDT_FLAG, PROGRAMS, PAIR, true, "0"},
    {PROGRAM_NAME, PROGRAMS, READ_ONLY, false, ""},
    {PROGRAM_GUIDE_PROGRAM_NUMBER, PROGRAM_GUIDE_ENTRIES, READ_ONLY, false, ""},
    {PROGRAM_GUIDE_PROGRAM_NAME, PROGRAM_GUIDE_ENTRIES, READ_ONLY, false, ""},
    {PROGRAM_GUIDE_PROGRAM_TYPE, PROGRAM_GUIDE_ENTRIES, READ_ONLY, true, ""},
    {VPROGRAM_DESTINATION_IP, PROGRAMS, PAIR, false, "0.0.0.0"},
    {VPROGRAM_DESTINATION_PORT, PROGRAMS, PAIR, false, "0"},
    {VPROGRAM_DESTINATION_TTL, PROGRAMS, PAIR, false, "4"},
    {VPROGRAM_PID, PROGRAMS * K83_PROGRAM_PIDS, PAIR, false, "0"},
    {CA_SYSTEM_ID, PROGRAMS, READ_ONLY, true, ""},
    {CA_PROGRAM_SCRAMBLED_FLAG, PROGRAMS, READ_ONLY, true, ""},
    {PMT_PID, PROGRAMS, READ_ONLY, false, ""},
    {PMT_VERSION, PROGRAMS, READ_ONLY, false, ""},
    {PROGRAM_STREAM_TYPE, PROGRAMS, READ_ONLY, true, ""},
    // One list answers DATA_PID and VIDEO_PID.
    {DATA_PID, PROGRAMS, READ_ONLY, false, ""},
    {PCR_PID, PROGRAMS, READ_ONLY, false, ""},
    {TELETEXT_PID, PROGRAMS, READ_ONLY, false, ""},
    {TELETEXT_PID_LANGUAGE, PROGRAMS, READ_ONLY, false, ""},
    {AUDIO_PID, PROGRAMS * AUDIO_ENTRIES, READ_ONLY, false, ""},
    {AUDIO_PID_LANGUAGE, PROGRAMS * AUDIO_ENTRIES, READ_ONLY, false, ""},
    {AUDIO_TYPE, PROGRAMS * AUDIO_ENTRIES, READ_ONLY, false, ""},
};

// These lists get special treatment on reading: an entry that is not set is answered with
// nullParameter.
bool guideList(ReceiverParameter p) {
    return p == PROGRAM_GUIDE_PROGRAM_NUMBER || p == PROGRAM_GUIDE_PROGRAM_NAME || p == PROGRAM_GUIDE_PROGRAM_TYPE;
}

// The entry of a two-index list, or -1 outside it.
int flatIndex(int program, int entry, int perProgram) {
    // Entry 5 of program 2 with 32 per program is 2 * 32 + 5 = 69. Both indexes are tested
    // separately, because program 0 with entry 32 would otherwise land on the first entry of
    // program 1.
    bool inside = program >= 0 && program < PROGRAMS && entry >= 0 && entry < perProgram;
    return inside ? program * perProgram + entry : -1;
}

}  // namespace

// Names the flat lists. The single-index getter and setter turn them away, so a caller cannot take
// a flat position for a program number; a new list with two indexes has to be added here too.
bool K83Base::doublyIndexed(ReceiverParameter p) {
    return p == VPROGRAM_PID || p == AUDIO_PID || p == AUDIO_PID_LANGUAGE || p == AUDIO_TYPE;
}

bool K83Base::createIndexedParameters() {
    m_lists.create(K83_LISTS);
    // Allows a repeated call: the old options are released before new ones are made, and deleting
    // a null pointer does nothing. References to old options that getIndexedParameter handed out
    // are invalid afterwards.
    delete[] MMIOption;
    MMIOption = new ParameterValue[MMI_OPTIONS];
    return true;
}

// Hands out a reference, either to a stored entry or to the shared nullParameter, so a caller gets
// a valid object even for a refused index or list.
const ParameterValue& K83Base::getIndexedParameter(ReceiverParameter ParameterName, int index,
                                                   ParameterSet parameter_set) {
    if (index < 0 || doublyIndexed(ParameterName)) {
        return nullParameter;
    }
    // The menu options live in their own array and not in m_lists, so their range is checked here.
    // The null test covers a call before createIndexedParameters.
    if (ParameterName == MMI_MENU_OPTION) {
        return MMIOption != nullptr && index < MMI_OPTIONS ? MMIOption[index] : nullParameter;
    }
    // VIDEO_PID has no list of its own. storeProgramInfo puts the video PID into DATA_PID, and
    // reading either name leads there.
    ReceiverParameter list = ParameterName == VIDEO_PID ? DATA_PID : ParameterName;
    const ParameterValue& entry = ExchangeReceiver::getIndexedParameter(list, index, parameter_set);
    // A guide entry the receiver never reported is no entry.
    return guideList(list) && !entry.isSet() ? nullParameter : entry;
}

// The string parameter hides the ParameterValue type within this function. Values read from the
// receiver enter the other read-only lists through m_lists.storeRead, which does not pass this
// check.
bool K83Base::setIndexedParameter(ReceiverParameter ParameterName, int index, std::string ParameterValue) {
    ParameterTable* list = m_lists.table(ParameterName);
    // Of the lists without a pending copy only the program names are stored, by their reader.
    bool settable = list != nullptr && !doublyIndexed(ParameterName) &&
                    (!list->isStatus() || ParameterName == PROGRAM_NAME);
    return settable && ExchangeReceiver::setIndexedParameter(ParameterName, index, ParameterValue);
}

const ParameterValue& K83Base::getDblIndexedParameter(ReceiverParameter ParameterName, int index1, int index2,
                                                      ParameterSet parameter_set) {
    ParameterTable* list = doublyIndexed(ParameterName) ? m_lists.table(ParameterName) : nullptr;
    // The stride depends on the list: K83_PROGRAM_PIDS for the program PIDs and AUDIO_ENTRIES for
    // the three audio lists. For any other parameter the result is unused, as list is null then.
    int index = flatIndex(index1, index2, ParameterName == VPROGRAM_PID ? K83_PROGRAM_PIDS : AUDIO_ENTRIES);
    if (list == nullptr || index < 0) {
        return nullParameter;
    }
    // The pending PIDs of a program are read as they stand, set or not.
    return ParameterName == VPROGRAM_PID && parameter_set == PENDING ? list->pendingEntry(index)
                                                                     : list->entry(index, CURRENT);
}

// Only VPROGRAM_PID can be set by two indexes; the audio lists come from the receiver alone. The
// stride can therefore be fixed before the name is checked.
bool K83Base::setDblIndexedParameter(ReceiverParameter ParameterName, int index1, int index2,
                                     std::string ParamValue) {
    int index = flatIndex(index1, index2, K83_PROGRAM_PIDS);
    ParameterTable* list = m_lists.table(VPROGRAM_PID);
    if (ParameterName != VPROGRAM_PID || index < 0 || list == nullptr) {
        return false;
    }
    list->setPending(index, ParamValue);
    // The mark covers the whole list, not the single entry, so one changed PID flags the PIDs of
    // all programs.
    dirtyFlags[VPROGRAM_PID] = true;
    return true;
}

void K83Base::clear(bool clear_network) {
    clearSettings(k83NetworkParams, clear_network);
}
