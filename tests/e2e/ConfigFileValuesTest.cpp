// The values of a configuration file against each family's simulated receiver. A file the
// receiver's own save wrote, with values at the edges of their fields, loads and sends the very
// datagrams it sent before file values were checked (the witness files were recorded then). A
// value that does not fit its field, or the range the switch that sets it accepts, fails the
// load, is named on standard error, and nothing is sent. In process on the scripted network;
// one refused value per family on the binary.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "ConfigFileSupport.h"
#include "E2ESupport.h"
#include "SavedFileTest.h"
#include "SimulatedK41M09Receiver.h"
#include "SimulatedK41TabReceiver.h"
#include "SimulatedK62M26Receiver.h"
#include "SimulatedK62Receiver.h"
#include "SimulatedK83M29Receiver.h"
#include "SimulatedK83Receiver.h"
#include "support/OneShotTransport.h"
#include "support/RepeatedText.h"

namespace {

using namespace configfile;

// Random and Signature end every signed message; the random word changes from run to run.
const size_t SIGNATURE_TAIL = 22;

KTabSimConfig ktab(const char* model) {
    KTabSimConfig config;
    config.model = KTabSimModel::byName(model);
    return config;
}

K83SimConfig k83(const char* model) {
    K83SimConfig config;
    config.model = model;
    return config;
}

K62M26SimConfig k62m26(uint8_t deviceCode) {
    K62M26SimConfig config;
    config.deviceCode = deviceCode;
    return config;
}

// Something in every table the model's files carry, at the edges of the fields where it can.
void fillK62(KTabState& s) {
    s.network.unicastStatusIp = {127, 0, 0, 1};
    s.network.unicastStatusPort = 65535;
    s.network.igmp = true;
    s.rf.symbolRate = 45000;
    s.rf.frequency = 21500;
    s.rf.lnbConfig = 0x05;
    s.rf.localOscillator = 32767;
    s.pidRoutes[0] = {0x2000 | 0, 0};          // MPE
    s.pidRoutes[2] = {8190, 0x8000 | 0x0001};  // raw to the first and the last destination
    s.pidRoutes[4] = {0x2000 | 8190, 0};
    s.destinations[0] = {{239, 1, 1, 1}, 65535};
    s.destinations[15] = {{239, 1, 1, 2}, 1};
    s.destinations[7] = {{239, 1, 1, 9}, 6000};  // used by no PID
    s.pat[2] = {65535, 8191};
    s.pat[4] = {1, 0};
    s.caPrograms[1] = 65535;
    s.caPrograms[3] = 1;
    s.camWatchdogInterval = 254;
    s.ipRemapEnable = 1;
    s.remapRules[0] = {3, 255, {239, 2, 2, 2}, {239, 3, 3, 3}, {255, 255, 255, 255}};
    s.remapRules[2] = {1, 0, {10, 0, 0, 0}, {10, 1, 0, 0}, {255, 255, 0, 0}};
}

void fillK62Cipher(KTabState& s) {
    s.rf.localOscillator = -10600;
    s.caPrograms[0] = 7;
    s.pat[0] = {7, 100};
    s.cipherIterations = 99;
    s.cipherVersion = 1;
}

void fillK62KeyServer(KTabState& s) {
    s.keyServerIp = {10, 1, 2, 3};
    s.keyServerPort = 65535;
    s.camWatchdogInterval = 0;
}

// The whole stream with null packets to one destination.
void fillK41Tab(KTabState& s) {
    s.network.unicastStatusPort = 6516;
    s.rf.localOscillator = 0;
    s.pidRoutes[0] = {static_cast<uint16_t>(0x6000 | 100), 0x8000};
    s.destinations[0] = {{239, 9, 9, 9}, 65535};
    s.pat[0] = {300, 301};
    s.caPrograms[0] = 300;
    s.camWatchdogInterval = 30;
}

void fillK83M29(K83M29State& s) {
    s.network.unicastStatusIp = {127, 0, 0, 1};
    s.network.unicastStatusPort = 65535;
    s.krowRf.demodConfig = 0x0C;  // DVB-S2, ISI filtering
    s.krowRf.inputStreamIdentifier = 255;
    s.krowRf.inputStreamIdentifierMask = 255;
    s.krowRf.goldCode = 262141;
    s.krowRf.targetModcod = 30;
    s.krowRf.localOscillator = -32767;
    s.pids[0] = 0;
    s.pids[5] = 8190;
    s.streamDestination = {{239, 1, 1, 1}, 65535};
    s.ipRemapEnable = 2;
    s.remapRules[0] = {1, 255, {239, 2, 2, 2}, {239, 3, 3, 3}, {255, 255, 255, 255}};
}

void fillK83Video(K83SimState& s) {
    s.rf.demodConfig = 0x0C;  // DVB-S2, ISI filtering
    s.rf.isi = 255;
    s.rf.isiMask = 255;
    s.rf.goldCode = 262141;
    s.rf.targetModcod = 28;
    s.rf.localOsc = 32767;
    s.forwarding.entries[0] = {130, 0x00A9, 65535, {239, 0, 0, 1}, 65535, 255, pidsOf({0, 8190})};
    s.forwarding.entries[3] = {131, 0x0012, 77, {239, 0, 0, 3}, 0, 9, pidsOf({})};
    s.forwarding.entries[5] = {128, 0, 8190, {}, 0, 0, pidsOf({})};
    s.forwarding.entries[7] = {129, 0x0002, 0, {239, 0, 0, 7}, 1, 1, pidsOf({300, 8190})};
    s.remap.enable = 2;
    s.remap.rules[0] = {1, 255, {239, 2, 2, 2}, {239, 3, 3, 3}, {255, 255, 255, 255}};
}

// DVB-S2 with ISI filtering, at the lower edges.
void filterStream(K83SimRF& rf) {
    rf.demodConfig = 0x0C;
    rf.isi = 0;
    rf.isiMask = 255;
}

void fillK83WideRules(K83SimState& s) {
    filterStream(s.rf);
    s.forwarding.mode = 3;
    s.forwarding.ip = {239, 9, 9, 9};
    s.forwarding.port = 65535;
    s.remap.enable = 1;
    s.remap.rules[0] = {1, 16, {239, 2, 2, 2}, {239, 3, 3, 3}, {255, 255, 255, 255}, {10, 0, 0, 1}, 65535, 1, 1};
    s.remap.rules[2] = {3, 255, {10, 0, 0, 0}, {10, 1, 0, 0}, {255, 255, 0, 0}, {}, 0, 65535, 0};
}

void fillK83PidList(K83SimState& s) {
    filterStream(s.rf);
    s.forwarding.entries[0] = {128, 0, 0, {}, 0, 0, {}};
    s.forwarding.entries[4] = {128, 0, 8190, {}, 0, 0, {}};
    s.remap.enable = 1;
    s.remap.rules[3] = {2, 7, {239, 4, 4, 4}, {239, 5, 5, 5}, {255, 255, 255, 0}};
}

void fillK83Programs(K83SimState& s) {
    filterStream(s.rf);
    s.rf.targetModcod = 0;
    s.forwarding.entries[0] = {131, 0, 65535, {}, 0, 0, pidsOf({})};
    s.forwarding.entries[1] = {128, 0, 0, {}, 0, 0, pidsOf({})};
}

void fillK62M26(K62M26SimState& s) {
    s.network.unicastStatusIp = {127, 0, 0, 1};
    s.network.unicastStatusPort = 65535;
    s.rf.localOscillator = -32767;
    s.programs[0] = {65535, {239, 0, 0, 1}, 65535};
    s.programs[4] = {1, {}, 0};  // a data program
}

void fillK62M26Stream(K62M26SimState& s) {
    s.forwardMode = 2;
    s.streamIp = {239, 9, 9, 9};
    s.streamPort = 65535;
}

void fillK41M09(K41M09SimState& s) {
    s.network.unicastStatusPort = 65535;
    s.rf.localOscillator = 32767;
    s.pidWords[0] = 0x2000 | 0;
    s.pidWords[3] = 0x2000 | 8190;
}

struct Family {
    const char* name;
    std::function<std::unique_ptr<SimulatedReceiver>(OneShotTransport&)> start;
};

void PrintTo(const Family& f, std::ostream* os) {
    *os << f.name;
}

const Family FAMILIES[] = {
    {"K62M20", [](OneShotTransport& t) { return startedSim<SimulatedK62Receiver>(t, ktab("K62M20"), fillK62); }},
    {"K62M22", [](OneShotTransport& t) { return startedSim<SimulatedK62Receiver>(t, ktab("K62M22"), fillK62Cipher); }},
    {"K62M23",
     [](OneShotTransport& t) { return startedSim<SimulatedK62Receiver>(t, ktab("K62M23"), fillK62KeyServer); }},
    {"K41M13", [](OneShotTransport& t) { return startedSim<SimulatedK41TabReceiver>(t, ktab("K41M13"), fillK41Tab); }},
    {"K83M29",
     [](OneShotTransport& t) { return startedSim<SimulatedK83M29Receiver>(t, K83M29SimConfig(), fillK83M29); }},
    {"K83M42", [](OneShotTransport& t) { return startedSim<SimulatedK83Receiver>(t, k83("K83M42"), fillK83Video); }},
    {"K83M37",
     [](OneShotTransport& t) { return startedSim<SimulatedK83Receiver>(t, k83("K83M37"), fillK83WideRules); }},
    {"K83M34", [](OneShotTransport& t) { return startedSim<SimulatedK83Receiver>(t, k83("K83M34"), fillK83PidList); }},
    {"K83M38",
     [](OneShotTransport& t) { return startedSim<SimulatedK83Receiver>(t, k83("K83M38"), fillK83Programs); }},
    {"K62M26",
     [](OneShotTransport& t) {
         return startedSim<SimulatedK62M26Receiver>(t, k62m26(K62M26SimConfig::K62M26), fillK62M26);
     }},
    {"K62M27",
     [](OneShotTransport& t) {
         return startedSim<SimulatedK62M26Receiver>(t, k62m26(K62M26SimConfig::K62M27), fillK62M26Stream);
     }},
    {"K41M09",
     [](OneShotTransport& t) { return startedSim<SimulatedK41M09Receiver>(t, K41M09SimConfig(), fillK41M09); }},
};

// The datagrams the receiver took, one a line: its port and its bytes in hex, signed ones
// without their tail.
std::string receivedText(const SimulatedReceiver& sim) {
    std::ostringstream text;
    for (const SimDatagram& d : sim.datagrams()) {
        if (d.direction != SimDirection::RECEIVED) {
            continue;
        }
        const size_t kept = d.bytes.size() > SIGNATURE_TAIL ? d.bytes.size() - SIGNATURE_TAIL : d.bytes.size();
        text << d.localPort << ' ';
        for (size_t i = 0; i < kept; ++i) {
            char hex[3];
            snprintf(hex, sizeof hex, "%02x", d.bytes[i]);
            text << hex;
        }
        text << '\n';
    }
    return text.str();
}

std::string witnessPath(const std::string& family) {
    return std::string(TESTS_SOURCE_DIR) + "/e2e/witness/config-load-" + family + ".txt";
}

// The file the family's save wrote when its witness was recorded.
std::string savedWitnessPath(const std::string& family) {
    return std::string(TESTS_SOURCE_DIR) + "/e2e/witness/config-save-" + family + ".xml";
}

// A family's saved file loaded back, as saved or with one value changed, over either transport.
class SavedFileLoad : public SavedFileTest<Family> {
protected:
    void SetUp() override {
        SavedFileTest::SetUp();
        // A load of no file at all: the login and the command's link check, nothing else.
        run({"-load", path("missing.xml")});
        nothingSent = portsReceived(*sim);
    }

