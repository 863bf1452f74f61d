// The tuner values of a configuration file against each family's simulated receiver, end to
// end: a file the receiver's own save wrote loads back unchanged, and a frequency, symbol rate
// or gold code that -rfreq, -sym or -goldcode would refuse fails the load and sends nothing.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <functional>
#include <memory>
#include <ostream>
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

namespace {

using namespace configfile;

// A receiver as it starts.
template <class Sim, class Config>
std::unique_ptr<SimulatedReceiver> started(OneShotTransport& transport, Config config) {
    return startedSim<Sim>(transport, config, [](auto&) {});
}

KTabSimConfig ktab(const char* model) {
    KTabSimConfig config;
    config.model = KTabSimModel::byName(model);
    return config;
}

struct Family {
    const char* name;
    std::function<std::unique_ptr<SimulatedReceiver>(OneShotTransport&)> start;
    bool automaticRate;  // -sym takes 0
    bool goldCode;       // -goldcode is there
};

void PrintTo(const Family& f, std::ostream* os) {
    *os << f.name;
}

const Family FAMILIES[] = {
    {"K62", [](OneShotTransport& t) { return started<SimulatedK62Receiver>(t, ktab("K62M20")); }, false, false},
    {"K41Tab", [](OneShotTransport& t) { return started<SimulatedK41TabReceiver>(t, ktab("K41M14")); }, false, false},
    {"K83M29", [](OneShotTransport& t) { return started<SimulatedK83M29Receiver>(t, K83M29SimConfig()); }, true, true},
    {"K83", [](OneShotTransport& t) { return started<SimulatedK83Receiver>(t, K83SimConfig()); }, true, true},
    {"K62M26", [](OneShotTransport& t) { return started<SimulatedK62M26Receiver>(t, K62M26SimConfig()); }, false,
     false},
    {"K41M09", [](OneShotTransport& t) { return started<SimulatedK41M09Receiver>(t, K41M09SimConfig()); }, false,
     false},
};

class ConfigFileTuningNet : public SavedFileTest<Family> {
protected:
    // The saved file without that attribute of SIGNAL.
    std::string savedWithoutSignal(const char* attribute) {
        TiXmlDocument doc;
        doc.Parse(saved_.c_str());
        TiXmlElement* signal = doc.RootElement()->FirstChildElement("SATELLITE")->FirstChildElement("SIGNAL");
        EXPECT_NE(signal->Attribute(attribute), nullptr) << saved_;
        signal->RemoveAttribute(attribute);
        const std::string file = path(std::string("without-") + attribute + ".xml");
        doc.SaveFile(file.c_str());
        return file;
    }
};

TEST_P(ConfigFileTuningNet, AFileTheReceiversSaveWroteLoadsBackUnchanged) {
    TaviResult loaded = run({"-load", path("saved.xml")});
    EXPECT_EQ(loaded.status, 0) << loaded.out << loaded.err;
    EXPECT_EQ(loaded.out, LOADED + END_OF_RUN);
    TaviResult again = run({"-save", path("again.xml")});
    ASSERT_EQ(again.status, 0) << again.out << again.err;
    EXPECT_EQ(readFile(path("again.xml")), saved_);
}

TEST_P(ConfigFileTuningNet, AValueTheSwitchWouldRefuseFailsTheLoadAndSendsNothing) {
    // A load of no file at all: the login and the command's link check, nothing else.
    run({"-load", path("missing.xml")});
    const std::vector<uint16_t> nothingSent = portsReceived(*sim);
    const struct {
        const char* attribute;
        std::string value;
        bool loads;
    } cases[] = {
        {"SymbolRate", "nan", false},
        {"SymbolRate", "1e999", false},
        {"SymbolRate", std::string(10000, '9'), false},
        {"SymbolRate", "-27.5", false},
        {"SymbolRate", "45.001", false},
        {"SymbolRate", "0", GetParam().automaticRate},
        {"SymbolRate", "0.128", true},
        {"SymbolRate", "45000", true},
        {"RF", "0", false},
        {"RF", "", false},
        {"RF", "949", false},
        {"RF", "2150.5", false},
        {"RF", "nan", false},
        {"RF", "12000", false},
        {"RF", "1200 MHz", false},
        {"RF", "950", true},
        {"RF", "2150", true},
        {"GoldCode", "262142", false},
        {"GoldCode", "-1", false},
        {"GoldCode", "4294967295", false},
        {"GoldCode", "1.5", false},
        {"GoldCode", "0x10", false},
        {"GoldCode", "262141", true},
    };
    for (const auto& c : cases) {
        if (std::string(c.attribute) == "GoldCode" && !GetParam().goldCode) {
            continue;
        }
        SCOPED_TRACE(std::string(c.attribute) + "=\"" + c.value.substr(0, 20) + "\"");
        TaviResult result = run({"-load", savedWith(std::string("SATELLITE/SIGNAL@") + c.attribute, c.value)});
        if (c.loads) {
            EXPECT_EQ(result.status, 0) << result.err;
            EXPECT_EQ(result.out, LOADED + END_OF_RUN);
        } else {
            EXPECT_EQ(result.status, 1);
            EXPECT_EQ(result.out, LOAD_FAILED + END_OF_RUN);
            EXPECT_EQ(portsReceived(*sim), nothingSent);
        }
    }
}

// A file without the frequency, or without the symbol rate on a model without an automatic rate,
// fails the load, names what is missing and sends nothing; with an automatic rate the symbol rate
// may be left out. The load failed before too, with the same output and status, but said nothing
// on standard error.
TEST_P(ConfigFileTuningNet, AMissingFrequencyOrRateFailsTheLoadAndIsNamed) {
    run({"-load", path("missing.xml")});
    const std::vector<uint16_t> nothingSent = portsReceived(*sim);
    TaviResult noFrequency = run({"-load", savedWithoutSignal("RF")});
    EXPECT_EQ(noFrequency.status, 1);
    EXPECT_EQ(noFrequency.out, LOAD_FAILED + END_OF_RUN);
    EXPECT_EQ(noFrequency.err, "tavi: SIGNAL has no RF attribute: it must be a number from 950 to 2150.\n");
    EXPECT_EQ(portsReceived(*sim), nothingSent);

    TaviResult noRate = run({"-load", savedWithoutSignal("SymbolRate")});
    if (GetParam().automaticRate) {
        EXPECT_EQ(noRate.status, 0) << noRate.err;
        EXPECT_EQ(noRate.out, LOADED + END_OF_RUN);
        EXPECT_EQ(noRate.err, "");
        return;
    }
    EXPECT_EQ(noRate.status, 1);
    EXPECT_EQ(noRate.out, LOAD_FAILED + END_OF_RUN);
    EXPECT_EQ(noRate.err, "tavi: SIGNAL has no SymbolRate attribute: it must be from 0.128 to 45 MSPS.\n");
    EXPECT_EQ(portsReceived(*sim), nothingSent);
}

INSTANTIATE_TEST_SUITE_P(Families, ConfigFileTuningNet, ::testing::ValuesIn(FAMILIES),
                         [](const ::testing::TestParamInfo<Family>& info) { return info.param.name; });

}  // namespace
