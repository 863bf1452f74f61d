#include "KRowTableMessages.h"

#include <string>

#include "TransportStreamPid.h"
#include "WireFormat.h"
#include "ktab/KTabTableMessages.h"

bool buildKRowPIDMessage(ReceiverStore store, KRowPIDMSG& msg) {
    if (!store.listsComplete({PID})) {
        return false;
    }
    msg = KRowPIDMSG{};
    put16(msg.Opcode, TABLE_OP_WRITE);
    for (int i = 0; i < KROW_PID_ROUTES; ++i) {
        put16(msg.PID[i], static_cast<uint16_t>(store.pendingEntry(PID, i).asShort()));
    }
    // Unset pending flags fall back to the values read back, so a receiver that forwards
    // everything keeps doing so across a write that no flag command preceded.
    uint16_t mode = STREAM_TABLE_PIDS;
    if (store.has(FORWARD_ALL_FLAG) && store.pending(FORWARD_ALL_FLAG).asFlag()) {
        mode = store.pending(FORWARD_NULLS_FLAG).asFlag() ? STREAM_ALL_WITH_NULLS : STREAM_ALL_WITHOUT_NULLS;
    }
    put16(msg.StreamingMode, mode);
    // An unset or malformed destination goes out as zero bytes.
    putAddress(msg.DestinationIP, store.pending(STREAM_DESTINATION_IP).asString());
    put16(msg.DestinationPort, static_cast<uint16_t>(store.pending(STREAM_DESTINATION_PORT).asLong()));
    return true;
}

void storeKRowPIDTable(ReceiverStore store, const KRowPIDMSG& reply) {
    uint16_t mode = get16(reply.StreamingMode);
    store.setCurrent(FORWARD_ALL_FLAG, mode >= STREAM_ALL_WITH_NULLS ? "1" : "0");
    store.setCurrent(FORWARD_NULLS_FLAG, mode == STREAM_ALL_WITH_NULLS ? "1" : "0");
    for (int i = 0; i < KROW_PID_ROUTES; ++i) {
        store.storeEntry(PID, i, std::to_string(get16(reply.PID[i]) & PID_MASK));
    }
    store.setCurrent(STREAM_DESTINATION_IP, addressText(reply.DestinationIP));
    store.setCurrent(STREAM_DESTINATION_PORT, std::to_string(get16(reply.DestinationPort)));
}

bool buildKRowIPRemapMessage(ReceiverStore store, KRowIPRemapMSG& msg) {
    if (!buildIPRemapMessage(store, msg)) {
        return false;
    }
    // A receiver without multicast source remapping (older firmware) never gets enable word 2.
    if (get16(msg.enable) != REMAP_OFF && store.has(MCAST_SOURCE_REMAP) &&
        store.pending(MCAST_SOURCE_REMAP).asFlag()) {
        put16(msg.enable, REMAP_WITH_MCAST_SOURCE);
    }
    return true;
}

void storeKRowIPRemapRules(ReceiverStore store, const KRowIPRemapMSG& reply) {
    store.setCurrent(MCAST_SOURCE_REMAP, "0");
    switch (get16(reply.enable)) {
    case REMAP_OFF: store.setCurrent(IP_REMAP_ENABLE, "0"); break;
    case REMAP_ON: store.setCurrent(IP_REMAP_ENABLE, "1"); break;
    case REMAP_WITH_MCAST_SOURCE:
        store.setCurrent(MCAST_SOURCE_REMAP, "1");
        store.setCurrent(IP_REMAP_ENABLE, "1");
        break;
    default: break;  // a word the protocol does not know leaves the flag as it was
    }
    storeIPRemapEntries(store, reply);
}