    // A load of the saved file with that value fails, names it and sends nothing.
    void expectRefused(const std::string& at, const std::string& value) {
        SCOPED_TRACE(at + "=\"" + value + "\"");
        const size_t atSign = at.find('@');
        const size_t slash = at.rfind('/', atSign);
        const size_t begin = slash == std::string::npos ? 0 : slash + 1;
        const std::string step = at.substr(begin, atSign == std::string::npos ? std::string::npos : atSign - begin);
        std::string named = step.substr(0, step.find('['));
        if (atSign != std::string::npos) {
            named += " " + at.substr(atSign + 1);
        }
        TaviResult result = run({"-load", savedWith(at, value)});
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, LOAD_FAILED + END_OF_RUN);
        EXPECT_NE(result.err.find("tavi: " + named + " \"" + value + "\" "), std::string::npos) << result.err;
        EXPECT_EQ(portsReceived(*sim), nothingSent);
        refusals += at + "=\"" + value + "\"\n" + result.err;
    }

    // Each refusal's lines on standard error are those of the witness `name`.
    void expectRefusalsAsBefore(const std::string& name) {
        const std::string file = name + "-" + GetParam().name + ".txt";
        const std::string witness = readFile(std::string(TESTS_SOURCE_DIR) + "/e2e/witness/" + file);
        EXPECT_EQ(refusals, witness) << "the refusals are in " << TAVI_BUILD_DIR << "/" << file;
        if (refusals != witness) {
            writeFile(std::string(TAVI_BUILD_DIR) + "/" + file, refusals);
        }
    }

