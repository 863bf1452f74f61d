// The configuration file writer and reader over the test receiver, given the attribute words of
// real models: the elements only later families write, the reading rules and the failure codes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <tinyxml.h>

#include <set>

#include "ConfigFileGroup.h"
#include "ConfigFileTexts.h"
#include "ConfigRootName.h"
#include "ValueEnums.h"
#include "ValueNames.h"
#include "ValueRules.h"
#include "k83/K83Attributes.h"
#include "k83/K83Models.h"
#include "ktab/K41TabModels.h"
#include "ktab/K62Models.h"
#include "ktab/KTabAttributes.h"
#include "support/RecordingReport.h"
#include "support/RepeatedText.h"
#include "support/ScratchFolder.h"
#include "support/TestReceiver.h"

namespace {

const unsigned EVERY_K83_GROUP = K83_CAM | K83_PID_LIST | K83_IP_REMAP | K83_MCAST_SOURCE_REMAP |
                                 K83_EXTENDED_IP_REMAP | K83_PROGRAM_LIST | K83_VIDEO_PROGRAMS | K83_DVBS2 | K83_DHCP;
const unsigned K62M20_BLOCKS = CAM_BLOCK | DESTINATIONS_AND_PAT_BLOCK | FORWARD_ALL_BLOCK | IP_REMAP_BLOCK;
// The entries a test receiver gets for each indexed parameter. fillVariant writes indexes 0 to 15
// of them, so the counts it uses for PIDs, programs and rules must not exceed this.
const int LIST_SIZE = 16;

// Turns a family's attribute writer into the word list a TestReceiver is built from. A parameter
// whose word is 0 is one the model lacks and is left out, as is each one named in `without`, which
// lets a test take a single parameter away from an otherwise whole model.
std::vector<TestReceiver::Word> wordsOf(void (*write)(uint16_t*, unsigned), unsigned groups,
                                        std::vector<ReceiverParameter> without = {}) {
    // Not initialised here: the writer has to set all MAX_RECEIVER_PARAM words, because the loop
    // below reads each of them.
    uint16_t mask[MAX_RECEIVER_PARAM];
    write(mask, groups);
    std::vector<TestReceiver::Word> words;
    for (int p = 0; p < MAX_RECEIVER_PARAM; ++p) {
        const ReceiverParameter parameter = static_cast<ReceiverParameter>(p);
        if (mask[p] != 0 && std::find(without.begin(), without.end(), parameter) == without.end()) {
            // The rule ports are entries of the rules, whatever the table's word says.
            const bool rulePort = parameter == ORIGINAL_PORT || parameter == NEW_PORT;
            // The OR is computed as int, so the result is cast back to the word's 16 bits, which
            // the braces would not narrow by themselves.
            words.push_back({parameter, static_cast<uint16_t>(rulePort ? mask[p] | PARAM_INDEXED : mask[p])});
        }
    }
    return words;
}

// Gives each test a scratch folder and numbered input files in it.
class ConfigFile : public ::testing::Test, protected ScratchFolder {
protected:
    // Each call writes a new file, in1.xml, in2.xml and so on. A case table can therefore call it
    // many times while it is being built, and no case overwrites the file of another.
    std::string file(const std::string& text) {
        const std::string name = path("in" + std::to_string(++files) + ".xml");
        writeFile(name, text);
        return name;
    }

    int files = 0;
};

// Every current value a K83Base receiver with every group writes.
void fillLaterModel(TestReceiver& r) {
    // Chosen to match LATER_MODEL_FILE value by value. Type 39 gives the root K83M39_CONFIG,
    // MODCOD 13 the text "2/3 8PSK", and the high voltage switch at 1 with the polarity voltage at
    // 0 the pair "12 & 20". A change here needs the same change in that text.
    const std::vector<std::pair<ReceiverParameter, const char*>> values = {
        {DEVICE_TYPE, "39"},        {RECEIVER_IP, "10.0.0.5"},
        {SUBNET_MASK, "255.255.255.0"}, {DEFAULT_GATEWAY_IP, "10.0.0.1"},
        {COMMAND_PORT, "8300"},     {IGMP_ENABLE, "1"},
        {DHCP_ENABLE, "0"},         {LBAND_FREQUENCY, "1200"},
        {SYMBOL_RATE, "30000"},     {AUTO_SYMBOL_RATE, "1"},
        {GOLD_CODE, "5"},           {DVB_SIGNAL_TYPE_CONTROL, "2"},
        {TARGET_MODCOD, "13"},      {ISI_ENABLE, "1"},
        {INPUT_STREAM_IDENTIFIER, "7"}, {LO_FREQUENCY, "9750"},
        {HI_VOLTAGE_SWITCH, "1"},   {POLARITY_SWITCHING_VOLTAGE, "0"},
        {BAND_SWITCHING_TONE_FREQUENCY, "1"}, {LNB_POWER, "1"},
        {POLARITY, "1"},            {BAND, "0"},
        {LONG_LINE_COMPENSATION_SWITCH, "1"}, {CARRIER_OVER_LO, "0"},
        {FORWARD_ALL_FLAG, "0"},    {SIZE_VPROGRAM_LIST, "5"},
        {SIZE_VPROGRAM_PID_LIST, "2"}, {SIZE_IP_REMAP_LIST, "2"},
        {IP_REMAP_ENABLE, "1"},     {MCAST_SOURCE_REMAP, "0"},
    };
    for (const auto& v : values) {
        r.setCurrentParameter(v.first, v.second, 0);
    }
    // Index 1 is a free slot between programs in use. The writer has to skip it, and the file then
    // holds four programs for five slots, which a load packs into indexes 0 to 3.
    const char* types[] = {"130", "0", "128", "129", "131"};
    const char* numbers[] = {"101", "0", "102", "0", "104"};
    for (int i = 0; i < 5; ++i) {
        r.setCurrentEntry(VPROGRAM_TYPE, i, types[i]);
        r.setCurrentEntry(VPROGRAM_NUMBER, i, numbers[i]);
    }
    // Only the video stream at 0 and the generic PID program at 3 get destinations; in the
    // expected file the other two programs have no DESTINATION element.
    r.setCurrentEntry(VPROGRAM_DESTINATION_IP, 0, "239.5.5.5");
    r.setCurrentEntry(VPROGRAM_DESTINATION_PORT, 0, "5500");
    r.setCurrentEntry(VPROGRAM_DESTINATION_TTL, 0, "8");
    r.setCurrentEntry(VPROGRAM_DESTINATION_IP, 3, "239.6.6.6");
    r.setCurrentEntry(VPROGRAM_DESTINATION_PORT, 3, "5600");
    r.setCurrentEntry(VPROGRAM_DESTINATION_TTL, 3, "4");
    const ReceiverParameter flags[] = {VPROGRAM_TELETEXT_FLAG, VPROGRAM_ALL_AUDIO_FLAG,
                                       VPROGRAM_REMOVE_CA_DESCRIPTORS_FLAG, VPROGRAM_PMT_FLAG,
                                       VPROGRAM_SDT_FLAG, VPROGRAM_NIT_FLAG, VPROGRAM_CAT_FLAG, VPROGRAM_TDT_FLAG};
    // One digit for each flag in the order of the array above: teletext 1, audio 0, CA descriptors
    // 0, PMT 1, SDT 0, NIT 1, CAT 0, TDT 1. The mixture shows when two flags are exchanged.
    const char* flagValues = "10010101";
    for (int f = 0; f < 8; ++f) {
        r.setCurrentEntry(flags[f], 0, std::string(1, flagValues[f]));
    }
    // The second place holds 8191, the null PID, and is not written, so program 0 has one
    // AUDIO_PID. Program 3 fills both places and has two PID elements.
    r.setCurrentDblEntry(0, 0, "200");
    r.setCurrentDblEntry(0, 1, "8191");
    r.setCurrentDblEntry(3, 0, "300");
    r.setCurrentDblEntry(3, 1, "301");
    const std::vector<std::pair<ReceiverParameter, const char*>> rule = {
        {ORIGINAL_IP, "239.1.1.1"}, {ORIGINAL_PORT, "1000"}, {NEW_IP, "239.2.2.2"},   {NEW_PORT, "2000"},
        {IP_REMAP_MASK, "255.255.255.255"}, {IP_REMAP_TTL, "9"}, {IP_REMAP_ACTION, "3"}, {SOURCE_REMAP, "1"},
        {REMAP_GATEWAY, "10.0.0.254"},
    };
    for (const auto& v : rule) {
        r.setCurrentEntry(v.first, 0, v.second);
    }
    r.setCurrentEntry(ORIGINAL_IP, 1, "0.0.0.0");
}

// Compared with the saved file byte for byte, so the indentation, the order of attributes and the
// spelling of each text all count. The load test below reads the same text back, which ties writer
// and reader to one form.
const char LATER_MODEL_FILE[] =
    "<K83M39_CONFIG>\n"
    "    <NETWORK ReceiverIP=\"10.0.0.5\" SubnetMask=\"255.255.255.0\" DefaultGateway=\"10.0.0.1\" "
    "CommandPort=\"8300\" IGMPFilter=\"ON\" DHCP=\"OFF\" />\n"
    "    <SATELLITE>\n"
    "        <SIGNAL RF=\"1200\" SymbolRate=\"30000\" AutoSR=\"ON\" GoldCode=\"5\" SearchType=\"DVBS2\" "
    "MODCOD=\"2/3 8PSK\" ISI=\"7\" />\n"
    "        <LNB>\n"
    "            <LNBSpec LOFrequency=\"9750\" PolaritySwitchingVoltages=\"12 &amp; 20\" HiLowBandTone=\"44\" />\n"
    "            <LNBControl Power=\"ON\" Polarization=\"Horizontal/Left\" Band=\"Low\" LongLineCompensation=\"ON\" />\n"
    "        </LNB>\n"
    "        <CARRIER_TO_LO>Carrier Freq. &lt; L.O. Freq.</CARRIER_TO_LO>\n"
    "    </SATELLITE>\n"
    "    <CONTENT>\n"
    "        <TRANSPORT_STREAM PIDS=\"By VProgram\">\n"
    "            <PROGRAM Type=\"Video Stream\">\n"
    "                <PROGRAM_NUMBER>101</PROGRAM_NUMBER>\n"
    "                <DESTINATION IPAddress=\"239.5.5.5\" Port=\"5500\" TTL=\"8\" />\n"
    "                <FLAGS>\n"
    "                    <TELETEXT>Forwarding Teletex</TELETEXT>\n"
    "                    <AUDIO>Forwarding Selected Audio</AUDIO>\n"
    "                    <CA_DESCRIPTORS>CA Descriptors Intact</CA_DESCRIPTORS>\n"
    "                    <PMT>Forwarding PMT</PMT>\n"
    "                    <SDT>No SDT</SDT>\n"
    "                    <NIT>Forwarding NIT</NIT>\n"
    "                    <CAT>No CAT</CAT>\n"
    "                    <TDT>Forwarding TDT</TDT>\n"
    "                </FLAGS>\n"
    "                <AUDIO_PID>200</AUDIO_PID>\n"
    "            </PROGRAM>\n"
    "            <PROGRAM Type=\"Generic MPE\">\n"
    "                <PID>102</PID>\n"
    "            </PROGRAM>\n"
    "            <PROGRAM Type=\"Generic PID\">\n"
    "                <DESTINATION IPAddress=\"239.6.6.6\" Port=\"5600\" TTL=\"4\" />\n"
    "                <PID>300</PID>\n"
    "                <PID>301</PID>\n"
    "            </PROGRAM>\n"
    "            <PROGRAM Type=\"Data Stream\">\n"
    "                <PROGRAM_NUMBER>104</PROGRAM_NUMBER>\n"
    "            </PROGRAM>\n"
    "        </TRANSPORT_STREAM>\n"
    "        <IP_REMAP_TABLE Enabled=\"true\" RemapSourceIP=\"false\">\n"
    "            <IP_Remap_Rule Original_IP=\"239.1.1.1\" Original_Port=\"1000\" New_IP=\"239.2.2.2\" "
    "New_Port=\"2000\" Mask=\"255.255.255.255\" TTL=\"9\" Action=\"Discard\" Source_Remap=\"Enabled\" "
    "Gateway=\"10.0.0.254\" />\n"
    "        </IP_REMAP_TABLE>\n"
    "    </CONTENT>\n"
    "</K83M39_CONFIG>\n";

TEST_F(ConfigFile, ALaterFamilyWritesItsOwnElementsInOrder) {
    TestReceiver r(wordsOf(writeK83Attributes, EVERY_K83_GROUP), LIST_SIZE);
    fillLaterModel(r);
    const std::string saved = path("saved.xml");
    ASSERT_EQ(r.saveConfigToXML(saved), 0);
    EXPECT_EQ(readFile(saved), LATER_MODEL_FILE);
}

TEST_F(ConfigFile, ALaterFamilyReadsItsOwnElementsBack) {
    TestReceiver r(wordsOf(writeK83Attributes, EVERY_K83_GROUP), LIST_SIZE);
    // The file states no list sizes, and the receiver's own type decides whether it may take the
    // file, so both have to be current before the load.
    fillLaterModel(r);
    ASSERT_EQ(r.loadConfigFromXML(file(LATER_MODEL_FILE), true), 0);
    // The load clears the receiver's settings once before it fills them, not once for each list.
    EXPECT_EQ(r.clearCalls, 1);
    // The values differ from the file's where the reader converts them. SymbolRate 30000 comes
    // back with six decimals, and the single attribute ISI="7" sets three parameters: the enable
    // flag to 1, the identifier to 7 and the mask to 255.
    const std::vector<std::pair<ReceiverParameter, const char*>> settings = {
        {RECEIVER_IP, "10.0.0.5"},  {COMMAND_PORT, "8300"},   {DHCP_ENABLE, "0"},
        {IGMP_ENABLE, "1"},         {SYMBOL_RATE, "30000.000000"}, {AUTO_SYMBOL_RATE, "1"},
        {GOLD_CODE, "5"},           {TARGET_MODCOD, "13"},    {ISI_ENABLE, "1"},
        {INPUT_STREAM_IDENTIFIER, "7"}, {INPUT_STREAM_IDENTIFIER_MASK, "255"}, {DVB_SIGNAL_TYPE_CONTROL, "2"},
        {HI_VOLTAGE_SWITCH, "1"},   {POLARITY_SWITCHING_VOLTAGE, "0"}, {BAND_SWITCHING_TONE_FREQUENCY, "1"},
        {CARRIER_OVER_LO, "0"},     {FORWARD_ALL_FLAG, "0"},  {IP_REMAP_ENABLE, "1"},
        {MCAST_SOURCE_REMAP, "0"},
    };
    for (const auto& s : settings) {
        EXPECT_EQ(r.getParameter(s.first, PENDING).getM_value(), s.second) << s.first;
        // Many of these values equal the current ones, and they still have to be marked: a load
        // marks what the file gives, not only what changes.
        EXPECT_TRUE(r.isDirty(s.first)) << s.first;
    }
    // The programs come back packed from index 0; the rest are free.
    const char* types[] = {"130", "128", "129", "131", "0", "0"};
    // Index 4 held the data stream before the save and is free now, because that program moved to
    // 3; index 5 was free all along.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(r.getIndexedParameter(VPROGRAM_TYPE, i, PENDING).getM_value(), types[i]) << i;
    }
    EXPECT_EQ(r.getIndexedParameter(VPROGRAM_NUMBER, 0, PENDING).getM_value(), "101");
    EXPECT_EQ(r.getIndexedParameter(VPROGRAM_NUMBER, 1, PENDING).getM_value(), "102");
    EXPECT_EQ(r.getIndexedParameter(VPROGRAM_NUMBER, 3, PENDING).getM_value(), "104");
    // This program was saved from index 3. Its destination has to move with its type, not stay at
    // the old index.
    EXPECT_EQ(r.getIndexedParameter(VPROGRAM_DESTINATION_PORT, 2, PENDING).getM_value(), "5600");
    EXPECT_EQ(r.getIndexedParameter(VPROGRAM_DESTINATION_TTL, 0, PENDING).getM_value(), "8");
    EXPECT_EQ(r.getDblIndexedParameter(VPROGRAM_PID, 0, 0, PENDING).getM_value(), "200");
    // The file names one audio PID, so the second place holds the null PID again.
    EXPECT_EQ(r.getDblIndexedParameter(VPROGRAM_PID, 0, 1, PENDING).getM_value(), "8191");
    EXPECT_EQ(r.getDblIndexedParameter(VPROGRAM_PID, 2, 1, PENDING).getM_value(), "301");
    const ReceiverParameter flags[] = {VPROGRAM_TELETEXT_FLAG, VPROGRAM_ALL_AUDIO_FLAG,
                                       VPROGRAM_REMOVE_CA_DESCRIPTORS_FLAG, VPROGRAM_PMT_FLAG,
                                       VPROGRAM_SDT_FLAG, VPROGRAM_NIT_FLAG, VPROGRAM_CAT_FLAG, VPROGRAM_TDT_FLAG};
    const char* flagValues = "10010101";
    for (int f = 0; f < 8; ++f) {
        // The flags went through eight pairs of texts and have to come back as the same digits.
        EXPECT_EQ(r.getIndexedParameter(flags[f], 0, PENDING).getM_value(), std::string(1, flagValues[f])) << f;
    }
    const std::vector<std::pair<ReceiverParameter, const char*>> rule = {
        {ORIGINAL_PORT, "1000"}, {NEW_PORT, "2000"}, {IP_REMAP_ACTION, "3"}, {SOURCE_REMAP, "1"},
        {REMAP_GATEWAY, "10.0.0.254"},
    };
    for (const auto& v : rule) {
        EXPECT_EQ(r.getIndexedParameter(v.first, 0, PENDING).getM_value(), v.second) << v.first;
    }
}

