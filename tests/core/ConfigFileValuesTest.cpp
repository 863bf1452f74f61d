// The values a configuration file may hold, over the test receiver given the attribute words of
// real models: a number must be the whole text, in the writer's form, within its field and the
// range of the switch that sets the same value; a name must be one the writer writes, exactly;
// an address must be dotted. Anything else fails the load with one report of the value.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConfigFileValues.h"
#include "k83/K83Attributes.h"
#include "ktab/KTabAttributes.h"
#include "support/RecordingReport.h"
#include "support/ScratchFolder.h"
#include "support/TestReceiver.h"

namespace {

// The answer expected from a load that refuses a value, and also from one that finds a required
// tuner value absent. The event line tells the two apart, as fileValueRefused or fileValueMissing.
const int VALUE_REFUSED = 15;
// The list length each test receiver from the fixture is built with. For KTAB the two size
// settings in receiver() repeat it as the text "16", so change them together.
const int LIST_SIZE = 16;
// The optional blocks asked of the KTAB attribute writer. The cases need the settings behind them:
// wordsOf drops a setting whose word is zero, and a value for a setting the model lacks is not
// refused, so a case that expects a refusal would load instead.
const unsigned KTAB_BLOCKS = K62_FAMILY_BLOCK | CAM_BLOCK | DESTINATIONS_AND_PAT_BLOCK | FORWARD_ALL_BLOCK |
                             IP_REMAP_BLOCK | CIPHER_KEY_BLOCK | KEY_SERVER_BLOCK;
const unsigned K83_GROUPS = K83_IP_REMAP | K83_EXTENDED_IP_REMAP | K83_PROGRAM_LIST | K83_VIDEO_PROGRAMS |
                            K83_DVBS2;

// Turns a model's attribute writer into the list TestReceiver takes. The array starts without
// values, so write must set every one of its MAX_RECEIVER_PARAM entries, with zero for a setting
// the model lacks. Zero entries are left out, and the index of an entry is the parameter itself,
// so the list comes out in parameter order.
std::vector<TestReceiver::Word> wordsOf(void (*write)(uint16_t*, unsigned), unsigned groups) {
    uint16_t mask[MAX_RECEIVER_PARAM];
    write(mask, groups);
    std::vector<TestReceiver::Word> words;
    for (int p = 0; p < MAX_RECEIVER_PARAM; ++p) {
        if (mask[p] != 0) {
            // The rule ports are entries of the rules, whatever the table's word says.
            const bool rulePort = p == ORIGINAL_PORT || p == NEW_PORT;
            // Adds the indexed bit and keeps the other bits of the word, so a word that already
            // has it is unchanged. The range test relies on this when it reads NEW_PORT at index
            // 0.
            words.push_back({static_cast<ReceiverParameter>(p), static_cast<uint16_t>(rulePort ? mask[p] | PARAM_INDEXED
                                                                                              : mask[p])});
        }
    }
    return words;
}

// Picks both the root element of the file and the receiver it is loaded into, so one case must use
// the same value for the two.
enum class Model { KTAB, K83 };

// A file of the model's group; each part left empty is the plain one of fileText.
struct Case {
    // The helpers below fill this struct by position, so a member that is moved or added changes
    // what their empty strings stand for. The order here is not the order of the file: control and
    // carrier come last, yet fileText writes them before the stream and the content.
    Model model;
    std::string network;
    std::string signal;
    std::string spec;
    std::string stream;
    // Extra XML put after the transport stream. Unlike the network or the signal it has no plain
    // form: left empty, nothing is written.
    std::string content;
    std::string control;
    // A complete CARRIER_TO_LO element, written after the LNB and inside SATELLITE. Empty leaves
    // the element out, which is a different file from one holding the element without text.
    std::string carrier;
};

const char PLAIN_NETWORK[] = "<NETWORK ReceiverIP=\"10.1.1.1\" SubnetMask=\"255.0.0.0\" DefaultGateway=\"10.0.0.1\" />";

// Joins the parts into one document without escaping them, so a case has to write &lt; or &amp;
// itself where it wants the character and not markup. The plain part replaces an empty string, not
// an empty element: signal(model, "") still gives a SIGNAL element, one without RF or SymbolRate,
// and that is how the tests leave the tuner values out.
std::string fileText(const Case& c) {
    const std::string root = c.model == Model::KTAB ? "K62_CONFIG" : "K83M39_CONFIG";
    // The plain parts must themselves load on both models. In particular the plain SIGNAL carries
    // a frequency and a symbol rate, because without them a KTAB file would be reported for the
    // tuner values and not for the part under test.
    return "<" + root + ">" + (c.network.empty() ? PLAIN_NETWORK : c.network) +
           "<SATELLITE>" + (c.signal.empty() ? "<SIGNAL RF=\"1200\" SymbolRate=\"27.5\" />" : c.signal) + "<LNB>" +
           (c.spec.empty() ? "<LNBSpec LOFrequency=\"9750\" />" : c.spec) +
           (c.control.empty() ? "<LNBControl Power=\"ON\" />" : c.control) + "</LNB>" + c.carrier +
           "</SATELLITE><CONTENT>" + (c.stream.empty() ? "<TRANSPORT_STREAM PIDS=\"Selected\" />" : c.stream) +
           c.content + "</CONTENT></" + root + ">";
}

class FileValues : public ::testing::Test, protected ScratchFolder {
protected:
    // Builds a new receiver on each call, so values left pending by one row of a table cannot make
    // the next row pass or fail.
    std::unique_ptr<TestReceiver> receiver(Model model) {
        if (model == Model::KTAB) {
            // The words come from the real KTAB writer, so which settings exist is decided by the
            // model's attributes and not by a list kept in this test.
            auto r = std::make_unique<TestReceiver>(wordsOf(writeKTabAttributes, KTAB_BLOCKS), LIST_SIZE);
            r->setCurrentParameter(DEVICE_TYPE, "20", 0);
            r->setCurrentParameter(SIZE_PID_LIST, "16", 0);
            r->setCurrentParameter(SIZE_DESTINATION_LIST, "16", 0);
            r->clearedTexts = {{PID, "8191"}, {PID_DESTINATION_IP, "0.0.0.0"}};
            return r;
        }
        auto r = std::make_unique<TestReceiver>(wordsOf(writeK83Attributes, K83_GROUPS), LIST_SIZE);
        r->setCurrentParameter(DEVICE_TYPE, "39", 0);
        // The K83 cases write at most one program with at most one PID and read entry 0, which
        // these sizes leave room for. A case with longer lists would need larger ones.
        r->setCurrentParameter(SIZE_VPROGRAM_LIST, "4", 0);
        r->setCurrentParameter(SIZE_VPROGRAM_PID_LIST, "2", 0);
        return r;
    }