    // Each value of the rows (of RefusedValues) that name the family refused; the number of
    // those rows.
    template <class Rows>
    int expectEachRefused(const Rows& rows) {
        int taken = 0;
        for (const auto& refused : rows) {
            const auto& families = refused.families;
            if (std::find(families.begin(), families.end(), GetParam().name) == families.end()) {
                continue;
            }
            ++taken;
            for (const std::string& value : refused.values) {
                expectRefused(refused.at, value);
            }
        }
        return taken;
    }

    // The saved file switched to forwarding the whole stream in that mode, without the stream's
    // DESTINATION.
    std::string savedWithoutStreamDestination(const char* mode) {
        TiXmlDocument doc;
        doc.Parse(saved_.c_str());
        TiXmlElement* stream = doc.RootElement()->FirstChildElement("CONTENT")->FirstChildElement("TRANSPORT_STREAM");
        stream->SetAttribute("PIDS", mode);
        while (TiXmlElement* destination = stream->FirstChildElement("DESTINATION")) {
            stream->RemoveChild(destination);
        }
        const std::string file = path("whole-stream" + std::to_string(++edits) + ".xml");
        doc.SaveFile(file.c_str());
        return file;
    }

    // The load of that file fails, the line on standard error says why, and nothing is sent.
    void expectRefusedWith(const std::string& file, const ::testing::Matcher<const std::string&>& line) {
        TaviResult result = run({"-load", file});
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, LOAD_FAILED + END_OF_RUN);
        EXPECT_THAT(result.err, line);
        EXPECT_EQ(portsReceived(*sim), nothingSent);
    }

    std::vector<uint16_t> nothingSent;
    // Each value refused, after a line naming it, with what the run wrote on standard error.
    std::string refusals;
};

// The families whose receivers can forward the whole stream.
const std::vector<std::string> WHOLE_STREAM_FAMILIES = {"K62M20", "K41M13", "K83M29", "K83M42",
                                                        "K83M37", "K62M26", "K62M27"};

bool forwardsTheWholeStream(const Family& family) {
    return std::find(WHOLE_STREAM_FAMILIES.begin(), WHOLE_STREAM_FAMILIES.end(), family.name) !=
           WHOLE_STREAM_FAMILIES.end();
}

using ConfigFileValuesNet = SavedFileLoad;
using ConfigFileValuesInProcess = InProcess<SavedFileLoad>;

TEST_P(ConfigFileValuesInProcess, ASavedFileLoadsAndSendsWhatItSentBefore) {
    TaviResult loaded = run({"-load", path("saved.xml")});
    EXPECT_EQ(loaded.status, 0) << loaded.out << loaded.err;
    EXPECT_EQ(loaded.out, LOADED + END_OF_RUN);
    EXPECT_EQ(loaded.err, "");
    const std::string sent = receivedText(*sim);
    const std::string witness = readFile(witnessPath(GetParam().name));
    EXPECT_EQ(sent, witness) << "what the load sent is in " << TAVI_BUILD_DIR << "/config-load-" << GetParam().name
                             << ".txt; the file was:\n" << saved_;
    if (sent != witness) {
        writeFile(std::string(TAVI_BUILD_DIR) + "/config-load-" + GetParam().name + ".txt", sent);
    }
}

// The save writes, byte for byte, the file it wrote when the witness was recorded.
TEST_P(ConfigFileValuesInProcess, TheSaveWritesTheFileItWroteBefore) {
    const std::string witness = readFile(savedWitnessPath(GetParam().name));
    EXPECT_EQ(saved_, witness) << "the saved file is in " << TAVI_BUILD_DIR << "/config-save-" << GetParam().name
                               << ".xml";
    if (saved_ != witness) {
        writeFile(std::string(TAVI_BUILD_DIR) + "/config-save-" + GetParam().name + ".xml", saved_);
    }
}

// The text of each element a saved file gives one that loads as something other than an element
// without text; the numbers keep the texts they were saved with.
const struct {
    const char* element;
    const char* text;
} TEXTS_THAT_SET[] = {
    {"CARRIER_TO_LO", "Carrier Freq. < L.O. Freq."},
    {"TELETEXT", "Forwarding Teletex"},
    {"AUDIO", "Forwarding Selected Audio"},
    {"CA_DESCRIPTORS", "Removing CA Descriptors"},
    {"PMT", "No PMT"},
    {"SDT", "No SDT"},
    {"NIT", "No NIT"},
    {"CAT", "No CAT"},
    {"TDT", "No TDT"},
};