// The models of the table families, each as its family and its attribute words.
struct TableModel {
    // Also the key under which saves are gathered and part of the witness file's name,
    // config-save-<family>.txt.
    std::string family;
    QUELO_DEVICES code;
    std::vector<TestReceiver::Word> words;
};

// The models in the order of their tables. The witness files hold the saves in this order too, so
// a row that is added or moved changes the text they are compared with. The two KTab families OR
// their family block into each row's blocks, while a K83 row's blocks are complete as they stand.
std::vector<TableModel> tableModels() {
    std::vector<TableModel> models;
    for (const ReceiverModelRow& row : K62Models::ROWS) {
        models.push_back({"K62", row.modelCode, wordsOf(writeKTabAttributes, K62_FAMILY_BLOCK | row.featureBlocks)});
    }
    for (const ReceiverModelRow& row : K41TabModels::ROWS) {
        models.push_back(
            {"K41Tab", row.modelCode, wordsOf(writeKTabAttributes, K41TAB_FAMILY_BLOCK | row.featureBlocks)});
    }
    for (const ReceiverModelRow& row : K83Models::ROWS) {
        models.push_back({"K83", row.modelCode, wordsOf(writeK83Attributes, row.featureBlocks)});
    }
    return models;
}

// Equal to LIST_SIZE, so each entry of the PID list is in use and the last index is tried too.
const int PIDS = 16;
// Four in a row, so (i + v) % 4 meets each of the four program types in each variant of a model
// that has destinations.
const int PROGRAMS = 4;
const int PROGRAM_PIDS = 2;
// Four in a row for the same reason: the rules of one variant carry the actions 0 to 3, whichever
// comes first.
const int RULES = 4;
const ReceiverParameter PROGRAM_FLAGS[] = {VPROGRAM_TELETEXT_FLAG, VPROGRAM_ALL_AUDIO_FLAG,
                                           VPROGRAM_REMOVE_CA_DESCRIPTORS_FLAG, VPROGRAM_PMT_FLAG,
                                           VPROGRAM_SDT_FLAG, VPROGRAM_NIT_FLAG, VPROGRAM_CAT_FLAG,
                                           VPROGRAM_TDT_FLAG};
// The named settings of one value, each read back as the text it was written from.
const ReceiverParameter NAMED_SWITCHES[] = {IGMP_ENABLE, DHCP_ENABLE, AUTO_SYMBOL_RATE, LNB_POWER, POLARITY, BAND,
                                            LONG_LINE_COMPENSATION_SWITCH, BAND_SWITCHING_TONE_FREQUENCY,
                                            CARRIER_OVER_LO, DVB_SIGNAL_TYPE_CONTROL, IP_REMAP_ENABLE,
                                            MCAST_SOURCE_REMAP, CIPHER_SABER_VERSION, FORWARD_ALL_FLAG};
const ReceiverParameter ADDRESSES[] = {RECEIVER_IP, SUBNET_MASK, DEFAULT_GATEWAY_IP, UNICAST_STATUS_IP, CS_SERVER_IP,
                                       STREAM_DESTINATION_IP, VPROGRAM_DESTINATION_IP, ORIGINAL_IP, NEW_IP,
                                       IP_REMAP_MASK, REMAP_GATEWAY};

// The lowest bit of n as text: bit(3) is "1" and bit(4) is "0". Called with index plus variant it
// alternates along a list and flips from one variant to the next.
std::string bit(int n) {
    return n & 1 ? "1" : "0";
}