    // The load's answer and what it reported, one line per event.
    int load(TestReceiver& r, const Case& c, std::string& err) {
        // The counter is raised before it is used, so the loads of one test write in1.xml, in2.xml
        // and so on, and no load overwrites the file of an earlier one.
        const std::string name = path("in" + std::to_string(++files) + ".xml");
        writeFile(name, fileText(c));
        // The report is handed to nothing, yet its events are read after the load. It therefore
        // has to exist before loadConfigFromXML is called and stay alive until the loop below has
        // copied the events.
        RecordingReport report;
        const int code = r.loadConfigFromXML(name, true);
        // The caller may pass the same string to several loads, so text of the previous load is
        // dropped first.
        err.clear();
        for (const std::string& event : report.events) {
            // Ending each event with a newline lets one comparison check wording and number
            // together: an empty string means nothing was reported, and a second event would add a
            // second line and fail the match.
            err += event + "\n";
        }
        return code;
    }

    // Google Test makes a new fixture object for each test, so the numbering starts again at
    // in1.xml in each.
    int files = 0;
};

// Keeps the receiver address and puts the given attributes where the plain element has its mask
// and gateway, so those two are absent unless the caller writes them.
Case network(Model model, const std::string& attributes) {
    Case c{model, "<NETWORK ReceiverIP=\"10.1.1.1\" " + attributes + " />", "", "", "", "", "", ""};
    return c;
}

// The attributes replace the plain ones and are not merged with them. A case about another
// attribute, such as ISI, must therefore repeat a good RF and, for KTAB, a good SymbolRate.
Case signal(Model model, const std::string& attributes) {
    return {model, "", "<SIGNAL " + attributes + " />", "", "", "", "", ""};
}

// LOFrequency is in the file only if the attributes name it. It is not required: the row with
// HiLowBandTone="44" alone is expected to load.
Case lnbSpec(Model model, const std::string& attributes) {
    return {model, "", "", "<LNBSpec " + attributes + " />", "", "", "", ""};
}

// Replaces the plain Power="ON", so a case about Band or Polarization has no Power attribute in
// its file.
Case lnbControl(Model model, const std::string& attributes) {
    return {model, "", "", "", "", "", "<LNBControl " + attributes + " />", ""};
}

// The text goes between the tags as it stands. That lets a case place a child element or a comment
// inside it, and an empty text gives an element that is present but holds nothing.
Case carrier(Model model, const std::string& text) {
    return {model, "", "", "", "", "", "", "<CARRIER_TO_LO>" + text + "</CARRIER_TO_LO>"};
}

// The mode is written to PIDS and inside becomes the children of the element. The default suits
// the KTAB cases that list PIDs; the K83 cases that list programs pass "By VProgram".
Case stream(Model model, const std::string& inside, const std::string& mode = "Selected") {
    return {model, "", "", "", "<TRANSPORT_STREAM PIDS=\"" + mode + "\">" + inside + "</TRANSPORT_STREAM>", "", "", ""};
}

// The XML is added beside the plain transport stream and takes the place of no other part, so it
// must be made of complete elements that may stand directly in CONTENT.
Case content(Model model, const std::string& xml) {
    return {model, "", "", "", "", xml, "", ""};
}

// An opening tag alone. Each use has to be closed with VIDEO_END, or the document is not well
// formed and the load is no longer a test of the value.
const std::string VIDEO = "<PROGRAM Type=\"Video Stream\">";
const std::string VIDEO_END = "</PROGRAM>";

// Each row is a file with one bad value among good ones, loaded into its own receiver. The whole
// report is compared, so a row fixes the element, the attribute, the quoted value and the wording
// of the rule. For a StatusDestinationPort of 70000 the text expected is: fileValueRefused NETWORK
// StatusDestinationPort "70000": it must be a whole number from 0 to 65535.
TEST_F(FileValues, AValueThatDoesNotFitRefusesTheFileAndNamesIt) {
    const Model KTAB = Model::KTAB;
    const Model K83 = Model::K83;
    const std::string WHOLE_PORT = "it must be a whole number from 0 to 65535";
    const std::string WHOLE_PID = "it must be a whole number from 0 to 8191";
    // Program numbers have the same range as ports, 0 to 65535, so one sentence serves both.
    const std::string WHOLE_PROGRAM = WHOLE_PORT;
    const std::string ADDRESS = "it must be a dotted IPv4 address";
    const std::string ON_OFF = "it must be ON or OFF";
    const struct {
        Case file;
        // An attribute is quoted after its entities are decoded: 13&amp;18 in the file is shown as
        // 13&18. An element holding a child element is quoted as the file has it, with &lt; left
        // undecoded. In both, each control character becomes one question mark, so a carriage
        // return and newline give two, and a value of 100 nines is cut to 64 followed by three
        // dots.
        std::string named;  // element, attribute and value as the line shows them
        std::string fault;
    } cases[] = {
        {network(KTAB, "StatusDestinationPort=\"70000\""), "NETWORK StatusDestinationPort \"70000\"", WHOLE_PORT},
        {network(KTAB, "StatusDestinationPort=\"-1\""), "NETWORK StatusDestinationPort \"-1\"", WHOLE_PORT},
        {network(KTAB, "StatusDestinationPort=\"abc\""), "NETWORK StatusDestinationPort \"abc\"", WHOLE_PORT},
        {network(KTAB, "CSServerPort=\"65536\""), "NETWORK CSServerPort \"65536\"", WHOLE_PORT},
        {network(KTAB, "CSServerIP=\"10.0.0.256\""), "NETWORK CSServerIP \"10.0.0.256\"", ADDRESS},
        {network(KTAB, "StatusDestinationIP=\"10.0.0\""), "NETWORK StatusDestinationIP \"10.0.0\"", ADDRESS},
        {network(K83, "CommandPort=\"65536\""), "NETWORK CommandPort \"65536\"", WHOLE_PORT},
        {signal(KTAB, "RF=\"1200MHz\" SymbolRate=\"27.5\""), "SIGNAL RF \"1200MHz\"",
         "it must be a number from 950 to 2150"},
        {signal(KTAB, "RF=\"2150.5\" SymbolRate=\"27.5\""), "SIGNAL RF \"2150.5\"",
         "it must be a number from 950 to 2150"},
        {signal(KTAB, "RF=\"1200\" SymbolRate=\"fast\""), "SIGNAL SymbolRate \"fast\"",
         "it must be from 0.128 to 45 MSPS"},
        {signal(KTAB, "RF=\"1200\" SymbolRate=\"127.9\""), "SIGNAL SymbolRate \"127.9\"",
         "it must be from 0.128 to 45 MSPS"},
        {signal(KTAB, "RF=\"1200\" SymbolRate=\"27.5\" SearchType=\"DVB-S\""), "SIGNAL SearchType \"DVB-S\"",
         "it must be DVBS, DVBS2 or AUTO"},
        {signal(K83, "RF=\"1200\" SymbolRate=\"27.5\" GoldCode=\"262142\""), "SIGNAL GoldCode \"262142\"",
         "it must be a whole number from 0 to 262141"},
        {signal(K83, "RF=\"1200\" SymbolRate=\"27.5\" ISI=\"256\""), "SIGNAL ISI \"256\"",
         "it must be a whole number from 0 to 255"},
        {signal(K83, "RF=\"1200\" SymbolRate=\"27.5\" ISI=\"1e3\""), "SIGNAL ISI \"1e3\"",
         "it must be a whole number from 0 to 255"},
        {signal(K83, "RF=\"1200\" SymbolRate=\"27.5\" MODCOD=\"HALF_QPSK\""), "SIGNAL MODCOD \"HALF_QPSK\"",
         "it names no MODCOD"},
        {signal(K83, "RF=\"1200\" SymbolRate=\"27.5\" MODCOD=\"\""), "SIGNAL MODCOD \"\"", "it names no MODCOD"},
        {lnbSpec(KTAB, "LOFrequency=\"70000\""), "LNBSpec LOFrequency \"70000\"",
         "it must be a whole number from 0 to 32767"},
        {lnbSpec(K83, "LOFrequency=\"-1\""), "LNBSpec LOFrequency \"-1\"", "it must be a whole number from 0 to 32767"},
        {content(KTAB, "<CAM WatchdogTimeout=\"255\" />"), "CAM WatchdogTimeout \"255\"",
         "it must be a whole number from 0 to 254"},
        {content(KTAB, "<CAM><Program Number=\"65536\" /></CAM>"), "Program Number \"65536\"", WHOLE_PROGRAM},
        {content(KTAB, "<PATS><PAT ProgramNumber=\"-1\" PMTPID=\"100\" /></PATS>"), "PAT ProgramNumber \"-1\"",
         WHOLE_PROGRAM},
        {content(KTAB, "<PATS><PAT ProgramNumber=\"1\" PMTPID=\"8192\" /></PATS>"), "PAT PMTPID \"8192\"", WHOLE_PID},
        {stream(KTAB, "<PID Number=\"8192\" Processing=\"MPE\" />"), "PID Number \"8192\"", WHOLE_PID},
        {stream(KTAB, "<PID Number=\"NULL\" Processing=\"MPE\" />"), "PID Number \"NULL\"", WHOLE_PID},
        {stream(KTAB, "<PID Number=\"65535\" Processing=\"RAW\" />"), "PID Number \"65535\"", WHOLE_PID},
        {stream(KTAB, "<PID Number=\"NULL\" Processing=\"RAW\"><DESTINATION IPAddress=\"239.1.1.1\" Port=\"70000\" />"
                      "</PID>"),
         "DESTINATION Port \"70000\"", WHOLE_PORT},
        {stream(KTAB, "<PID Number=\"1\" Processing=\"RAW\"><DESTINATION IPAddress=\"239.1.1\" Port=\"7\" /></PID>"),
         "DESTINATION IPAddress \"239.1.1\"", ADDRESS},
        {stream(KTAB, "<DESTINATION IPAddress=\"239.1.1.1\" Port=\"65536\" />", "ALL"), "DESTINATION Port \"65536\"",
         WHOLE_PORT},
        {stream(K83, VIDEO + "<PROGRAM_NUMBER>65536</PROGRAM_NUMBER>" + VIDEO_END, "By VProgram"),
         "PROGRAM_NUMBER \"65536\"", WHOLE_PROGRAM},
        {stream(K83, VIDEO + "<DESTINATION IPAddress=\"239.1.1.1\" Port=\"1\" TTL=\"256\" />" + VIDEO_END,
                "By VProgram"),
         "DESTINATION TTL \"256\"", "it must be a whole number from 0 to 255"},
        {stream(K83, VIDEO + "<DESTINATION IPAddress=\"239.1.1.300\" Port=\"1\" TTL=\"4\" />" + VIDEO_END,
                "By VProgram"),
         "DESTINATION IPAddress \"239.1.1.300\"", ADDRESS},
        {stream(K83, VIDEO + "<AUDIO_PID>8192</AUDIO_PID>" + VIDEO_END, "By VProgram"), "AUDIO_PID \"8192\"",
         WHOLE_PID},
        {stream(K83, "<PROGRAM Type=\"Generic MPE\"><PID>-1</PID></PROGRAM>", "By VProgram"), "PID \"-1\"", WHOLE_PID},
        {content(K83, "<IP_REMAP_TABLE><IP_Remap_Rule Original_IP=\"1.2.3.4\" TTL=\"256\" /></IP_REMAP_TABLE>"),
         "IP_Remap_Rule TTL \"256\"", "it must be a whole number from 0 to 255"},
        {content(K83, "<IP_REMAP_TABLE><IP_Remap_Rule Original_IP=\"1.2.3.4.5\" /></IP_REMAP_TABLE>"),
         "IP_Remap_Rule Original_IP \"1.2.3.4.5\"", ADDRESS},
        {content(K83, "<IP_REMAP_TABLE><IP_Remap_Rule Original_IP=\"1.2.3.4\" Original_Port=\"65536\" />"
                      "</IP_REMAP_TABLE>"),
         "IP_Remap_Rule Original_Port \"65536\"", WHOLE_PORT},
        {content(K83, "<IP_REMAP_TABLE><IP_Remap_Rule Original_IP=\"1.2.3.4\" Gateway=\"\" /></IP_REMAP_TABLE>"),
         "IP_Remap_Rule Gateway \"\"", ADDRESS},
        {content(K83, "<IP_REMAP_TABLE><IP_Remap_Rule Original_IP=\"1.2.3.4\" Action=\"normal\" /></IP_REMAP_TABLE>"),
         "IP_Remap_Rule Action \"normal\"", "it must be No Rule, Normal, Forward or Discard"},
        {content(K83, "<IP_REMAP_TABLE><IP_Remap_Rule Original_IP=\"1.2.3.4\" Source_Remap=\"1\" /></IP_REMAP_TABLE>"),
         "IP_Remap_Rule Source_Remap \"1\"", "it must be Enabled or Disabled"},
        {content(KTAB, "<CIPHER_SABER Iterations=\"300\" />"), "CIPHER_SABER Iterations \"300\"",
         "it must be a whole number from 0 to 255"},
        // A name exactly as the writer writes it, or none.
        {network(KTAB, "IGMPFilter=\"on\""), "NETWORK IGMPFilter \"on\"", ON_OFF},
        {signal(K83, "RF=\"1200\" SymbolRate=\"27.5\" AutoSR=\"Auto\""), "SIGNAL AutoSR \"Auto\"", ON_OFF},
        {lnbSpec(KTAB, "PolaritySwitchingVoltages=\"13&amp;18\""), "LNBSpec PolaritySwitchingVoltages \"13&18\"",
         "it must be 11 & 15, 13 & 18 or 12 & 20"},
        {lnbSpec(KTAB, "HiLowBandTone=\"+22\""), "LNBSpec HiLowBandTone \"+22\"", "it must be 22 or 44"},
        {lnbControl(KTAB, "Power=\"ON \""), "LNBControl Power \"ON \"", ON_OFF},
        {lnbControl(KTAB, "Power=\"\""), "LNBControl Power \"\"", ON_OFF},
        {lnbControl(KTAB, "HiVoltageMode=\"\""), "LNBControl HiVoltageMode \"\"", ON_OFF},
        {lnbControl(KTAB, "Polarization=\"horizontal/left\""), "LNBControl Polarization \"horizontal/left\"",
         "it must be Horizontal/Left or Vertical/Right"},
        {lnbControl(KTAB, "Band=\"Hi\""), "LNBControl Band \"Hi\"", "it must be High or Low"},
        {lnbControl(KTAB, "LongLineCompensation=\"1\""), "LNBControl LongLineCompensation \"1\"", ON_OFF},
        {carrier(KTAB, "Carrier Freq. &gt; L.O. Freq."), "CARRIER_TO_LO \"Carrier Freq. > L.O. Freq.\"",
         "it must be Carrier Freq. >= L.O. Freq. or Carrier Freq. < L.O. Freq."},
        // TinyXML drops the blank beside the element: the line quotes the file.
        {carrier(KTAB, "Carrier<b/> <!--a-->Freq. >= L.O. Freq."),
         "CARRIER_TO_LO \"Carrier<b/> <!--a-->Freq. >= L.O. Freq.\"", "it must be text alone, without the element b"},
        {stream(K83, VIDEO + "<FLAGS><PMT>\tNo<x a='>'>&lt;</x>\r\nPMT</PMT></FLAGS>" + VIDEO_END, "By VProgram"),
         "PMT \"?No<x a='>'>&lt;</x>??PMT\"", "it must be text alone, without the element x"},
        {stream(KTAB, "", "ALLOW"), "TRANSPORT_STREAM PIDS \"ALLOW\"",
         "it must be ALL, ALL Minus NULL, By VProgram, Selected or By Program"},
        {stream(K83, "", "all"), "TRANSPORT_STREAM PIDS \"all\"",
         "it must be ALL, ALL Minus NULL, By VProgram, Selected or By Program"},
        {stream(KTAB, "<PID Number=\"1\" Processing=\"raw\" />"), "PID Processing \"raw\"", "it must be RAW or MPE"},
        {stream(K83, "<PROGRAM Type=\"Video\" />", "By VProgram"), "PROGRAM Type \"Video\"",
         "it must be Video Stream, Data Stream, Generic MPE or Generic PID"},
        {stream(K83, VIDEO + "<FLAGS><PMT>PMT</PMT></FLAGS>" + VIDEO_END, "By VProgram"), "PMT \"PMT\"",
         "it must be Forwarding PMT or No PMT"},
        {content(K83, "<IP_REMAP_TABLE Enabled=\"yes\" />"), "IP_REMAP_TABLE Enabled \"yes\"",
         "it must be true or false"},
        // Control characters never reach the terminal, and a long text is cut.
        {network(KTAB, "StatusDestinationPort=\"1&#27;[2J\""), "NETWORK StatusDestinationPort \"1?[2J\"", WHOLE_PORT},
        {network(KTAB, "StatusDestinationPort=\"" + std::string(100, '9') + "\""),
         "NETWORK StatusDestinationPort \"" + std::string(64, '9') + "...\"", WHOLE_PORT},
    };
    for (const auto& c : cases) {
        // The checks below are the same lines for each row, so the file's text is attached to a
        // failure to show which row it belongs to.
        SCOPED_TRACE(fileText(c.file));
        std::unique_ptr<TestReceiver> r = receiver(c.file.model);
        std::string err;
        // This must stay ahead of the next check, since the load is what fills err.
        EXPECT_EQ(load(*r, c.file, err), VALUE_REFUSED);
        EXPECT_EQ(err, "fileValueRefused " + c.named + ": " + c.fault + "\n");
    }
}

// Both values would be refused alone: 1 is below 950 and ISI 256 is above 255. The exact match
// shows that the load stops at one report, here for RF. It needs K83, because KTAB does not take
// ISI and would leave nothing second to report.
TEST_F(FileValues, OnlyTheFirstRefusedValueIsNamed) {
    std::unique_ptr<TestReceiver> r = receiver(Model::K83);
    std::string err;
    EXPECT_EQ(load(*r, signal(Model::K83, "RF=\"1\" SymbolRate=\"27.5\" ISI=\"256\""), err), VALUE_REFUSED);
    EXPECT_EQ(err, "fileValueRefused SIGNAL RF \"1\": it must be a number from 950 to 2150\n");
}

// The tuner values a file leaves pending are those the switches accept, and the frequency and,
// on a model without an automatic rate, the symbol rate must be there: each that is not is named
// as any refused value is. The load command refused an absent one after the load, without a word.
TEST_F(FileValues, TheTunerValuesAreOnesTheSwitchesAcceptAndTheFrequencyAndRateMustBeThere) {
    const Model KTAB = Model::KTAB;  // no automatic rate
    const Model K83 = Model::K83;
    const std::string FREQUENCY = "it must be a number from 950 to 2150";
    // The sentence speaks of MSPS, but the rows show two scales being accepted: 27.5 and 27500
    // both load, as do the edges 128 and 45000. A value between the scales fits neither, which is
    // why 127.9 is refused in the first test: it is above 45 and below 128.
    const std::string RATE = "it must be from 0.128 to 45 MSPS";
    const std::string GOLD = "it must be a whole number from 0 to 262141";
    // An absent attribute and an empty one differ: without RF the event is fileValueMissing, with
    // RF="" it is fileValueRefused quoting an empty value. On K83 a rate that is absent or 0 means
    // automatic, and its refusal says so at the end. Several rows guard the number reading itself:
    // 1e999 is beyond a double, nan fails ordinary range comparisons in either direction, and
    // 4294967295 would turn into -1 if squeezed into a signed 32-bit integer.
    const struct {
        Model model;
        // An empty string gives a SIGNAL element without attributes. On KTAB both tuner values are
        // then absent, and the row expects the frequency alone to be named.
        std::string attributes;
        std::string event;  // "" where the file loads
    } cases[] = {
        {KTAB, "RF=\"1200\" SymbolRate=\"27500.000000\"", ""},
        {KTAB, "RF=\"950\" SymbolRate=\"128.000000\"", ""},
        {KTAB, "RF=\"2150\" SymbolRate=\"45000.000000\"", ""},
        {K83, "RF=\"1200\"", ""},  // the automatic rate
        {K83, "RF=\"1200\" SymbolRate=\"0\" GoldCode=\"262141\"", ""},
        {K83, "RF=\"1200\" SymbolRate=\"27.5\"", ""},  // a missing gold code reads 0, as it is sent
        {KTAB, "SymbolRate=\"27.5\"", "fileValueMissing SIGNAL RF: " + FREQUENCY},
        {K83, "SymbolRate=\"27.5\"", "fileValueMissing SIGNAL RF: " + FREQUENCY},
        {KTAB, "RF=\"1200\"", "fileValueMissing SIGNAL SymbolRate: " + RATE},
        {KTAB, "", "fileValueMissing SIGNAL RF: " + FREQUENCY},
        {KTAB, "RF=\"949.9\" SymbolRate=\"27.5\"", "fileValueRefused SIGNAL RF \"949.9\": " + FREQUENCY},
        {KTAB, "RF=\"0\" SymbolRate=\"27.5\"", "fileValueRefused SIGNAL RF \"0\": " + FREQUENCY},
        {KTAB, "RF=\"\" SymbolRate=\"27.5\"", "fileValueRefused SIGNAL RF \"\": " + FREQUENCY},
        {KTAB, "RF=\"nan\" SymbolRate=\"27.5\"", "fileValueRefused SIGNAL RF \"nan\": " + FREQUENCY},
        {KTAB, "RF=\"1e999\" SymbolRate=\"27.5\"", "fileValueRefused SIGNAL RF \"1e999\": " + FREQUENCY},
        {KTAB, "RF=\"1200\" SymbolRate=\"45000.1\"", "fileValueRefused SIGNAL SymbolRate \"45000.1\": " + RATE},
        {KTAB, "RF=\"1200\" SymbolRate=\"-27500\"", "fileValueRefused SIGNAL SymbolRate \"-27500\": " + RATE},
        {KTAB, "RF=\"1200\" SymbolRate=\"inf\"", "fileValueRefused SIGNAL SymbolRate \"inf\": " + RATE},
        {KTAB, "RF=\"1200\" SymbolRate=\"0\"", "fileValueRefused SIGNAL SymbolRate \"0\": " + RATE},
        {KTAB, "RF=\"1200\" SymbolRate=\"\"", "fileValueRefused SIGNAL SymbolRate \"\": " + RATE},
        {K83, "RF=\"1200\" SymbolRate=\"-0.1\"",
         "fileValueRefused SIGNAL SymbolRate \"-0.1\": " + RATE + ", or 0 for automatic"},
        {K83, "RF=\"1200\" GoldCode=\"-1\"", "fileValueRefused SIGNAL GoldCode \"-1\": " + GOLD},
        {K83, "RF=\"1200\" GoldCode=\"4294967295\"", "fileValueRefused SIGNAL GoldCode \"4294967295\": " + GOLD},
        {K83, "RF=\"1200\" GoldCode=\"1.5\"", "fileValueRefused SIGNAL GoldCode \"1.5\": " + GOLD},
        {K83, "RF=\"1200\" GoldCode=\"0x10\"", "fileValueRefused SIGNAL GoldCode \"0x10\": " + GOLD},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes);
        std::unique_ptr<TestReceiver> r = receiver(c.model);
        std::string err;
        // An empty event stands for a load that answers 0; with any other event the answer must be
        // VALUE_REFUSED, whether the value was bad or absent.
        EXPECT_EQ(load(*r, signal(c.model, c.attributes), err), c.event.empty() ? 0 : VALUE_REFUSED);
        EXPECT_EQ(err, c.event.empty() ? "" : c.event + "\n");
    }
}