std::string escaped(const std::string& text) {
    std::string xml;
    for (const char c : text) {
        xml += c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '&' ? "&amp;" : std::string(1, c);
    }
    return xml;
}

// A file's text as a refusal shows it: each byte outside printable ASCII as '?'.
std::string shown(const std::string& text) {
    std::string line;
    for (const char c : text) {
        line += c >= 0x20 && c < 0x7F ? c : '?';
    }
    return line;
}

using Annotation = std::function<std::string(const std::string& first, const std::string& second)>;

// An element's text written with a comment, a processing instruction, CDATA or a child element
// in it: what is between the tags, given the text's first and second part, whether it stands for
// the two parts with a blank between them, and whether it holds an element and so is refused.
const struct {
    const char* name;
    Annotation xml;
    bool blank;
    bool holdsElement = false;
} ANNOTATED[] = {
    {"a comment before", [](auto& a, auto& b) { return "<!-- checked -->" + escaped(a + b); }, false},
    {"a processing instruction before", [](auto& a, auto& b) { return "<?note checked?>" + escaped(a + b); }, false},
    {"a comment after", [](auto& a, auto& b) { return escaped(a + b) + "<!-- checked -->"; }, false},
    {"a processing instruction after", [](auto& a, auto& b) { return escaped(a + b) + "<?note?>"; }, false},
    {"a comment between two parts", [](auto& a, auto& b) { return escaped(a) + "<!--x-->" + escaped(b); }, false},
    {"a processing instruction and a comment between two parts",
     [](auto& a, auto& b) { return escaped(a) + "<?note?><!---->" + escaped(b); }, false},
    {"CDATA", [](auto& a, auto& b) { return "<![CDATA[" + a + b + "]]>"; }, false},
    {"a comment, CDATA and text", [](auto& a, auto& b) { return "<!-- x --><![CDATA[" + a + "]]>" + escaped(b); }, false},
    {"a blank between two comments", [](auto& a, auto& b) { return escaped(a) + "<!--a--> <!--b-->" + escaped(b); },
     true},
    {"a line end between a processing instruction and CDATA",
     [](auto& a, auto& b) { return escaped(a) + "<?note?>\n<![CDATA[" + b + "]]>"; }, true},
    // TinyXML drops the white space beside a child element.
    {"a child element", [](auto& a, auto& b) { return escaped(a) + "<b/>" + escaped(b); }, false, true},
    {"a child element in place of the text", [](auto&, auto&) { return std::string("<b/>"); }, false, true},
    {"a blank between a child element and a comment",
     [](auto& a, auto& b) { return escaped(a) + "<b/> <!--a-->" + escaped(b); }, true, true},
    {"a tab between a comment and a child element",
     [](auto& a, auto& b) { return escaped(a) + "<!--a-->\t<b/>" + escaped(b); }, true, true},
    {"a CR LF between two child elements", [](auto& a, auto& b) { return escaped(a) + "<b/>\r\n<b/>" + escaped(b); },
     true, true},
    {"a form feed between a child element and a processing instruction",
     [](auto& a, auto& b) { return escaped(a) + "<b/>\f<?note?>" + escaped(b); }, true, true},
};

// The saved file with each element text set as TEXTS_THAT_SET says, plain and annotated.
struct TextsOfFile {
    int texts = 0;
    std::string plain;
    std::string annotated;
    // Each text's content in the annotated file, as written.
    std::vector<std::string> contents;
};

TextsOfFile withTexts(const std::string& saved, const Annotation& annotation, bool blank) {
    TiXmlDocument doc;
    doc.Parse(saved.c_str());
    std::vector<std::string> texts;
    std::vector<TiXmlElement*> open = {doc.RootElement()};
    while (!open.empty()) {
        TiXmlElement* e = open.back();
        open.pop_back();
        for (TiXmlElement* child = e->FirstChildElement(); child != nullptr; child = child->NextSiblingElement()) {
            open.push_back(child);
        }
        if (e->FirstChild() == nullptr || e->FirstChild()->ToText() == nullptr) {
            continue;
        }
        std::string text = e->FirstChild()->Value();
        for (const auto& t : TEXTS_THAT_SET) {
            text = std::string(e->Value()) == t.element ? t.text : text;
        }
        texts.push_back(text);
        e->Clear();
        e->LinkEndChild(new TiXmlText(("@" + std::to_string(texts.size() - 1) + "@").c_str()));
    }
    TiXmlPrinter printer;
    doc.Accept(&printer);
    TextsOfFile file;
    file.texts = static_cast<int>(texts.size());
    file.plain = file.annotated = printer.CStr();
    for (size_t i = 0; i < texts.size(); ++i) {
        const std::string marker = ">@" + std::to_string(i) + "@<";
        const std::string first = texts[i].substr(0, texts[i].size() / 2);
        const std::string second = texts[i].substr(first.size());
        file.plain.replace(file.plain.find(marker), marker.size(),
                           ">" + escaped(first + (blank ? " " : "") + second) + "<");
        file.contents.push_back(annotation(first, texts[i].substr(first.size())));
        file.annotated.replace(file.annotated.find(marker), marker.size(), ">" + file.contents.back() + "<");
    }
    return file;
}