// Every value the model's file carries, in the variant v of the named ones: over the variants
// every name of every set is written by some model.
void fillVariant(TestReceiver& r, QUELO_DEVICES code, int v) {
    // Gives each parameter of the model a plain default first. What follows overwrites the ones
    // that matter, so this pass has to stay first; without it a save would meet values that were
    // never read and fail.
    for (int p = 0; p < MAX_RECEIVER_PARAM; ++p) {
        const ReceiverParameter parameter = static_cast<ReceiverParameter>(p);
        const bool address = std::find(std::begin(ADDRESSES), std::end(ADDRESSES), parameter) != std::end(ADDRESSES);
        const std::string text = address ? "10.0.0.1" : "0";
        if (r.parameterIsIndexed(parameter)) {
            for (int i = 0; i < LIST_SIZE; ++i) {
                r.setCurrentEntry(parameter, i, parameter == PID_DESTINATION_IP ? "0.0.0.0" : text);
            }
        } else if (r.hasParameter(parameter)) {
            r.setCurrent(parameter, text);
        }
    }
    // How the variants 0 to 5 spread: the search type and the voltage pair follow v % 3, so each
    // occurs twice. FORWARD_ALL_FLAG is bit 1 of v, so variants 2 and 3 forward the whole stream,
    // 2 without null packets and 3 with them, while 0, 1, 4 and 5 write PIDs or programs.
    const std::vector<std::pair<ReceiverParameter, std::string>> values = {
        {DEVICE_TYPE, std::to_string(code)}, {LBAND_FREQUENCY, "1200"}, {SYMBOL_RATE, "27500.000000"},
        {SIZE_PID_LIST, std::to_string(PIDS)}, {SIZE_DESTINATION_LIST, std::to_string(PIDS)},
        {SIZE_VPROGRAM_LIST, std::to_string(PROGRAMS)}, {SIZE_VPROGRAM_PID_LIST, std::to_string(PROGRAM_PIDS)},
        {SIZE_IP_REMAP_LIST, std::to_string(RULES)}, {DVB_SIGNAL_TYPE_CONTROL, std::to_string(v % 3)},
        // Never both: the file has no pair for that.
        {HI_VOLTAGE_SWITCH, v % 3 == 2 ? "1" : "0"}, {POLARITY_SWITCHING_VOLTAGE, v % 3 == 0 ? "1" : "0"},
        {FORWARD_ALL_FLAG, bit(v >> 1)}, {FORWARD_NULLS_FLAG, bit(v)},
    };
    // Has to run before the values above are applied. DVB_SIGNAL_TYPE_CONTROL and FORWARD_ALL_FLAG
    // are in both lists, and the later, finer choice is the one that must last.
    for (ReceiverParameter p : NAMED_SWITCHES) {
        r.setCurrent(p, bit(v));
    }
    for (const auto& value : values) {
        r.setCurrent(value.first, value.second);
    }
    // PIDs 100 to 115, raw and MPE by turns; an odd variant exchanges the two.
    for (int i = 0; i < PIDS; ++i) {
        r.setCurrentEntry(PID, i, std::to_string(100 + i));
        r.setCurrentEntry(RAW_FORWARD_FLAG, i, bit(i + v));
    }
    // Only the types a model takes back: a stream needs a destination.
    const bool destinations = r.hasParameter(VPROGRAM_DESTINATION_PORT);
    // The two types that need no destination come first, so that % 2 picks from them alone. For i
    // = 1 and v = 2 the index is 3, a generic PID, on a model with destinations, and 1, a data
    // stream, on one without.
    const int types[] = {GENERIC_MPE, DATA_STREAM, VIDEO_STREAM, GENERIC_PID};
    for (int i = 0; i < PROGRAMS; ++i) {
        r.setCurrentEntry(VPROGRAM_NUMBER, i, std::to_string(200 + i));
        r.setCurrentEntry(VPROGRAM_TYPE, i, std::to_string(types[(i + v) % (destinations ? 4 : 2)]));
        for (int f = 0; f < 8; ++f) {
            r.setCurrentEntry(PROGRAM_FLAGS[f], i, bit(f + v));
        }
        for (int j = 0; j < PROGRAM_PIDS; ++j) {
            // Both PID places of each program hold the null text, so the programs go through the
            // file without PIDs of their own.
            r.setCurrentDblEntry(i, j, NULL_PID_TEXT);
        }
    }
    for (int i = 0; i < RULES; ++i) {
        r.setCurrentEntry(IP_REMAP_ACTION, i, std::to_string((i + v) % 4));
        r.setCurrentEntry(SOURCE_REMAP, i, bit(i + v));
    }
}

// Each attribute's and each element's text in the file.
void collectTexts(const TiXmlNode* node, std::set<std::string>& texts) {
    // Walks the tree depth first and adds to the one set the caller passes in, so the texts of
    // many files can be gathered in it.
    for (const TiXmlNode* child = node->FirstChild(); child != nullptr; child = child->NextSibling()) {
        if (const TiXmlElement* e = child->ToElement()) {
            for (const TiXmlAttribute* a = e->FirstAttribute(); a != nullptr; a = a->Next()) {
                // TinyXML returns the value with its references resolved: "12 &amp; 20" in the
                // file is collected as "12 & 20", the form the name tables hold.
                texts.insert(a->Value());
            }
        } else if (child->ToText() != nullptr) {
            texts.insert(child->Value());
        }
        collectTexts(child, texts);
    }
}

// Every name the writer writes, in a file of every model of the table families, is taken by
// its rule and read back as the value it was written from.
TEST_F(ConfigFile, EveryNameTheWriterWritesLoadsBackAsItsValue) {
    // Six is the least count that takes v % 3 through all its values with v both even and odd. It
    // also reaches variants 2 and 3, the only ones that forward the whole stream and so write its
    // two mode names.
    const int VARIANTS = 6;
    std::set<std::string> written;
    for (const TableModel& model : tableModels()) {
        for (int v = 0; v < VARIANTS; ++v) {
            // Names the model and variant in each failure below, which the parameter alone would
            // not tell.
            SCOPED_TRACE(enumToString(DEVICE_TYPE, model.code) + " variant " + std::to_string(v));
            TestReceiver r(model.words, LIST_SIZE);
            // What a clear leaves in these lists. An unused PID then reads as the null PID and not
            // as 0, and an unused destination as 0.0.0.0.
            r.clearedTexts = {{PID, NULL_PID_TEXT}, {PID_DESTINATION_IP, "0.0.0.0"}};
            fillVariant(r, model.code, v);
            const std::string saved = path("saved.xml");
            ASSERT_EQ(r.saveConfigToXML(saved), 0);
            // Parsed here with TinyXML directly, not with the reader under test, so that the
            // collected names do not depend on the reader's own rules.
            TiXmlDocument doc(saved.c_str());
            ASSERT_TRUE(doc.LoadFile());
            collectTexts(&doc, written);
            // Declared before the load, because it records only what is reported while it exists.
            RecordingReport report;
            ASSERT_EQ(r.loadConfigFromXML(saved, true), 0) << readFile(saved);
            // The message is built only when the expectation fails, so events[0] is not touched
            // while the list is empty.
            EXPECT_TRUE(report.events.empty()) << report.events[0];

            // The save wrote the CURRENT values and the load filled the PENDING ones, so equality
            // of the two means that the value survived the way through the file.
            auto same = [&r](ReceiverParameter p, int i) {
                EXPECT_EQ(r.getIndexedParameter(p, i, PENDING).getM_value(), r.getIndexedParameter(p, i, CURRENT).getM_value())
                    << enumToString(ALL_PARAMETERS, p) << "[" << i << "]";
            };
            for (ReceiverParameter p : NAMED_SWITCHES) {
                // Settings the model lacks are in neither the file nor the receiver and are passed
                // over.
                if (r.hasParameter(p)) {
                    EXPECT_EQ(r.getParameter(p, PENDING).getM_value(), r.getParameter(p, CURRENT).getM_value())
                        << enumToString(ALL_PARAMETERS, p);
                }
            }
            // Checked apart from the named switches because one text, the voltage pair, carries
            // both. They are compared as flags: on or off is all the pair can say.
            if (r.hasParameter(HI_VOLTAGE_SWITCH)) {
                for (ReceiverParameter p : {HI_VOLTAGE_SWITCH, POLARITY_SWITCHING_VOLTAGE}) {
                    EXPECT_EQ(r.getParameter(p, PENDING).asFlag(), r.getParameter(p, CURRENT).asFlag())
                        << enumToString(ALL_PARAMETERS, p);
                }
            }
            // The null packet flag is compared here only. It is part of the mode text in the two
            // ALL modes, and each other mode loads it as 0: variant 1 has it at 1 beside a
            // FORWARD_ALL_FLAG of 0, and a comparison there would fail.
            if (r.getParameter(FORWARD_ALL_FLAG, CURRENT).asFlag()) {
                EXPECT_EQ(r.getParameter(FORWARD_NULLS_FLAG, PENDING).getM_value(),
                          r.getParameter(FORWARD_NULLS_FLAG, CURRENT).getM_value());
                continue;  // the whole stream: no PID or program is written
            }
            // The parameter test in the condition does not change from turn to turn; it keeps the
            // whole loop from running for a model without raw forwarding.
            for (int i = 0; i < PIDS && r.hasParameter(RAW_FORWARD_FLAG); ++i) {
                same(RAW_FORWARD_FLAG, i);
            }
            for (int i = 0; i < PROGRAMS && r.hasParameter(VPROGRAM_TYPE); ++i) {
                same(VPROGRAM_TYPE, i);
                for (ReceiverParameter f : PROGRAM_FLAGS) {
                    // Only a video stream has a FLAGS element in the file. The flags of other
                    // programs are set by fillVariant but not written, so they cannot come back.
                    if (r.getIndexedParameter(VPROGRAM_TYPE, i, CURRENT).asShort() == VIDEO_STREAM) {
                        same(f, i);
                    }
                }
            }
            // The model's list size parameter stands for having the rules at all; SOURCE_REMAP is
            // asked for separately because some models have rules without it.
            for (int i = 0; i < RULES && r.hasParameter(SIZE_IP_REMAP_LIST); ++i) {
                same(IP_REMAP_ACTION, i);
                if (r.hasParameter(SOURCE_REMAP)) {
                    same(SOURCE_REMAP, i);
                }
            }
        }
    }
    // Each name of each set was written by some model and taken back.
    for (const char* const* set :
         {ON_OFF_TEXTS, TRUE_FALSE_TEXTS, SEARCH_TYPE_TEXTS, VOLTAGE_PAIR_TEXTS, TONE_TEXTS, POLARIZATION_TEXTS,
          BAND_TEXTS, FORWARDING_MODE_TEXTS, PROCESSING_TEXTS, PROGRAM_TYPE_TEXTS, TELETEXT_TEXTS, AUDIO_TEXTS,
          CA_DESCRIPTOR_TEXTS, PMT_TEXTS, SDT_TEXTS, NIT_TEXTS, CAT_TEXTS, TDT_TEXTS, REMAP_ACTION_TEXTS,
          ENABLED_TEXTS, CARRIER_SIDE_TEXTS, CIPHER_VERSION_TEXTS}) {
        // Each set of names ends with a null pointer.
        for (const char* const* name = set; *name != nullptr; ++name) {
            // The mode of the video families' plain programs, whose saved files the end-to-end
            // tests load.
            if (*name != std::string(FORWARDING_BY_PROGRAM)) {
                // The set holds a text once however often it was written, so 0 is the only other
                // count. A new name that no model and variant produces fails here, and fillVariant
                // then has to be widened.
                EXPECT_EQ(written.count(*name), 1u) << *name;
            }
        }
    }
}

