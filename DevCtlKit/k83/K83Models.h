#ifndef K83MODELS_H
#define K83MODELS_H

#include "K83Attributes.h"
#include "K83Messages.h"
#include "K83Model.h"

// The K83Base models: a new model is a row here (and an alias below when code names it). A
// row's device code is the word at bytes 2-3 of the model's discovery reply.
struct K83Models {
    static constexpr unsigned PROGRAMS = K83_IP_REMAP | K83_MCAST_SOURCE_REMAP | K83_PROGRAM_LIST | K83_DHCP;
    static constexpr unsigned VIDEO = PROGRAMS | K83_VIDEO_PROGRAMS;
    static constexpr unsigned PIDS = K83_PID_LIST | K83_DVBS2;
    static constexpr unsigned MULTI_REMAP =
        K83_IP_REMAP | K83_EXTENDED_IP_REMAP | K83_PROGRAM_LIST | K83_VIDEO_PROGRAMS | K83_DVBS2;

    static constexpr ReceiverModelRow ROWS[] = {
        {R_K83, 0x0001, PROGRAMS},
        {R_K83M32, 0x0002, PROGRAMS | K83_DVBS2},
        {R_K83M39, 0x0011, VIDEO},
        {R_K83M41, 0x0012, VIDEO | K83_DVBS2},
        {R_K83M31, 0x0101, PROGRAMS | K83_CAM},
        {R_K83M38, 0x0102, PROGRAMS | K83_DVBS2 | K83_CAM},
        {R_K83M40, 0x0111, VIDEO | K83_CAM},
        {R_K83M42, 0x0112, VIDEO | K83_DVBS2 | K83_CAM},
        {R_K83M33, 0x0202, PIDS | K83_IP_REMAP | K83_MCAST_SOURCE_REMAP},
        {R_K83M34, 0x0402, PIDS | K83_IP_REMAP | K83_MCAST_SOURCE_REMAP},
        {R_K83M35, 0x0602, PIDS},
        {R_K83M36, 0x0812, MULTI_REMAP},
        {R_K83M37, 0x0912, MULTI_REMAP | K83_CAM},
    };
    static constexpr ConfigFileGroup FILE_GROUP = ConfigFileGroup::K83_BASE;
    // The factory builds a model from a discovery reply of this size.
    static constexpr size_t STATUS_SIZE = sizeof(K83M39DiscoveryReplyMSG);
    template <QUELO_DEVICES ModelCode>
    using Model = K83Model<K83Models, ModelCode>;
};

using K83M41 = K83Models::Model<R_K83M41>;
using K83M42 = K83Models::Model<R_K83M42>;

#endif