// The texts of the elements every family's file holds, each annotated in each way: each loads,
// or is refused, and sends what the plain text does. The reader took only an element's first
// child as its text, and then lost the blank between two annotations (a number with a blank in
// it loaded as the number without), and beside a child element (1<b/> <!--a-->23 loaded as 123):
// a text with a child element is refused, and nothing sent.
TEST_P(ConfigFileValuesInProcess, ACommentOrCdataInAnElementsTextLoadsAsTheTextAlone) {
    for (const auto& a : ANNOTATED) {
        SCOPED_TRACE(a.name);
        const TextsOfFile texts = withTexts(saved_, a.xml, a.blank);
        EXPECT_GT(texts.texts, 0);
        writeFile(path("plain.xml"), texts.plain);
        writeFile(path("annotated.xml"), texts.annotated);
        if (a.holdsElement) {
            // The line quotes the text as the file holds it, blanks and all.
            std::vector<::testing::Matcher<const std::string&>> quoted;
            for (const std::string& content : texts.contents) {
                quoted.push_back(::testing::EndsWith(" \"" + shown(content) +
                                                     "\" is not a valid value: it must be text alone, without the "
                                                     "element b.\n"));
            }
            expectRefusedWith(path("annotated.xml"), ::testing::AnyOfArray(quoted));
            continue;
        }
        const TaviResult plain = run({"-load", path("plain.xml")});
        if (!a.blank) {
            ASSERT_EQ(plain.status, 0) << plain.out << plain.err;
        }
        const std::string sent = receivedText(*sim);
        const TaviResult loaded = run({"-load", path("annotated.xml")});
        EXPECT_EQ(loaded.status, plain.status) << loaded.err << texts.annotated;
        EXPECT_EQ(loaded.out, plain.out);
        EXPECT_EQ(loaded.err, plain.err);
        EXPECT_EQ(receivedText(*sim), sent);
    }
}

// Without the stream's destination the K62M26 refused the file at its write without a word, and
// the others sent the whole stream to 0.0.0.0:0 (the KTab ones to the destination table's first
// entry). A model without the mode loads the file as before, the mode changing nothing.
TEST_P(ConfigFileValuesInProcess, AWholeStreamWithoutItsDestinationIsRefusedAndSaysWhy) {
    for (const char* mode : {"ALL", "ALL Minus NULL"}) {
        SCOPED_TRACE(mode);
        const std::string file = savedWithoutStreamDestination(mode);
        if (forwardsTheWholeStream(GetParam())) {
            expectRefusedWith(file, "tavi: TRANSPORT_STREAM has no DESTINATION element, which PIDS \"" +
                                        std::string(mode) + "\" needs.\n");
            continue;
        }
        TaviResult loaded = run({"-load", file});
        EXPECT_EQ(loaded.status, 0) << loaded.err;
        EXPECT_EQ(loaded.out, LOADED + END_OF_RUN);
        EXPECT_EQ(loaded.err, "");
    }
}

// A value for a setting the model lacks is not looked at, and a forwarding mode the model cannot
// take sets nothing: each file loads and sends what the saved file sends.
TEST_P(ConfigFileValuesInProcess, AValueForASettingTheModelLacksChangesNothing) {
    const struct {
        const char* family;
        const char* at;
        const char* value;
        bool added;  // an attribute the saved file lacks
    } cases[] = {
        {"K41M13", "SATELLITE/SIGNAL@SearchType", "DVB-S2", false},
        {"K41M09", "SATELLITE/SIGNAL@SearchType", "Bogus", false},
        {"K62M22", "CONTENT/TRANSPORT_STREAM@PIDS", "ALL", false},
        {"K62M23", "CONTENT/TRANSPORT_STREAM@PIDS", "ALL Minus NULL", false},
        {"K62M20", "CONTENT/IP_REMAP_TABLE/IP_Remap_Rule@Source_Remap", "Bogus", true},
        {"K83M29", "CONTENT/IP_REMAP_TABLE/IP_Remap_Rule@Source_Remap", "Enabled", true},
        {"K83M42", "CONTENT/IP_REMAP_TABLE/IP_Remap_Rule@Source_Remap", "1", true},
    };
    for (const auto& c : cases) {
        if (GetParam().name != std::string(c.family)) {
            continue;
        }
        SCOPED_TRACE(std::string(c.at) + "=" + c.value);
        TaviResult loaded = run({"-load", savedWith(c.at, c.value, c.added)});
        EXPECT_EQ(loaded.status, 0) << loaded.err;
        EXPECT_EQ(loaded.out, LOADED + END_OF_RUN);
        EXPECT_EQ(loaded.err, "");
        EXPECT_EQ(receivedText(*sim), readFile(witnessPath(GetParam().name)));
    }
}

// Values of one setting that no file may hold, and the families whose saved files carry it.
struct RefusedValues {
    std::vector<std::string> families;
    std::string at;  // as savedWith takes it
    std::vector<std::string> values;
};

const std::vector<std::string> KTAB_FAMILIES = {"K62M20", "K62M22", "K62M23", "K41M13"};
const std::vector<std::string> EVERY_FAMILY = {"K62M20", "K62M22", "K62M23", "K41M13", "K83M29", "K83M42",
                                               "K83M37", "K83M34", "K83M38", "K62M26", "K62M27", "K41M09"};
const std::vector<std::string> DVBS2_FAMILIES = {"K83M29", "K83M42", "K83M37", "K83M34", "K83M38"};
const std::vector<std::string> STATUS_PORT_FAMILIES = {"K62M20", "K62M22", "K62M23", "K41M13",
                                                       "K83M29", "K62M26", "K62M27", "K41M09"};