// Every model of the table families saves, in each variant, the file it saved when the witness
// of its family was recorded: the files one after another, each after a line naming it.
TEST_F(ConfigFile, EveryModelSavesTheFileItSavedBefore) {
    // Part of what the witnesses record, as are the values in fillVariant. Changing either changes
    // each saved file, and the witness files then have to be recorded anew.
    const int VARIANTS = 6;
    // One long text for each family, so each witness is a single file and a difference can be
    // found by comparing two files.
    std::map<std::string, std::string> saves;
    for (const TableModel& model : tableModels()) {
        for (int v = 0; v < VARIANTS; ++v) {
            TestReceiver r(model.words, LIST_SIZE);
            fillVariant(r, model.code, v);
            const std::string saved = path("saved.xml");
            ASSERT_EQ(r.saveConfigToXML(saved), 0);
            // The "==" line tells the saves apart in the joined text, for instance "== " and the
            // model's name followed by " variant 0".
            saves[model.family] +=
                "== " + enumToString(DEVICE_TYPE, model.code) + " variant " + std::to_string(v) + "\n" + readFile(saved);
        }
    }
    for (const auto& family : saves) {
        const std::string name = "config-save-" + family.first + ".txt";
        const std::string witness = readFile(std::string(TESTS_SOURCE_DIR) + "/core/witness/" + name);
        EXPECT_EQ(family.second, witness) << "the saved files are in " << TAVI_BUILD_DIR << "/" << name;
        // The expectation above does not end the test, so the differing text is still written to
        // the build folder, ready to be compared with the witness, and the other families are
        // checked too.
        if (family.second != witness) {
            writeFile(std::string(TAVI_BUILD_DIR) + "/" + name, family.second);
        }
    }
}

// A whole file of the first group, with one part replaced for a case.
struct FileParts {
    // The defaults together make a file that loads with code 0, so a failure in a case comes from
    // the part that case replaced. The root names a family without one model, which is taken as
    // the first group.
    std::string root = "K62_CONFIG";
    std::string network = "<NETWORK ReceiverIP=\"10.1.1.1\" SubnetMask=\"255.0.0.0\" DefaultGateway=\"10.0.0.1\" />";
    // Below 128, so read as millions of symbols; the rate test covers the limit.
    std::string signal = "<SIGNAL RF=\"1200\" SymbolRate=\"27.5\" SearchType=\"AUTO\" />";
    std::string spec = "<LNBSpec LOFrequency=\"9750\" />";
    std::string control = "<LNBControl Power=\"ON\" />";
    // Empty by default, like `content`: the file loads without a CARRIER_TO_LO element or anything
    // after the stream.
    std::string carrier;
    std::string stream = "<TRANSPORT_STREAM PIDS=\"Selected\" />";
    std::string content;

    // Joins the parts without a line break. Tests rely on this: an error's column in such a file
    // is the offset in the text plus one, and its line is 1.
    std::string text() const {
        return "<" + root + ">" + network + "<SATELLITE>" + signal + "<LNB>" + spec + control + "</LNB>" + carrier +
               "</SATELLITE><CONTENT>" + stream + content + "</CONTENT></" + root + ">";
    }
};

// One K62M20 receiver for all the cases of a test. Cases may share it because each load clears the
// settings first.
class K62M20ConfigFile : public ConfigFile {
protected:
    // Type 20 puts the receiver in the first group and makes K62M20_CONFIG the root that refusals
    // name. The list sizes are set here because no file states them: room for 32 PIDs and 16
    // destinations.
    K62M20ConfigFile() : r(wordsOf(writeKTabAttributes, K62M20_BLOCKS), LIST_SIZE) {
        r.setCurrentParameter(DEVICE_TYPE, "20", 0);
        r.setCurrentParameter(SIZE_PID_LIST, "32", 0);
        r.setCurrentParameter(SIZE_DESTINATION_LIST, "16", 0);
        // The texts that settings "as cleared" show in these tests. PID entries a file does not
        // fill read 8191, which tells them from a PID of 0.
        r.clearedTexts = {{PID, "8191"}, {PID_DESTINATION_IP, "0.0.0.0"}, {ORIGINAL_IP, "0.0.0.0"}};
    }

    // Passes true, so the file needs a NETWORK element; with false the loader accepts a file
    // without one.
    int load(const FileParts& parts) { return r.loadConfigFromXML(file(parts.text()), true); }
    std::string pending(ReceiverParameter p) { return r.getParameter(p, PENDING).getM_value(); }
    std::string entry(ReceiverParameter p, int i) { return r.getIndexedParameter(p, i, PENDING).getM_value(); }

    TestReceiver r;
};

// Each refusal is named to the library's report.
TEST_F(K62M20ConfigFile, FailureCodesComeInTableOrder) {
    // Starts from a fresh FileParts each time, so no change carries over from one case to the
    // next.
    auto with = [](void (*change)(FileParts&)) {
        FileParts parts;
        change(parts);
        return parts.text();
    };
    // The structure cases add one element after another and show which check comes first: without
    // CONTENT the code is 4 whatever else is absent, then 5 for SATELLITE, 6 for LNB, 7 and 8 for
    // its two children and 9 for SIGNAL. Places are line:column from 1. "<K62_CONFIG>" has 12
    // characters, so its end is 1:13; a tab counts as four columns, so the end of "<X>12" after
    // one tab is 2:10.
    const struct {
        std::string text;
        int code;
        std::string event;  // none for a file that loads
    } cases[] = {
        // Where TinyXML names no place, the file's end or the reference it cannot read is named.
        {"<K62_CONFIG>", 2, "fileNotWellFormed 1:13 Error reading Element value."},
        {"\xef\xbb\xbf<K62_CONFIG>\r\n\t<X>12", 2, "fileNotWellFormed 2:10 Error reading Element value."},
        {"<K62_CONFIG>\n</K62_CONFIG", 2, "fileNotWellFormed 2:13 Error reading end tag."},
        {"<K62_CONFIG>\n\t<!-- x", 2, "fileNotWellFormed 2:11 Error reading Element value."},
        {"<K62_CONFIG><X><![CDATA[1]]</X></K62_CONFIG>", 2, "fileNotWellFormed 1:45 Error reading Element value."},
        {"<K62_CONFIG>\r\n\t<PROGRAM_NUMBER>\t&#49</PROGRAM_NUMBER></K62_CONFIG>", 2,
         "fileNotWellFormed 2:25 Error reading Element value."},
        {"<K62_CONFIG><X>&#49</X>;</K62_CONFIG>", 2, "fileNotWellFormed 1:16 Error reading Element value."},
        {"<K62_CONFIG><X>1<!--a--> <!--b-->&#x4g;</X></K62_CONFIG>", 2,
         "fileNotWellFormed 1:34 Error reading Element value."},
        {"<K62_CONFIG>\n<?xml encoding='1' version?></K62_CONFIG>", 2,
         "fileNotWellFormed 2:27 Error reading Element value."},
        {"", 2, "fileNotWellFormed 0:0 Error document empty."},
        {"<K62_CONFIG>\n  <CONTENT a=\"1\" a=\"2\"/></K62_CONFIG>", 2, "fileNotWellFormed 2:18 Error parsing Element."},
        {"<K62_CONFIG>" + repeated("<a>", 100000) + repeated("</a>", 100000) + "</K62_CONFIG>", 2,
         "fileRefused TOO_LARGE 0"},
        {"<K62_CONFIG>" + repeated("<a>", 300) + repeated("</a>", 300) + "</K62_CONFIG>", 2,
         "fileRefused TOO_INTRICATE 0"},
        {"<K62_CONFIG>" + repeated("<a x='/>'>", 300) + "</K62_CONFIG>", 2, "fileRefused TOO_INTRICATE 0"},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + FileParts().text(), 3,
         "fileRootMissing DECLARATION K62M20_CONFIG"},
        {"<!-- K62_CONFIG -->" + FileParts().text(), 3, "fileRootMissing COMMENT K62M20_CONFIG"},
        {"<?editor x?>" + FileParts().text(), 3, "fileRootMissing PROCESSING_INSTRUCTION K62M20_CONFIG"},
        {"<!DOCTYPE K62_CONFIG [<!ENTITY rf \"1200\">]>" + FileParts().text(), 3,
         "fileRootMissing DOCTYPE K62M20_CONFIG"},
        {"</>" + FileParts().text(), 3, "fileRootMissing OTHER_MARKUP K62M20_CONFIG"},
        {with([](FileParts& f) { f.root = "RECEIVER"; }), 3, "fileRootMissing OTHER_ELEMENT K62M20_CONFIG"},
        // A byte order mark is no node.
        {"\xef\xbb\xbf" + FileParts().text(), 0, ""},
        {with([](FileParts& f) { f.root = "K83M39_CONFIG"; }), 14, "fileRefused OTHER_MODEL_GROUP 0"},
        {"<K62_CONFIG><SATELLITE/></K62_CONFIG>", 4, "fileElementMissing K62_CONFIG CONTENT"},
        {"<K62_CONFIG><CONTENT/></K62_CONFIG>", 5, "fileElementMissing K62_CONFIG SATELLITE"},
        {"<K62_CONFIG><CONTENT/><SATELLITE/></K62_CONFIG>", 6, "fileElementMissing SATELLITE LNB"},
        {"<K62_CONFIG><CONTENT/><SATELLITE><LNB><LNBControl/></LNB></SATELLITE></K62_CONFIG>", 7,
         "fileElementMissing LNB LNBSpec"},
        {"<K62_CONFIG><CONTENT/><SATELLITE><LNB><LNBSpec/></LNB></SATELLITE></K62_CONFIG>", 8,
         "fileElementMissing LNB LNBControl"},
        {"<K62_CONFIG><CONTENT/><SATELLITE><LNB><LNBSpec/><LNBControl/></LNB></SATELLITE></K62_CONFIG>", 9,
         "fileElementMissing SATELLITE SIGNAL"},
        {with([](FileParts& f) { f.network = ""; }), 13, "fileElementMissing K62_CONFIG NETWORK"},
        {with([](FileParts& f) { f.stream = ""; }), 12, "fileElementMissing CONTENT TRANSPORT_STREAM"},
        {with([](FileParts& f) {
             // The accented letter is two bytes in UTF-8, and the event shows one '?' for each.
             // The name belongs to no known model but ends in _CONFIG, so it passes as a root of
             // the first group and the load goes on to the NETWORK check.
             f.root = "K62\xc3\xa9_CONFIG";
             f.network = "";
         }),
         13, "fileElementMissing K62??_CONFIG NETWORK"},
        // The cleared stream destination would go out as 0.0.0.0:0.
        {with([](FileParts& f) { f.stream = "<TRANSPORT_STREAM PIDS=\"ALL\" />"; }), 16,
         "fileElementMissing TRANSPORT_STREAM DESTINATION PIDS=\"ALL\""},
        {with([](FileParts& f) { f.stream = "<TRANSPORT_STREAM PIDS=\"ALL Minus NULL\"><PID/></TRANSPORT_STREAM>"; }),
         16, "fileElementMissing TRANSPORT_STREAM DESTINATION PIDS=\"ALL Minus NULL\""},
        {with([](FileParts& f) { f.root = "K41M12_CONFIG"; }), 0, ""},
        {with([](FileParts& f) { f.root = "NOSUCH_CONFIG"; }), 0, ""},
        {with([](FileParts& f) { f.content = "<!--" + repeated("<a>", 1000) + "-->"; }), 0, ""},
        {with([](FileParts& f) {
             f.stream = "<TRANSPORT_STREAM PIDS=\"ALL\"><DESTINATION IPAddress=\"239.1.1.1\" Port=\"5000\"/>"
                        "</TRANSPORT_STREAM>";
         }),
         0, ""},
    };
    for (const auto& c : cases) {
        RecordingReport report;
        EXPECT_EQ(r.loadConfigFromXML(file(c.text), true), c.code) << c.text;
        // The whole list is compared, so a second event after the expected one fails too, as does
        // any event for a file that loads.
        EXPECT_EQ(report.events, c.event.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.event})
            << c.text;
    }
    // A file that does not exist gives the same code as one that cannot be parsed; the event tells
    // them apart and carries the errno value.
    RecordingReport report;
    EXPECT_EQ(r.loadConfigFromXML(path("missing.xml"), true), 2);
    EXPECT_EQ(report.events, std::vector<std::string>{"fileRefused NOT_OPENED " + std::to_string(ENOENT)});
    // The same file gave 13 in the table above. The second argument asks for the network settings,
    // and without it the absence of NETWORK is no error.
    EXPECT_EQ(r.loadConfigFromXML(file(with([](FileParts& f) { f.network = ""; })), false), 0);
}