// A model that cannot write its tuner values needs none of them.
TEST_F(FileValues, TunerValuesTheModelCannotWriteNeedNotBeThere) {
    const uint16_t READ_ONLY_REAL = 0x2043;
    // The receiver is given these two settings alone and not a model's full list. The same SIGNAL
    // without attributes is refused for the KTAB receiver in the test above, so the answer 0 here
    // comes from the attribute words and not from the file; Model::KTAB in the load merely picks
    // the root element.
    TestReceiver r({{LBAND_FREQUENCY, READ_ONLY_REAL}, {SYMBOL_RATE, READ_ONLY_REAL}});
    std::string err;
    EXPECT_EQ(load(r, signal(Model::KTAB, ""), err), 0);
    EXPECT_EQ(err, "");
}

// The edges of every range load, each as the setting's text, and so do the texts the writer
// writes that are no numbers.
TEST_F(FileValues, TheEdgesOfEachRangeAndTheWritersOwnTextsLoad) {
    const Model KTAB = Model::KTAB;
    const Model K83 = Model::K83;
    const struct {
        Case file;
        // The setting read back after the load. It must be one the case's model has, and one the
        // file sets or leaves at a known value.
        ReceiverParameter p;
        int index;  // -1 for a single setting
        // Compared as text and not as a number, so 2150 would not match an expected 2150.0.
        const char* text;
    } cases[] = {
        {network(KTAB, "StatusDestinationPort=\"65535\""), UNICAST_STATUS_PORT, -1, "65535"},
        {network(KTAB, "StatusDestinationPort=\"0\""), UNICAST_STATUS_PORT, -1, "0"},
        // A receiver's own file may hold a status port no search listens on.
        {network(KTAB, "StatusDestinationPort=\"5000\""), UNICAST_STATUS_PORT, -1, "5000"},
        {network(KTAB, "CSServerIP=\"010.1.2.3\" CSServerPort=\"65535\""), CS_SERVER_IP, -1, "010.1.2.3"},
        {signal(KTAB, "RF=\"950\" SymbolRate=\"45000.000000\""), SYMBOL_RATE, -1, "45000.000000"},
        {signal(KTAB, "RF=\"2150.0\" SymbolRate=\"0.128\""), LBAND_FREQUENCY, -1, "2150.0"},
        {signal(K83, "RF=\"1200\" SymbolRate=\"\""), SYMBOL_RATE, -1, "0.000000"},  // automatic
        {signal(K83, "RF=\"1200\" SymbolRate=\"27.5\" GoldCode=\"262141\" ISI=\"255\""), INPUT_STREAM_IDENTIFIER, -1,
         "255"},
        {signal(K83, "RF=\"1200\" SymbolRate=\"27.5\" MODCOD=\"Unknown\""), TARGET_MODCOD, -1, "0"},
        {signal(K83, "RF=\"1200\" SymbolRate=\"27.5\" MODCOD=\"9/10 32APSK\""), TARGET_MODCOD, -1, "28"},
        {lnbSpec(KTAB, "LOFrequency=\"32767\""), LO_FREQUENCY, -1, "32767"},
        {lnbSpec(KTAB, "LOFrequency=\"0\""), LO_FREQUENCY, -1, "0"},
        {content(KTAB, "<CAM WatchdogTimeout=\"254\"><Program Number=\"65535\" /></CAM>"), CAM_WATCHDOG_INTERVAL, -1,
         "254"},
        {content(KTAB, "<PATS><PAT ProgramNumber=\"65535\" PMTPID=\"8191\" /></PATS>"), PMT_PID, 0, "8191"},
        {stream(KTAB, "<PID Number=\"8191\" Processing=\"RAW\" /><PID Number=\"NULL\" Processing=\"RAW\" />"), PID, 0,
         "8191"},
        {stream(KTAB, "<PID Number=\"0\" Processing=\"RAW\"><DESTINATION IPAddress=\"239.1.1.1\" Port=\"65535\" />"
                      "</PID>"),
         PID_DESTINATION_PORT, 0, "65535"},
        {stream(K83, VIDEO + "<DESTINATION IPAddress=\"239.1.1.1\" Port=\"65535\" TTL=\"255\" />" + VIDEO_END,
                "By VProgram"),
         VPROGRAM_DESTINATION_TTL, 0, "255"},
        {stream(K83, VIDEO + "<PROGRAM_NUMBER>65535</PROGRAM_NUMBER>" + VIDEO_END, "By VProgram"), VPROGRAM_NUMBER, 0,
         "65535"},
        {content(K83, "<IP_REMAP_TABLE><IP_Remap_Rule Original_IP=\"1.2.3.4\" TTL=\"255\" New_Port=\"65535\" "
                      "Action=\"\" /></IP_REMAP_TABLE>"),
         NEW_PORT, 0, "65535"},
        {content(KTAB, "<CIPHER_SABER Iterations=\"255\" />"), CIPHER_SABER_ITERATIONS, -1, "255"},
        {lnbControl(KTAB, "Power=\"OFF\""), LNB_POWER, -1, "0"},
        {lnbControl(KTAB, "Polarization=\"Horizontal/Left\""), POLARITY, -1, "1"},
        {lnbSpec(KTAB, "HiLowBandTone=\"44\""), BAND_SWITCHING_TONE_FREQUENCY, -1, "1"},
        // An element without text is taken as absent, and a type without a name is not taken.
        {carrier(KTAB, ""), CARRIER_OVER_LO, -1, "1"},
        {stream(K83, "<PROGRAM Type=\"\" />", "By VProgram"), VPROGRAM_TYPE, 0, "0"},
        {stream(K83, VIDEO + "<FLAGS><PMT /></FLAGS>" + VIDEO_END, "By VProgram"), VPROGRAM_PMT_FLAG, 0, "1"},
        // An element's text is folded as an XML reader folds it; an attribute is not.
        {carrier(KTAB, "\n  Carrier  Freq.\t&lt; L.O.\r\nFreq. "), CARRIER_OVER_LO, -1, "0"},
        {stream(K83, VIDEO + "<FLAGS><PMT>No\t PMT</PMT></FLAGS>" + VIDEO_END, "By VProgram"), VPROGRAM_PMT_FLAG, 0,
         "0"},
        {stream(K83, VIDEO + "<PROGRAM_NUMBER>\n  65535\n</PROGRAM_NUMBER>" + VIDEO_END, "By VProgram"),
         VPROGRAM_NUMBER, 0, "65535"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(fileText(c.file));
        std::unique_ptr<TestReceiver> r = receiver(c.file.model);
        std::string err;
        // A load that succeeds must also be silent, hence the check of err after it: a value that
        // was reported but still let through would fail there.
        EXPECT_EQ(load(*r, c.file, err), 0);
        EXPECT_EQ(err, "");
        // The load leaves its values pending, so that is the state to ask for. An index below zero
        // reads a single setting; otherwise it is the entry of a list, counted from 0, so the row
        // with PIDs 8191 and NULL reads the first of the two.
        const ParameterValue& v =
            c.index < 0 ? r->getParameter(c.p, PENDING) : r->getIndexedParameter(c.p, c.index, PENDING);
        EXPECT_EQ(v.getM_value(), c.text);
    }
}

// A value of a setting the model lacks is not the model's to refuse, nor is one the file leaves
// out.
TEST_F(FileValues, OnlyValuesTheModelTakesAreLookedAt) {
    // The ISI, GoldCode and MODCOD given here would each break its rule on K83, where the first
    // two tests refuse such values. KTAB has none of the three settings, so the same attributes
    // must neither fail the load nor be reported.
    std::unique_ptr<TestReceiver> r = receiver(Model::KTAB);
    std::string err;
    EXPECT_EQ(load(*r, signal(Model::KTAB, "RF=\"1200\" SymbolRate=\"27.5\" ISI=\"999\" GoldCode=\"x\" MODCOD=\"x\""),
                   err),
              0);
    EXPECT_EQ(err, "");
    // Number, ProgramNumber and PMTPID are absent here, and unlike the frequency an absent one of
    // these is no fault. The second load uses the same receiver and string, which works because
    // load clears err and picks a new file name.
    EXPECT_EQ(load(*r, content(Model::KTAB, "<CAM><Program /></CAM><PATS><PAT /></PATS>"), err), 0);
    EXPECT_EQ(err, "");
}

// Asks the rule directly, without a file or a receiver. fault answers with the sentence to report,
// or with an empty string when the text is accepted.
TEST(FileValueForms, OnlyTheWritersWholeNumberFormIsAWholeNumber) {
    const struct {
        const char* text;
        bool whole;
    } cases[] = {
        {"0", true},    {"0950", true}, {"27.5", false}, {"", false},    {"-1", false},  {"+1", false},
        {"1e3", false}, {"0x10", false}, {" 1", false},  {"1 ", false},  {"nan", false}, {"1,5", false},
    };
    for (const auto& c : cases) {
        // The status port allows 0 to 65535, so the range cannot be what refuses texts such as
        // "+1", " 1" or "0x10", which a lenient parser would read as 1, 1 and 16. Those rows fail
        // on form alone. A leading zero is allowed: 0950 is accepted.
        EXPECT_EQ(ConfigFileValues::fault(fileValue(FilePart::NETWORK, UNICAST_STATUS_PORT), c.text).empty(), c.whole)
            << c.text;
    }
    // The load keeps the receiver's own address, so no rule names it.
    EXPECT_EQ(ConfigFileValues::fault(fileValue(FilePart::NETWORK, RECEIVER_IP), "anything"), "");
}

}  // namespace