const RefusedValues REFUSED[] = {
    // -setisi takes 0 to 255, the input stream identifier of DVB-S2.
    {DVBS2_FAMILIES, "SATELLITE/SIGNAL@ISI", {"256", "300", "65535", "65536", "-1", "1e3", "0x10", "", " 7", "7 "}},
    // Only the MODCOD texts a save writes; the value 0 would let the receiver take any MODCOD.
    {DVBS2_FAMILIES, "SATELLITE/SIGNAL@MODCOD", {"HALF_QPSK", "31", "Bogus", "", "1/2 qpsk", "1/2QPSK"}},
    {{"K62M20", "K62M22", "K62M23", "K83M29", "K83M42", "K83M37", "K83M34", "K83M38", "K62M26", "K62M27"},
     "SATELLITE/SIGNAL@SearchType",
     {"DVB-S2", "dvbs", ""}},
    // A signed 16-bit word: its sign is the carrier's side of the LO.
    {EVERY_FAMILY, "SATELLITE/LNB/LNBSpec@LOFrequency",
     {"70000", "65536", "32768", "-1", "-9750", "abc", "", "9750.5", "9750MHz", "+9750"}},
    {STATUS_PORT_FAMILIES, "NETWORK@StatusDestinationPort", {"70000", "65536", "-1", "abc", "", "6516.0"}},
    {{"K83M42", "K83M37", "K83M34", "K83M38"}, "NETWORK@CommandPort", {"65536", "-1", "0x10"}},
    {{"K62M23"}, "NETWORK@CSServerPort", {"65536", "-1"}},
    {{"K62M23"}, "NETWORK@CSServerIP", {"10.1.2.300", "10.1.2", "", "10.1.2.3.4"}},
    // -camwatchdog takes 0 to 254.
    {{"K62M20", "K62M22", "K62M23", "K41M13"}, "CONTENT/CAM@WatchdogTimeout",
     {"255", "65535", "65536", "-1", "abc"}},
    {{"K62M20", "K62M22", "K41M13"}, "CONTENT/CAM/Program@Number", {"65536", "-1", "1.5"}},
    {{"K62M20", "K62M22", "K41M13"}, "CONTENT/PATS/PAT@ProgramNumber", {"65536", "-1"}},
    {{"K62M20", "K62M22", "K41M13"}, "CONTENT/PATS/PAT@PMTPID", {"8192", "65535", "-1"}},
    // PIDs are 13 bits; an MPE entry is never the null entry.
    {{"K62M20", "K83M29", "K83M34", "K41M09"}, "CONTENT/TRANSPORT_STREAM/PID@Number",
     {"8192", "65535", "-1", "NULL", ""}},
    {{"K62M20"}, "CONTENT/TRANSPORT_STREAM/PID[1]@Number", {"8192"}},  // a raw one
    {{"K62M20"}, "CONTENT/TRANSPORT_STREAM/PID[1]/DESTINATION@Port", {"65536", "70000", "-1"}},
    {{"K62M20"}, "CONTENT/TRANSPORT_STREAM/PID[1]/DESTINATION@IPAddress", {"239.1.1.256", "239.1.1"}},
    {{"K41M13", "K83M37", "K62M27"}, "CONTENT/TRANSPORT_STREAM/DESTINATION@Port", {"65536", "-1"}},
    {{"K41M13", "K83M37"}, "CONTENT/TRANSPORT_STREAM/DESTINATION@IPAddress", {"239.9.9.300"}},
    {{"K62M26"}, "CONTENT/TRANSPORT_STREAM/PROGRAM@Number", {"65536", "-1"}},
    {{"K62M26"}, "CONTENT/TRANSPORT_STREAM/PROGRAM@Port", {"65536", "-1"}},
    {{"K62M26"}, "CONTENT/TRANSPORT_STREAM/PROGRAM@IPAddress", {"239.0.0.256", "239.0.0"}},
    {STATUS_PORT_FAMILIES, "NETWORK@StatusDestinationIP", {"127.0.0.256", "127.0.0", ""}},
    {{"K83M42"}, "CONTENT/TRANSPORT_STREAM/PROGRAM/PROGRAM_NUMBER", {"65536", "-1", ""}},
    {{"K83M42"}, "CONTENT/TRANSPORT_STREAM/PROGRAM/DESTINATION@Port", {"65536"}},
    {{"K83M42"}, "CONTENT/TRANSPORT_STREAM/PROGRAM/DESTINATION@TTL", {"256", "65536"}},
    {{"K83M42"}, "CONTENT/TRANSPORT_STREAM/PROGRAM/DESTINATION@IPAddress", {"239.0.0.256", "239.0.0"}},
    {{"K83M42"}, "CONTENT/TRANSPORT_STREAM/PROGRAM/AUDIO_PID", {"8192"}},
    {{"K83M42"}, "CONTENT/TRANSPORT_STREAM/PROGRAM[2]/PID", {"8192"}},  // generic MPE
    {{"K83M42"}, "CONTENT/TRANSPORT_STREAM/PROGRAM[3]/PID", {"8192"}},  // generic PID
    {{"K83M38"}, "CONTENT/TRANSPORT_STREAM/PROGRAM/PROGRAM_NUMBER", {"65536"}},
    {{"K62M20", "K83M29", "K83M42", "K83M37", "K83M34"}, "CONTENT/IP_REMAP_TABLE/IP_Remap_Rule@TTL", {"256", "65536"}},
    {{"K62M20", "K83M29", "K83M42", "K83M37", "K83M34"}, "CONTENT/IP_REMAP_TABLE/IP_Remap_Rule@Original_IP",
     {"239.2.2.300"}},
    {{"K62M20", "K83M37"}, "CONTENT/IP_REMAP_TABLE/IP_Remap_Rule@New_IP", {"239.3.3"}},
    {{"K62M20", "K83M37"}, "CONTENT/IP_REMAP_TABLE/IP_Remap_Rule@Mask", {"255.255.255.256"}},
    {{"K62M20", "K83M29", "K83M42", "K83M37", "K83M34"}, "CONTENT/IP_REMAP_TABLE/IP_Remap_Rule@Action",
     {"normal", "Bogus", "1"}},
    {{"K83M37"}, "CONTENT/IP_REMAP_TABLE/IP_Remap_Rule@Original_Port", {"65536", "-1"}},
    {{"K83M37"}, "CONTENT/IP_REMAP_TABLE/IP_Remap_Rule@New_Port", {"65536"}},
    {{"K83M37"}, "CONTENT/IP_REMAP_TABLE/IP_Remap_Rule@Gateway", {"10.0.0.256"}},
    {{"K83M37"}, "CONTENT/IP_REMAP_TABLE/IP_Remap_Rule@Source_Remap", {"enabled", "1"}},
    // One byte on the wire.
    {{"K62M22"}, "CONTENT/CIPHER_SABER@Iterations", {"256", "300", "-1"}},
};