TEST_F(ConfigFile, AnUnknownModelNameIsOfTheFirstGroup) {
    // Each row loads a root into a receiver of type ownModel. 39, 30 and 42 are of the K83Base
    // group, 26 and 29 of the first. Another model's file loads if the groups agree, as K41M12
    // into 26, and is refused with 14 if they differ, in either direction.
    const struct {
        const char* root;
        const char* ownModel;
        int code;
    } cases[] = {
        {"NOSUCH_CONFIG", "39", 14}, {"K83M39_CONFIG", "26", 14}, {"K83M39_CONFIG", "29", 14},
        {"K41M12_CONFIG", "26", 0},  {"K62_CONFIG", "30", 14},    {"K83_CONFIG", "42", 0},
    };
    for (const auto& c : cases) {
        // No feature groups: the parameters common to the family are enough to see whether the
        // file is accepted.
        TestReceiver r(wordsOf(writeK83Attributes, 0), LIST_SIZE);
        r.setCurrentParameter(DEVICE_TYPE, c.ownModel, 0);
        FileParts parts;
        parts.root = c.root;
        // The stream is a temporary, so it is closed and its text written out at the end of this
        // statement, before the load opens the file.
        std::ofstream(path("group.xml")) << parts.text();
        EXPECT_EQ(r.loadConfigFromXML(path("group.xml"), true), c.code) << c.root << " into " << c.ownModel;
    }
}

// The group is the model's, not a range of codes: a code past the K83Base models, as a new
// model of another family would have, is of the first group.
TEST(ConfigFileGroup, EachModelIsOfItsFamilysGroup) {
    EXPECT_EQ(configFileGroup(R_K83), ConfigFileGroup::K83_BASE);
    EXPECT_EQ(configFileGroup(R_K83M42), ConfigFileGroup::K83_BASE);
    // The name says K83, yet the model belongs to the first group: neither the name nor the order
    // of codes decides.
    EXPECT_EQ(configFileGroup(R_K83M29), ConfigFileGroup::FIRST);
    EXPECT_EQ(configFileGroup(R_K41M02), ConfigFileGroup::FIRST);
    // Codes below and past the models get an answer too, the first group, as an unknown name in a
    // file does.
    EXPECT_EQ(configFileGroup(-1), ConfigFileGroup::FIRST);
    EXPECT_EQ(configFileGroup(MAX_DEVICE), ConfigFileGroup::FIRST);
}

// Every model's root names the model and reads back as it, and no other code has one: a code
// past the last model would name the unknown model's text.
TEST(ConfigRootName, EachModelHasARootThatNamesItAndNoOtherCodeHasOne) {
    // These two spell the root out. The loop below alone would also accept two functions that
    // merely undo each other.
    EXPECT_EQ(configRootName(R_K41M02), "K41M02_CONFIG");
    EXPECT_EQ(configRootName(R_K83M42), "K83M42_CONFIG");
    for (int code = R_K41M02; code < MAX_DEVICE; ++code) {
        EXPECT_EQ(configRootModel(configRootName(code)), code);
    }
    // The casts give the list a single type; enumerators and -1 could not share one otherwise.
    for (const int code : {static_cast<int>(R_ANY), static_cast<int>(R_UNKNOWN), static_cast<int>(MAX_DEVICE), -1}) {
        EXPECT_EQ(configRootName(code), "") << code;
    }
    // Three answers besides a model: R_UNKNOWN for a name that is no model's, -1 for the unknown
    // model's own text, and no value at all when the _CONFIG ending is absent. The last line shows
    // that its case counts; the line before it shows that a doubled ending still names the model.
    EXPECT_EQ(configRootModel("K41_CONFIG"), static_cast<int>(R_UNKNOWN));
    EXPECT_EQ(configRootModel("Unknown_CONFIG"), -1);
    EXPECT_EQ(configRootModel("K62M20_CONFIG_CONFIG"), static_cast<int>(R_K62M20));
    EXPECT_EQ(configRootModel("K62M20_Config"), std::nullopt);
}

TEST_F(K62M20ConfigFile, SymbolRatesBelow128AreMillionsOfSymbols) {
    // The receiver counts in thousands of symbols. 27.5 is below 128 and becomes 27.5 * 1000 =
    // 27500, and 0.128 becomes 128. 150 is not below 128 and stays as it is. 127.9 becomes 127900,
    // which is out of range, and a text that is no number is refused with the same code.
    const struct {
        const char* text;
        const char* rate;  // none: the file is refused
    } cases[] = {
        {"27.5", "27500.000000"}, {"27500", "27500.000000"}, {"150", "150.000000"},
        {"250", "250.000000"},    {"0.128", "128.000000"},
        {"127.9", nullptr},  // 127.9 MSPS, beyond every receiver
        {"fast", nullptr},
    };
    for (const auto& c : cases) {
        FileParts parts;
        parts.signal = std::string("<SIGNAL RF=\"1200\" SymbolRate=\"") + c.text + "\" />";
        const int code = load(parts);
        if (c.rate == nullptr) {
            EXPECT_EQ(code, 15) << c.text;
            // A refused file has no rate to compare.
            continue;
        }
        ASSERT_EQ(code, 0) << c.text;
        EXPECT_EQ(pending(SYMBOL_RATE), c.rate) << c.text;
    }
}

