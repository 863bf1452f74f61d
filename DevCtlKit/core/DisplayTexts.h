#ifndef DISPLAYTEXTS_H
#define DISPLAYTEXTS_H

// The display texts that a configuration file carries as they are shown. The value-name tables
// show them, the writer writes a value's current text, and the file's rules take these very
// texts, so that a changed display text changes the file and its rule together.

// A video program's flags: set, then clear.
constexpr char TELETEXT_FORWARDED[] = "Forwarding Teletex";
constexpr char TELETEXT_OFF[] = "Teletext Off";
constexpr char ALL_AUDIO_FORWARDED[] = "Forwarding All Audio";
constexpr char SELECTED_AUDIO_FORWARDED[] = "Forwarding Selected Audio";
constexpr char CA_DESCRIPTORS_REMOVED[] = "Removing CA Descriptors";
constexpr char CA_DESCRIPTORS_INTACT[] = "CA Descriptors Intact";
constexpr char PMT_FORWARDED[] = "Forwarding PMT";
constexpr char NO_PMT[] = "No PMT";
constexpr char SDT_FORWARDED[] = "Forwarding SDT";
constexpr char NO_SDT[] = "No SDT";
constexpr char NIT_FORWARDED[] = "Forwarding NIT";
constexpr char NO_NIT[] = "No NIT";
constexpr char CAT_FORWARDED[] = "Forwarding CAT";
constexpr char NO_CAT[] = "No CAT";
constexpr char TDT_FORWARDED[] = "Forwarding TDT";
constexpr char NO_TDT[] = "No TDT";

// A video program's types.
constexpr char GENERIC_MPE_TEXT[] = "Generic MPE";
constexpr char GENERIC_PID_TEXT[] = "Generic PID";
constexpr char VIDEO_STREAM_TEXT[] = "Video Stream";
constexpr char DATA_STREAM_TEXT[] = "Data Stream";

// A remapping rule's actions, and a switch that is on or off.
constexpr char NO_RULE_TEXT[] = "No Rule";
constexpr char NORMAL_TEXT[] = "Normal";
constexpr char FORWARD_TEXT[] = "Forward";
constexpr char DISCARD_TEXT[] = "Discard";
constexpr char ENABLED_TEXT[] = "Enabled";
constexpr char DISABLED_TEXT[] = "Disabled";

// The carrier's side of the LO, and the cipher's versions.
constexpr char CARRIER_AT_OR_ABOVE_LO[] = "Carrier Freq. >= L.O. Freq.";
constexpr char CARRIER_BELOW_LO[] = "Carrier Freq. < L.O. Freq.";
constexpr char CIPHER_VERSION_1[] = "1";
constexpr char CIPHER_VERSION_2[] = "2";

#endif