TEST_P(ConfigFileValuesInProcess, AValueThatDoesNotFitFailsTheLoadIsNamedAndSendsNothing) {
    EXPECT_GT(expectEachRefused(REFUSED), 0);
    expectRefusalsAsBefore("config-refused");
}

// Names a save never writes: each must be one of the writer's texts, exactly, or the file is
// refused as for a number that does not fit. One table per kind of named value.
const RefusedValues ON_OFF_SWITCHES[] = {
    {EVERY_FAMILY, "SATELLITE/LNB/LNBControl@Power", {"on", "ON ", "", "1", "Off"}},
    {EVERY_FAMILY, "SATELLITE/LNB/LNBControl@LongLineCompensation", {"on", "OFF ", ""}},
    {EVERY_FAMILY, "NETWORK@IGMPFilter", {"on", " ON", ""}},
    {{"K83M42", "K83M38"}, "NETWORK@DHCP", {"on", "yes", ""}},
    {DVBS2_FAMILIES, "SATELLITE/SIGNAL@AutoSR", {"on", "Auto", ""}},
    {{"K41M09"}, "SATELLITE/LNB/LNBControl@HiVoltageMode", {"on", "1", ""}},
};

// All but the K41M09, whose file has the LNB voltage as HiVoltageMode, and no tone.
const std::vector<std::string> WITH_VOLTAGE_PAIRS = {"K62M20", "K62M22", "K62M23", "K41M13", "K83M29", "K83M42",
                                                     "K83M37", "K83M34", "K83M38", "K62M26", "K62M27"};

const RefusedValues LNB_CHOICES[] = {
    {WITH_VOLTAGE_PAIRS, "SATELLITE/LNB/LNBSpec@HiLowBandTone", {"22 ", "+22", "", "44kHz", "0"}},
    {EVERY_FAMILY, "SATELLITE/LNB/LNBControl@Polarization", {"horizontal/left", "Horizontal", ""}},
    {EVERY_FAMILY, "SATELLITE/LNB/LNBControl@Band", {"high", "Hi", ""}},
    {WITH_VOLTAGE_PAIRS, "SATELLITE/LNB/LNBSpec@PolaritySwitchingVoltages", {"13&18", "13 & 18 ", "12-20V", ""}},
    {EVERY_FAMILY, "SATELLITE/CARRIER_TO_LO", {"Carrier Freq. > L.O. Freq.", "carrier freq. < l.o. freq."}},
};

const RefusedValues STREAM_MODES[] = {
    {EVERY_FAMILY, "CONTENT/TRANSPORT_STREAM@PIDS", {"ALLOW", "all", "selected", "Selected ", ""}},
    {{"K62M20", "K62M22", "K62M23", "K83M29", "K83M34", "K41M09"}, "CONTENT/TRANSPORT_STREAM/PID@Processing",
     {"mpe", "raw", ""}},
    {{"K62M20"}, "CONTENT/TRANSPORT_STREAM/PID[1]@Processing", {"Raw"}},
};

const RefusedValues VIDEO_PROGRAM_TEXTS[] = {
    {{"K83M42", "K83M38"}, "CONTENT/TRANSPORT_STREAM/PROGRAM@Type", {"video stream", "Video", "No Stream"}},
    {{"K83M42"}, "CONTENT/TRANSPORT_STREAM/PROGRAM/FLAGS/TELETEXT", {"Forwarding Teletext", "Off"}},
    {{"K83M42"}, "CONTENT/TRANSPORT_STREAM/PROGRAM/FLAGS/AUDIO", {"forwarding all audio"}},
    {{"K83M42"}, "CONTENT/TRANSPORT_STREAM/PROGRAM/FLAGS/CA_DESCRIPTORS", {"Intact"}},
    {{"K83M42"}, "CONTENT/TRANSPORT_STREAM/PROGRAM/FLAGS/PMT", {"PMT"}},
    {{"K83M42"}, "CONTENT/TRANSPORT_STREAM/PROGRAM/FLAGS/SDT", {"no SDT"}},
    {{"K83M42"}, "CONTENT/TRANSPORT_STREAM/PROGRAM/FLAGS/NIT", {"No-NIT"}},
    {{"K83M42"}, "CONTENT/TRANSPORT_STREAM/PROGRAM/FLAGS/CAT", {"1"}},
    {{"K83M42"}, "CONTENT/TRANSPORT_STREAM/PROGRAM/FLAGS/TDT", {"Forwarding"}},
};

const RefusedValues REMAP_AND_CIPHER_CHOICES[] = {
    {{"K62M20", "K83M29", "K83M42", "K83M37", "K83M34", "K83M38"}, "CONTENT/IP_REMAP_TABLE@Enabled",
     {"TRUE", "yes", "1", ""}},
    {{"K83M29", "K83M42", "K83M34", "K83M38"}, "CONTENT/IP_REMAP_TABLE@RemapSourceIP", {"True", "on", ""}},
    {{"K62M22"}, "CONTENT/CIPHER_SABER@Version", {"3", "0", "", "2 "}},
};

struct NamedValues {
    const char* kind;
    std::vector<RefusedValues> rows;
};

const NamedValues NAMED[] = {
    {"on/off switches", {std::begin(ON_OFF_SWITCHES), std::end(ON_OFF_SWITCHES)}},
    {"LNB choices", {std::begin(LNB_CHOICES), std::end(LNB_CHOICES)}},
    {"stream modes", {std::begin(STREAM_MODES), std::end(STREAM_MODES)}},
    {"video-program texts", {std::begin(VIDEO_PROGRAM_TEXTS), std::end(VIDEO_PROGRAM_TEXTS)}},
    {"remapping and cipher choices", {std::begin(REMAP_AND_CIPHER_CHOICES), std::end(REMAP_AND_CIPHER_CHOICES)}},
};

using NamedFileValues = ConfigFileValuesInProcess;