TEST_F(K62M20ConfigFile, TheForwardingModeIsOneOfTheWritersTexts) {
    // The match is exact: "all" differs in case, "ALLOW" only begins like a valid text, and an
    // empty mode is no mode. The three modes that select by PID or program read alike here, with
    // both flags at 0.
    const struct {
        const char* mode;
        const char* all;  // nullptr: the file is refused
        const char* nulls;
    } cases[] = {
        {"ALL", "1", "1"},         {"ALL Minus NULL", "1", "0"}, {"Selected", "0", "0"},
        {"By Program", "0", "0"},  {"By VProgram", "0", "0"},    {"ALLOW", nullptr, nullptr},
        {"all", nullptr, nullptr}, {"", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        FileParts parts;
        // The destination is there in each case because the two ALL modes are refused with 16
        // without one, which would hide what this test is about.
        parts.stream = std::string("<TRANSPORT_STREAM PIDS=\"") + c.mode +
                       "\"><DESTINATION IPAddress=\"239.9.9.9\" Port=\"1234\" /></TRANSPORT_STREAM>";
        const int code = load(parts);
        if (c.all == nullptr) {
            EXPECT_EQ(code, 15) << c.mode;
            continue;
        }
        ASSERT_EQ(code, 0) << c.mode;
        EXPECT_EQ(pending(FORWARD_ALL_FLAG), c.all) << c.mode;
        EXPECT_EQ(pending(FORWARD_NULLS_FLAG), c.nulls) << c.mode;
        // The stream's destination belongs to the ALL modes. In the others the element is present
        // but not taken, and the port stays as cleared.
        EXPECT_EQ(pending(STREAM_DESTINATION_PORT), c.all[0] == '1' ? "1234" : "0") << c.mode;
    }
}

TEST_F(K62M20ConfigFile, RawDestinationsShareSlotsAndTheTableKeepsTheFirstSixteen) {
    // Destinations live in one table of 16 slots that the PIDs share, and each raw PID has a mask
    // of the slots it uses, slot 0 being the highest bit. PID 200 takes slot 0, so its mask is
    // 32768. PID 400 finds that slot again by address and port and adds fifteen new ones, which
    // gives 65535.
    std::string pids =
        "<PID Number=\"100\" Processing=\"MPE\" />"
        "<PID Number=\"200\" Processing=\"RAW\"><DESTINATION IPAddress=\"239.1.1.1\" Port=\"40000\" /></PID>"
        "<PID Number=\"300\" Processing=\"RAW\"><DESTINATION IPAddress=\"0.0.0.0\" Port=\"0\" /></PID>"
        "<PID Number=\"400\" Processing=\"RAW\"><DESTINATION IPAddress=\"239.1.1.1\" Port=\"40000\" />";
    // Sixteen more destinations for PID 400, with the endings 2 to 17. The endings 2 to 16 fill
    // slots 1 to 15, and 17 finds the table full; the load still succeeds.
    for (int d = 2; d <= 17; ++d) {
        pids += "<DESTINATION IPAddress=\"239.1.1." + std::to_string(d) + "\" Port=\"5000\" />";
    }
    // The entry after the full table: its null PID and its destination both leave the receiver as
    // cleared.
    pids += "</PID><PID Number=\"NULL\" Processing=\"RAW\"><DESTINATION IPAddress=\"239.1.1.99\" Port=\"1\" /></PID>";
    FileParts parts;
    parts.stream = "<TRANSPORT_STREAM PIDS=\"Selected\">" + pids + "</TRANSPORT_STREAM>";
    ASSERT_EQ(load(parts), 0);

    // The entries keep the file's order, so PIDs 100, 200, 300, 400 and the null entry are indexes
    // 0 to 4.
    EXPECT_EQ(entry(PID, 0), "100");
    EXPECT_EQ(entry(RAW_FORWARD_FLAG, 0), "0");
    EXPECT_EQ(entry(DESTINATION_MASK, 1), "32768");  // 40000 found its own slot again for PID 400
    EXPECT_EQ(entry(DESTINATION_MASK, 2), "0");      // 0.0.0.0:0 is no destination
    EXPECT_EQ(entry(DESTINATION_MASK, 3), "65535");  // its seventeenth destination found no slot
    EXPECT_EQ(entry(PID, 4), "8191");                // the null entry sets no PID
    EXPECT_EQ(entry(PID_DESTINATION_IP, 0), "239.1.1.1");
    EXPECT_EQ(entry(PID_DESTINATION_PORT, 0), "40000");
    // The last slot holds the sixteenth different destination, which shows that nothing later
    // replaced it.
    EXPECT_EQ(entry(PID_DESTINATION_IP, 15), "239.1.1.16");
}

TEST_F(ConfigFile, ARawEntryOnAModelWithoutRawForwardingStillTakesItsIndex) {
    // No feature blocks, so the model has no raw forwarding and cannot take the first PID of the
    // file.
    TestReceiver r(wordsOf(writeKTabAttributes, 0), LIST_SIZE);
    r.setCurrentParameter(DEVICE_TYPE, "17", 0);
    r.setCurrentParameter(SIZE_PID_LIST, "32", 0);
    FileParts parts;
    parts.stream = "<TRANSPORT_STREAM PIDS=\"Selected\"><PID Number=\"100\" Processing=\"RAW\" />"
                   "<PID Number=\"200\" Processing=\"MPE\" /></TRANSPORT_STREAM>";
    ASSERT_EQ(r.loadConfigFromXML(file(parts.text()), true), 0);
    // PID 100 is dropped, but its place is not given to the next one. The text is "0" and not
    // "8191" because this receiver was given no cleared texts of its own.
    EXPECT_EQ(r.getIndexedParameter(PID, 0, PENDING).getM_value(), "0");
    EXPECT_EQ(r.getIndexedParameter(PID, 1, PENDING).getM_value(), "200");
}

TEST_F(K62M20ConfigFile, AnEmptyActionAndASettingTheModelLacksKeepTheClearedValue) {
    FileParts parts;
    // An empty action is what the writer writes for a rule number without a name.
    parts.content =
        "<IP_REMAP_TABLE Enabled=\"false\"><IP_Remap_Rule Original_IP=\"239.1.1.1\" Action=\"\" />"
        "<IP_Remap_Rule Original_IP=\"239.1.1.2\" Action=\"Normal\" /></IP_REMAP_TABLE>";
    // The search type names a setting this model lacks. It is passed over, and the load still
    // returns 0.
    parts.signal = "<SIGNAL RF=\"1200\" SymbolRate=\"27500\" SearchType=\"DVB-S\" />";
    ASSERT_EQ(load(parts), 0);
    // The empty action leaves the cleared 0, while "Normal" in the next rule sets 1. The empty
    // text does not refuse the file as an unknown mode would.
    EXPECT_EQ(entry(IP_REMAP_ACTION, 0), "0");
    EXPECT_EQ(entry(IP_REMAP_ACTION, 1), "1");
    EXPECT_EQ(pending(IP_REMAP_ENABLE), "0");
}

TEST_F(K62M20ConfigFile, VoltagesToneAndCarrierFollowTheirTexts) {
    // High voltage can come from the pair "12 & 20" or from HiVoltageMode="ON", and both give 1
    // and 0 for the two switches, while "11 & 15" gives 0 and 1. The carrier side is 0 only for
    // the text with '<', whether written &lt; or &#60;; an absent element, an empty one or ">="
    // gives 1.
    const struct {
        const char* spec;
        const char* control;
        const char* carrier;
        const char* hiVoltage;
        const char* polarity;
        const char* tone;
        const char* carrierOverLO;
    } cases[] = {
        {"PolaritySwitchingVoltages=\"11 &amp; 15\" HiLowBandTone=\"22\"", "", "", "0", "1", "0", "1"},
        {"PolaritySwitchingVoltages=\"12 &amp; 20\" HiLowBandTone=\"44\"", "", "<CARRIER_TO_LO/>", "1", "0", "1",
         "1"},
        {"HiLowBandTone=\"44\"", "HiVoltageMode=\"ON\"",
         "<CARRIER_TO_LO>Carrier Freq. &lt; L.O. Freq.</CARRIER_TO_LO>", "1", "0", "1", "0"},
        {"HiLowBandTone=\"44\"", "HiVoltageMode=\"ON\"",
         "<CARRIER_TO_LO>Carrier Freq. &#60; L.O. Freq.</CARRIER_TO_LO>", "1", "0", "1", "0"},
        // Both switches set write no pair: both stay as cleared.
        {"", "", "<CARRIER_TO_LO>Carrier Freq. >= L.O. Freq.</CARRIER_TO_LO>", "0", "0", "0", "1"},
    };
    for (const auto& c : cases) {
        FileParts parts;
        parts.spec = std::string("<LNBSpec ") + c.spec + " />";
        parts.control = std::string("<LNBControl ") + c.control + " />";
        parts.carrier = c.carrier;
        // Stops at the first refused file, since the values compared below would be those of
        // another case.
        ASSERT_EQ(load(parts), 0) << c.spec;
        EXPECT_EQ(pending(HI_VOLTAGE_SWITCH), c.hiVoltage) << c.spec;
        EXPECT_EQ(pending(POLARITY_SWITCHING_VOLTAGE), c.polarity) << c.spec;
        EXPECT_EQ(pending(BAND_SWITCHING_TONE_FREQUENCY), c.tone) << c.spec;
        EXPECT_EQ(pending(CARRIER_OVER_LO), c.carrierOverLO) << c.carrier;
    }
}

// TinyXML keeps a reference's lowest byte alone, and cuts a text at a reference to 0: each of
// these loaded as another value (&#305;23 as 123, Power="&#335;N" as ON), so the file is refused
// and the reference named. A reference to a character from 1 to 127 reads as that character.
TEST_F(K62M20ConfigFile, AReferenceBeyondAsciiOrToZeroRefusesTheFile) {
    // Puts the text under test into a program number, where a digit changed by the parser would
    // still look like a valid number.
    auto pat = [](const std::string& number) {
        return "<PATS><PAT ProgramNumber=\"" + number + "\" PMTPID=\"100\" /></PATS>";
    };
    auto carrier = [](const std::string& side) {
        return "<CARRIER_TO_LO>Carrier Freq. " + side + " L.O. Freq.</CARRIER_TO_LO>";
    };
    const struct {
        // Points at the member of FileParts that the case replaces, so one table can test
        // references in attributes and in element text alike.
        std::string FileParts::*part;
        std::string text;
        // Each number is chosen so that its lowest byte is a plausible character. 305 is 256 + 49,
        // which would read as '1'; 316 is 256 + 60, '<'; 318 is 256 + 62, '>'; 65329 is 65280 +
        // 49, '1' again. 256 leaves 0 and would cut the text. 128 is the first number past the
        // accepted range.
        const char* reference;  // the one refused; nullptr for a file that loads
    } cases[] = {
        {&FileParts::signal, "<SIGNAL RF=\"&#305;231.5\" SymbolRate=\"27.5\" />", "&#305;"},
        {&FileParts::control, "<LNBControl Power=\"&#335;N\" />", "&#335;"},
        {&FileParts::carrier, carrier("&#316;"), "&#316;"},
        {&FileParts::carrier, carrier("&#318;="), "&#318;"},
        {&FileParts::content, pat("&#x131;23"), "&#x131;"},
        {&FileParts::content, pat("&#65329;23"), "&#65329;"},
        {&FileParts::content, pat("1&#x10032;3"), "&#x10032;"},
        {&FileParts::content, pat("12&#128;3"), "&#128;"},
        {&FileParts::content, pat("123&#256;"), "&#256;"},
        {&FileParts::content, pat("123&#0;"), "&#0;"},
        {&FileParts::content, pat("123&#x;"), "&#x;"},
        // 2 to the 32nd plus 49: TinyXML's count keeps '1'.
        {&FileParts::content, pat("&#4294967345;23"), "&#4294967345;"},
        {&FileParts::content, pat("&#49;23&#49;&#305;"), "&#305;"},
        {&FileParts::content, pat("&#49;23"), nullptr},
        {&FileParts::content, pat("&#x00000031;2&#51;"), nullptr},
    };
    for (const auto& c : cases) {
        FileParts parts;
        parts.*c.part = c.text;
        const std::string text = parts.text();
        RecordingReport report;
        // Code 2, the same as for a file that is not well formed: the check comes before any
        // setting is taken.
        EXPECT_EQ(r.loadConfigFromXML(file(text), true), c.reference == nullptr ? 0 : 2) << c.text;
        if (c.reference == nullptr) {
            EXPECT_EQ(report.events, std::vector<std::string>{}) << c.text;
            // Both accepted spellings give "123": 49 and hexadecimal 31 are '1', and 51 is '3'.
            // Leading zeros make no difference.
            EXPECT_EQ(entry(PROGRAM_NUMBER, 0), "123") << c.text;
        } else {
            // The file is one line, so the column is the offset plus one. In the case with good
            // references before the bad one, this shows that the bad one is named.
            const std::string column = std::to_string(text.find(c.reference) + 1);
            EXPECT_EQ(report.events, std::vector<std::string>{"fileReferenceRefused 1:" + column + " " + c.reference});
        }
    }
}

// TinyXML drops an '&' that begins no reference of its own: Power="O&N" loaded as ON, 12&3 as
// 123 and &foo;123 as "foo;123". The file is refused and the '&' named, with the entity name and
// ';' it begins; the first refused reference of either kind is the one named.
TEST_F(K62M20ConfigFile, AnAmpersandThatBeginsNoReferenceRefusesTheFile) {
    auto pat = [](const std::string& number) {
        return "<PATS><PAT ProgramNumber=\"" + number + "\" PMTPID=\"100\" /></PATS>";
    };
    const struct {
        std::string FileParts::*part;
        std::string text;
        // Searched for in the whole file, so it has to be long enough for its first occurrence to
        // be the refused one: "&3" is, while a lone '&' could be found in an earlier reference.
        const char* at;     // the file from the refused '&' on; nullptr for a file that loads
        // Written without the place, which the loop puts in after the first word.
        const char* event;  // the refusal's event and what it names
    } cases[] = {
        {&FileParts::control, "<LNBControl Power=\"&ON\" />", "&ON", "fileAmpersandRefused &"},
        {&FileParts::control, "<LNBControl Power=\"O&N\" />", "&N", "fileAmpersandRefused &"},
        {&FileParts::control, "<LNBControl Power='ON&' />", "&'", "fileAmpersandRefused &"},
        {&FileParts::signal, "<SIGNAL RF=\"&1231.5\" SymbolRate=\"27.5\" />", "&1231", "fileAmpersandRefused &"},
        {&FileParts::signal, "<SIGNAL RF=\"1231.5&\" SymbolRate=\"27.5\" />", "&\"", "fileAmpersandRefused &"},
        {&FileParts::content, pat("&123"), "&123", "fileAmpersandRefused &"},
        {&FileParts::content, pat("12&3"), "&3", "fileAmpersandRefused &"},
        {&FileParts::content, pat("&foo;123"), "&foo", "fileAmpersandRefused &foo;"},
        {&FileParts::content, pat("&amp123"), "&amp1", "fileAmpersandRefused &"},
        {&FileParts::content, pat("&AMP;123"), "&AMP", "fileAmpersandRefused &AMP;"},
        {&FileParts::content, pat("1&#305;&3"), "&#305", "fileReferenceRefused &#305;"},
        {&FileParts::content, pat("1&3&#305;"), "&3", "fileAmpersandRefused &"},
        {&FileParts::carrier, "<CARRIER_TO_LO>&Carrier Freq. &lt; L.O. Freq.</CARRIER_TO_LO>", "&Carrier",
         "fileAmpersandRefused &"},
        {&FileParts::carrier, "<CARRIER_TO_LO>\n\tCarrier Freq. &lt; L.O. Freq.&</CARRIER_TO_LO>", "&<",
         "fileAmpersandRefused &"},
        // Inside CDATA, a comment or an unquoted value an '&' is the file's own.
        {&FileParts::carrier, "<CARRIER_TO_LO>Carrier Freq. <![CDATA[<]]> L.O. Freq.<!-- & --></CARRIER_TO_LO>",
         nullptr, nullptr},
        {&FileParts::control, "<LNBControl Power=\"ON\" Note=\"&quot;&apos;&gt;&amp;&lt;\" Other=& />", nullptr,
         nullptr},
    };
    for (const auto& c : cases) {
        FileParts parts;
        parts.*c.part = c.text;
        const std::string text = parts.text();
        RecordingReport report;
        EXPECT_EQ(r.loadConfigFromXML(file(text), true), c.at == nullptr ? 0 : 2) << c.text;
        if (c.at == nullptr) {
            EXPECT_EQ(report.events, std::vector<std::string>{}) << c.text;
            continue;
        }
        const std::string event = c.event;
        // Splits "fileAmpersandRefused &foo;" at the blank, so that the line and column can go
        // between the event and what it names.
        const size_t name = event.find(' ');
        // A second line begins with a tab, four columns wide.
        const size_t at = text.find(c.at);
        const size_t lineEnd = text.rfind('\n', at);
        const std::string line = lineEnd == std::string::npos ? "1" : "2";
        // On the second line lineEnd + 2 is the first character after the tab, which stands in
        // column 5, so the distance from there is added to 5. On the first line the column is the
        // offset plus one.
        const size_t column = lineEnd == std::string::npos ? at + 1 : at - (lineEnd + 2) + 5;
        EXPECT_EQ(report.events, std::vector<std::string>{event.substr(0, name) + " " + line + ":" +
                                                          std::to_string(column) + event.substr(name)})
            << c.text;
    }
}

TEST_F(ConfigFile, TheCipherVersionIsOneOnlyForTextsOtherThanOne) {
    // The stored value is not the version number: it is 0 for Version="1" and for no version at
    // all, and 1 for "2".
    const struct {
        const char* element;
        const char* version;
    } cases[] = {
        {"<CIPHER_SABER Iterations=\"5\" Version=\"2\" />", "1"},
        {"<CIPHER_SABER Iterations=\"5\" Version=\"1\" />", "0"},
        {"<CIPHER_SABER Iterations=\"5\" />", "0"},
    };
    for (const auto& c : cases) {
        // A new receiver for each case, so a version left by the case before cannot pass for one
        // that was read.
        TestReceiver r(wordsOf(writeKTabAttributes, CIPHER_KEY_BLOCK | CIPHER_VERSION_BLOCK), LIST_SIZE);
        r.setCurrentParameter(DEVICE_TYPE, "22", 0);
        FileParts parts;
        parts.content = c.element;
        ASSERT_EQ(r.loadConfigFromXML(file(parts.text()), true), 0);
        EXPECT_EQ(r.getParameter(CIPHER_SABER_VERSION, PENDING).getM_value(), c.version) << c.element;
        EXPECT_EQ(r.getParameter(CIPHER_SABER_ITERATIONS, PENDING).getM_value(), "5");
        // No file names a key file.
        EXPECT_EQ(r.getParameter(CIPHER_SABER_KEY_FILE, PENDING).getM_value(), "");
        // The empty name is not marked as a change, so loading a file does not count as setting
        // the key file.
        EXPECT_FALSE(r.isDirty(CIPHER_SABER_KEY_FILE));
    }
}

TEST_F(ConfigFile, ThePlainProgramFormTakesNumbersAndDestinations) {
    // Taking VPROGRAM_TYPE away is what selects the plain form. Writer and reader then use PROGRAM
    // elements with a number and an address in place of typed ones, under the mode "By Program".
    TestReceiver r(wordsOf(writeK83Attributes, K83_PROGRAM_LIST | K83_VIDEO_PROGRAMS, {VPROGRAM_TYPE}), LIST_SIZE);
    fillLaterModel(r);
    // Ports of 0 make these two programs ones without a destination, so each is written with its
    // number alone.
    r.setCurrentEntry(VPROGRAM_DESTINATION_PORT, 2, "0");
    r.setCurrentEntry(VPROGRAM_DESTINATION_PORT, 4, "0");
    const std::string saved = path("plain.xml");
    ASSERT_EQ(r.saveConfigToXML(saved), 0);
    const std::string text = readFile(saved);
    // Only the stream part is compared, since the rest is covered elsewhere. Program numbers of 0
    // are left out: index 3 has a destination from fillLaterModel and still is not written,
    // because its number is 0.
    EXPECT_NE(text.find("<TRANSPORT_STREAM PIDS=\"By Program\">\n"
                        "            <PID Number=\"NULL\" Processing=\"RAW\" />\n"
                        "            <PROGRAM Number=\"101\" IPAddress=\"239.5.5.5\" Port=\"5500\" />\n"
                        "            <PROGRAM Number=\"102\" />\n"
                        "            <PROGRAM Number=\"104\" />\n"
                        "        </TRANSPORT_STREAM>"),
              std::string::npos)
        << text;

    FileParts parts;
    parts.stream = "<TRANSPORT_STREAM PIDS=\"By Program\"><PROGRAM Number=\"7\" />"
                   "<PROGRAM Number=\"8\" IPAddress=\"239.1.1.1\" Port=\"99\" /></TRANSPORT_STREAM>";
    // The receiver is still of type 39 from fillLaterModel, so the default K62_CONFIG would be
    // refused as the other group.
    parts.root = "K83_CONFIG";
    ASSERT_EQ(r.loadConfigFromXML(file(parts.text()), true), 0);
    EXPECT_EQ(r.getIndexedParameter(VPROGRAM_DESTINATION_IP, 0, PENDING).getM_value(), "0.0.0.0");
    EXPECT_EQ(r.getIndexedParameter(VPROGRAM_DESTINATION_PORT, 0, PENDING).getM_value(), "0");
    EXPECT_EQ(r.getIndexedParameter(VPROGRAM_NUMBER, 1, PENDING).getM_value(), "8");
    EXPECT_EQ(r.getIndexedParameter(VPROGRAM_DESTINATION_PORT, 1, PENDING).getM_value(), "99");
}

TEST_F(ConfigFile, TypedProgramsWithoutDestinationsKeepTheirIndexes) {
    // The program list without the video groups: the model has program types but no destinations.
    TestReceiver r(wordsOf(writeK83Attributes, K83_PROGRAM_LIST), LIST_SIZE);
    r.setCurrentParameter(DEVICE_TYPE, "30", 0);
    r.setCurrentParameter(SIZE_VPROGRAM_LIST, "4", 0);
    FileParts parts;
    parts.root = "K83_CONFIG";
    // Five programs for a list of four. The video stream and the generic PID need a destination
    // the model lacks, so they are not taken, but their indexes 0 and 1 stay empty and the data
    // stream lands at 2. The fifth is past the list size and is dropped without an error.
    parts.stream = "<TRANSPORT_STREAM PIDS=\"By VProgram\"><PROGRAM Type=\"Video Stream\" />"
                   "<PROGRAM Type=\"Generic PID\" /><PROGRAM Type=\"Data Stream\"><PROGRAM_NUMBER>9</PROGRAM_NUMBER>"
                   "</PROGRAM><PROGRAM Type=\"Generic MPE\" /><PROGRAM Type=\"Data Stream\" /></TRANSPORT_STREAM>";
    ASSERT_EQ(r.loadConfigFromXML(file(parts.text()), true), 0);
    const char* types[] = {"0", "0", "131", "128"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(r.getIndexedParameter(VPROGRAM_TYPE, i, PENDING).getM_value(), types[i]) << i;
    }
    EXPECT_EQ(r.getIndexedParameter(VPROGRAM_NUMBER, 2, PENDING).getM_value(), "9");
    // A missing PID element reads as one without text.
    EXPECT_EQ(r.getIndexedParameter(VPROGRAM_NUMBER, 3, PENDING).getM_value(), "");
    // Shows that the fifth program was not written past the end of the list.
    EXPECT_EQ(r.getIndexedParameter(VPROGRAM_TYPE, 4, PENDING).getM_value(), "0");
}

TEST_F(ConfigFile, ASaveThatCannotBeWholeWritesNothing) {
    TestReceiver r(wordsOf(writeK83Attributes, EVERY_K83_GROUP), LIST_SIZE);
    fillLaterModel(r);
    const std::string existing = path("existing.xml");
    // The temporary stream is closed at the end of the statement, so the text is in the file
    // before the saves that follow.
    std::ofstream(existing) << "kept";

    EXPECT_EQ(r.saveConfigToXML(path("no/such/folder.xml")), -1);
    TestReceiver unread(wordsOf(writeK83Attributes, EVERY_K83_GROUP), LIST_SIZE);
    fillLaterModel(unread);
    // One value the file needs is unknown, so the save has to fail and not write the file without
    // it.
    unread.forgetCurrent(LO_FREQUENCY);  // as when its read-back failed
    EXPECT_EQ(unread.saveConfigToXML(existing), -1);
    TestReceiver unknownModel(wordsOf(writeK83Attributes, EVERY_K83_GROUP), LIST_SIZE);
    fillLaterModel(unknownModel);
    // Type 1 has no root name, so there is nothing to call the file's root element.
    unknownModel.setCurrentParameter(DEVICE_TYPE, "1", 0);
    EXPECT_EQ(unknownModel.saveConfigToXML(existing), -1);
    // Two failed saves were aimed at this file. Its text is still there, so the values and the
    // root have to be settled before the target is emptied.
    EXPECT_EQ(readFile(existing), "kept");
    // On Linux each write to this device fails for lack of space, though opening it works. Output
    // is usually buffered, so such an error may show only when it is flushed or closed, and the
    // save has to notice it there too.
    EXPECT_EQ(r.saveConfigToXML("/dev/full"), -1);
}

// The names a0, a1 and so on all differ, so a refusal comes from the number of attributes and not
// from a repeated one.
std::string attributes(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += " a" + std::to_string(i) + "=\"\"";
    }
    return text;
}