TEST_P(NamedFileValues, ANameTheWriterNeverWritesFailsTheLoadIsNamedAndSendsNothing) {
    int rows = 0;
    for (const NamedValues& named : NAMED) {
        SCOPED_TRACE(named.kind);
        rows += expectEachRefused(named.rows);
    }
    EXPECT_GT(rows, 0);
    expectRefusalsAsBefore("config-refused-names");
}

INSTANTIATE_TEST_SUITE_P(Families, NamedFileValues, ::testing::ValuesIn(FAMILIES),
                         [](const ::testing::TestParamInfo<Family>& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(Families, ConfigFileValuesInProcess, ::testing::ValuesIn(FAMILIES),
                         [](const ::testing::TestParamInfo<Family>& info) { return info.param.name; });

// The binary, one refused value of each family.
const struct {
    const char* family;
    const char* at;
    const char* value;
} ON_THE_BINARY[] = {
    {"K62M20", "SATELLITE/LNB/LNBSpec@LOFrequency", "70000"},
    {"K41M13", "CONTENT/CAM@WatchdogTimeout", "65536"},
    {"K83M29", "SATELLITE/SIGNAL@ISI", "256"},
    {"K83M42", "SATELLITE/SIGNAL@MODCOD", "Bogus"},
    {"K62M26", "NETWORK@StatusDestinationPort", "70000"},
    {"K41M09", "CONTENT/TRANSPORT_STREAM/PID@Number", "8192"},
    {"K62M20", "SATELLITE/LNB/LNBControl@Power", "on"},
    {"K83M42", "CONTENT/TRANSPORT_STREAM@PIDS", "ALLOW"},
    {"K41M09", "SATELLITE/LNB/LNBControl@HiVoltageMode", "ON "},
};

TEST_P(ConfigFileValuesNet, AValueThatDoesNotFitFailsTheLoadIsNamedAndSendsNothing) {
    for (const auto& c : ON_THE_BINARY) {
        if (GetParam().name == std::string(c.family)) {
            expectRefused(c.at, c.value);
        }
    }
}

// "line L, column C" of text[at], in a text of spaces and line ends.
std::string placeIn(const std::string& text, size_t at) {
    const size_t lineStart = text.rfind('\n', at == 0 ? 0 : at - 1);
    const size_t column = lineStart == std::string::npos ? at + 1 : at - lineStart;
    return "line " + std::to_string(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n') + 1) +
           ", column " + std::to_string(column);
}

// The binary, a file refused as a whole: TinyXML's own words and place for an attribute given
// twice, the missing stream destination, nesting hidden from the count by closing tags before
// the root (the binary ended by SIGSEGV), an XML declaration before it, an '&' that begins no
// reference (TinyXML dropped it), and the place of a file cut short, for which TinyXML names none.
TEST_P(ConfigFileValuesNet, ARefusedFileSaysWhy) {
    const size_t MAX_FILE_BYTES = 256 * 1024;
    const int pairs = static_cast<int>((MAX_FILE_BYTES - saved_.size()) / strlen("</><a>"));
    std::string stray = saved_;
    stray.insert(stray.find("</CONTENT>"), repeated("<a>", pairs));
    writeFile(path("stray.xml"), repeated("</>", pairs) + stray);
    expectRefusedWith(path("stray.xml"), "tavi: the configuration file nests too deep, or gives an element too many "
                                         "attributes, to be one a receiver saved.\n");
    writeFile(path("declared.xml"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + saved_);
    expectRefusedWith(path("declared.xml"), "tavi: the configuration file begins with an XML declaration; it must "
                                            "begin with its root element, such as " +
                                                std::string(GetParam().name) + "_CONFIG.\n");
    std::string twice = saved_;
    const size_t signal = twice.find("<SIGNAL ");
    ASSERT_NE(signal, std::string::npos) << saved_;
    twice.insert(signal + strlen("<SIGNAL "), "RF=\"1\" ");
    const size_t second = twice.find("RF=", signal + strlen("<SIGNAL RF="));
    const size_t lineStart = twice.rfind('\n', second) + 1;
    const long line = std::count(twice.begin(), twice.begin() + static_cast<long>(second), '\n') + 1;
    writeFile(path("twice.xml"), twice);
    expectRefusedWith(path("twice.xml"), "tavi: the configuration file is not well-formed XML at line " +
                                             std::to_string(line) + ", column " +
                                             std::to_string(second - lineStart + 1) + ": Error parsing Element.\n");
    std::string ampersand = saved_;
    const size_t power = ampersand.find("Power=\"") + strlen("Power=\"");
    ampersand.insert(power, "&");
    writeFile(path("ampersand.xml"), ampersand);
    expectRefusedWith(path("ampersand.xml"), "tavi: the configuration file's \"&\" at " + placeIn(ampersand, power) +
                                                 " is not valid: an \"&\" must begin a character reference or one "
                                                 "of &amp;, &lt;, &gt;, &quot; and &apos;.\n");
    // TinyXML names no place for a file that ends inside an element, here after the root's tag.
    const std::string cut = saved_.substr(0, saved_.find('>') + 1);
    writeFile(path("cut.xml"), cut);
    expectRefusedWith(path("cut.xml"), "tavi: the configuration file is not well-formed XML at " +
                                           placeIn(cut, cut.size()) + ": Error reading Element value.\n");
    if (forwardsTheWholeStream(GetParam())) {
        expectRefusedWith(savedWithoutStreamDestination("ALL"),
                          "tavi: TRANSPORT_STREAM has no DESTINATION element, which PIDS \"ALL\" needs.\n");
    }
}

std::vector<Family> binaryFamilies() {
    std::vector<Family> families;
    for (const Family& f : FAMILIES) {
        for (const auto& c : ON_THE_BINARY) {
            if (f.name == std::string(c.family)) {
                families.push_back(f);
                break;
            }
        }
    }
    return families;
}

INSTANTIATE_TEST_SUITE_P(Families, ConfigFileValuesNet, ::testing::ValuesIn(binaryFamilies()),
                         [](const ::testing::TestParamInfo<Family>& info) { return info.param.name; });

}  // namespace