std::string withContent(const std::string& content) {
    FileParts parts;
    parts.content = content;
    return parts.text();
}

// A receiver's file with as many closing tags before its root as elements opened, and never
// closed, in its content, filling `size` bytes or all but a few.
std::string strayClosingTagsAndOpenedElements(size_t size) {
    // Each pair takes 6 bytes. The division rounds down, so the text never exceeds `size`, and at
    // the bound it is the nesting that is refused, not the length.
    const int pairs = static_cast<int>((size - FileParts().text().size()) / strlen("</><a>"));
    return repeated("</>", pairs) + withContent(repeated("<a>", pairs));
}

// Only a regular file within the bounds is parsed: TinyXML would take a directory's size as a
// length to allocate, read /dev/zero without end, wait on a FIFO for a writer, and spend
// minutes on an element of a hundred thousand attributes.
TEST_F(K62M20ConfigFile, OnlyARegularFileWithinTheBoundsIsParsed) {
    // The largest size that is accepted. The cases try a file of exactly 262144 bytes, which
    // loads, and one byte more, which does not.
    const size_t MAX_FILE_BYTES = 256 * 1024;
    const std::string whole = FileParts().text();
    // Fills up with a comment of blanks, which changes no setting. The 7 are the characters of
    // "<!--" and "-->", so `size` has to be at least the whole file's length plus 7; a smaller one
    // would wrap around, as the type is unsigned.
    auto paddedTo = [&whole](size_t size) { return whole + "<!--" + std::string(size - whole.size() - 7, ' ') + "-->"; };
    const std::string fifo = path("fifo");
    // Nobody opens it for writing, so a loader that opened it in the ordinary way for reading
    // would hang here and not return a code.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The signal has two attributes of its own, RF and SymbolRate. With 62 more there are 64,
    // which loads; with 63 more there are 65, which is refused.
    auto withSignalAttributes = [](int extra) {
        FileParts parts;
        parts.signal = "<SIGNAL RF=\"1200\" SymbolRate=\"27.5\"" + attributes(extra) + " />";
        return parts.text();
    };
    // Each kept blank went to TinyXML as CDATA, twelve bytes more, and the column with it.
    const std::string keptBlanks = withContent("<X><!--a--> <!--b--><Y a=\"1\" a=\"2\"/></X>");
    // The column of the second `a` in the file as it is on disk, not in the text handed to the
    // parser.
    const std::string twiceAt = std::to_string(keptBlanks.find("a=\"2\"") + 1);
    const std::string MISPLACED_MARK = "A byte order mark that does not begin the file";
    // The size is checked before the structure: 30000 attributes alone pass 256 KB, so that file
    // is too large and not too intricate. Nesting of 250 elements inside the root and CONTENT
    // loads, while 300 is refused. The cases with tags hidden in references or declarations have
    // 300 elements that look closed to a simple count but are not.
    const struct {
        std::string path;
        int code;
        std::string event;  // what the report is told; none for a file that loads
    } cases[] = {
        {path(), 2, "fileRefused NOT_REGULAR 0"},
        {"/dev/zero", 2, "fileRefused NOT_REGULAR 0"},
        {fifo, 2, "fileRefused NOT_REGULAR 0"},
        {file(paddedTo(MAX_FILE_BYTES)), 0, ""},
        {file(paddedTo(MAX_FILE_BYTES + 1)), 2, "fileRefused TOO_LARGE 0"},
        {file(withSignalAttributes(62)), 0, ""},
        {file(withSignalAttributes(63)), 2, "fileRefused TOO_INTRICATE 0"},
        {file(withSignalAttributes(100000)), 2, "fileRefused TOO_LARGE 0"},
        {file("<K62_CONFIG" + attributes(30000) + "/>"), 2, "fileRefused TOO_LARGE 0"},
        // Nesting is counted as TinyXML reads it: a closing tag outside any element closes
        // nothing, and a character reference runs to its ';' over the tags between.
        {file(strayClosingTagsAndOpenedElements(MAX_FILE_BYTES)), 2, "fileRefused TOO_INTRICATE 0"},
        {file(repeated("</>", 10000) + withContent(repeated("<a>", 10000) + repeated("</a>", 10000))), 2,
         "fileRefused TOO_INTRICATE 0"},
        {file(withContent(repeated("<a>&#x</a>x;", 300))), 2, "fileRefused TOO_INTRICATE 0"},
        {file(withContent(repeated("<a>&#</a>#1;", 300))), 2, "fileRefused TOO_INTRICATE 0"},
        {file(withContent(repeated("<a><?xml version='</a>'?>", 300))), 2, "fileRefused TOO_INTRICATE 0"},
        // TinyXML knows a declaration in any case, and reads its quoted values.
        {file(withContent(repeated("<a><?XML version='></a>'?>", 300))), 2, "fileRefused TOO_INTRICATE 0"},
        {file(withContent(repeated("<a>", 250) + repeated("</a>", 250))), 0, ""},
        {file(keptBlanks), 2, "fileNotWellFormed 1:" + twiceAt + " Error parsing Element."},
        // TinyXML says only that it found no document.
        {file("\xef\xbb\xbf\xef\xbb\xbf" + whole), 2, "fileNotWellFormed 1:1 " + MISPLACED_MARK},
        {file("\r\n\t \xef\xbb\xbf" + whole), 2, "fileNotWellFormed 2:6 " + MISPLACED_MARK},
        {file("\xef\xbb\xbf K62" + whole), 2, "fileNotWellFormed 1:2 Text before the root element"},
        {file(""), 2, "fileNotWellFormed 0:0 Error document empty."},
    };
    for (const auto& c : cases) {
        RecordingReport report;
        // A regression here may show as a hang or a crash and not as a wrong code, since several
        // of the inputs have no end or nest very deeply.
        EXPECT_EQ(r.loadConfigFromXML(c.path, true), c.code) << c.path;
        EXPECT_EQ(report.events, c.event.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.event})
            << c.path;
    }
}

// A KTab receiver sending each of its 32 PIDs raw to all sixteen destinations, with every
// other list full of the widest values, writes the largest file of any model; it lies far
// inside the bound and loads back.
TEST_F(ConfigFile, TheLargestFileAModelWritesLiesFarInsideTheBound) {
    // Hides the file's own PIDS of 16: this test fills the whole list of 32.
    const int PIDS = 32;
    const unsigned everyList = K62_FAMILY_BLOCK | CAM_BLOCK | DESTINATIONS_AND_PAT_BLOCK | IP_REMAP_BLOCK |
                               CIPHER_KEY_BLOCK | CIPHER_VERSION_BLOCK | KEY_SERVER_BLOCK;
    const std::vector<TestReceiver::Word> words = wordsOf(writeKTabAttributes, everyList);
    // The receiver gets 32 entries for each list, not LIST_SIZE, because the loop below writes
    // indexes up to 31.
    TestReceiver r(words, PIDS);
    // The mask 65535 has all sixteen bits set, so each of the 32 PIDs writes sixteen destinations,
    // 512 elements that make up the bulk of the file. FORWARD_ALL_FLAG has to be 0, or no PID
    // would be written at all.
    const std::map<ReceiverParameter, std::string> widest = {
        {DEVICE_TYPE, "20"}, {LBAND_FREQUENCY, "1234.5"}, {SYMBOL_RATE, "27500"}, {SIZE_PID_LIST, "32"}, {SIZE_DESTINATION_LIST, "16"}, {SIZE_MINI_PAT_LIST, "16"},
        {SIZE_CA_PROGRAM_LIST, "16"}, {SIZE_IP_REMAP_LIST, "16"}, {PID, "8190"}, {RAW_FORWARD_FLAG, "1"},
        {DESTINATION_MASK, "65535"}, {PROGRAM_NUMBER, "65535"}, {PMT_PID, "8190"}, {CA_PROGRAM_NUMBER, "65535"},
        {IP_REMAP_ACTION, "3"}, {IP_REMAP_TTL, "255"}, {PID_DESTINATION_PORT, "65535"}, {FORWARD_ALL_FLAG, "0"},
    };
    for (const TestReceiver::Word& w : words) {
        const bool address = w.first == PID_DESTINATION_IP || w.first == ORIGINAL_IP || w.first == NEW_IP ||
                             w.first == IP_REMAP_MASK || w.first == RECEIVER_IP || w.first == SUBNET_MASK ||
                             w.first == CS_SERVER_IP || w.first == UNICAST_STATUS_IP;
        const auto found = widest.find(w.first);
        // The listed value wins, then the longest address for an address, then "0" for the rest.
        const std::string text = found != widest.end() ? found->second : address ? "255.255.255.255" : "0";
        // Once for a plain parameter, 32 times for an indexed one.
        for (int i = 0; i < ((w.second & PARAM_INDEXED) != 0 ? PIDS : 1); ++i) {
            if ((w.second & PARAM_INDEXED) != 0) {
                r.setCurrentEntry(w.first, i, text);
            } else {
                r.setCurrentParameter(w.first, text, 0);
            }
        }
    }
    const std::string saved = path("largest.xml");
    ASSERT_EQ(r.saveConfigToXML(saved), 0);
    const size_t size = readFile(saved).size();
    // Guards the test itself: if the lists were no longer filled the file would be small, and the
    // upper limit would prove nothing.
    EXPECT_GT(size, 32u * 1024) << "not the largest file";
    // A quarter of the 256 KB the loader accepts.
    EXPECT_LT(size, 64u * 1024);
    EXPECT_EQ(r.loadConfigFromXML(saved, true), 0);
}

}  // namespace
