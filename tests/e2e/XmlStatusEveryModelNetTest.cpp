/*
 * Runs tavi -xmlstatus against a simulator of each model in turn and checks that the report parses
 * as XML and repeats what that simulator was set up with. The model is the test parameter: it
 * selects the simulator class, supplies the expected name and decides whether the CAM list must
 * appear.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <tinyxml.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "E2ESupport.h"
#include "SimulatedK41TabReceiver.h"
#include "SimulatedK62Receiver.h"
#include "SimulatedK83M29Receiver.h"
#include "support/CaseNames.h"
#include "support/TaviRun.h"

// In the model's own namespace, where gtest looks for it.
static void PrintTo(const KTabSimModel& model, std::ostream* os) {
    *os << model.name;
}

namespace {

const char* const PASSWORD = "secret";

// One configuration type serves all three simulators. A family that is neither KROW nor K62 gets
// the K41Tab one, so a new family needs its own branch here.
std::unique_ptr<SimulatedKTabReceiver> simulated(const KTabSimModel& model, const SimMac& mac) {
    K83M29SimConfig config;
    config.model = model;
    config.password = PASSWORD;
    config.mac = mac;
    if (model.family == KTabFamily::KROW) {
        return std::make_unique<SimulatedK83M29Receiver>(config);
    }
    if (model.family == KTabFamily::K62) {
        return std::make_unique<SimulatedK62Receiver>(config);
    }
    return std::make_unique<SimulatedK41TabReceiver>(config);
}

class XmlStatusEveryModelNet : public ::testing::TestWithParam<KTabSimModel> {};

TEST_P(XmlStatusEveryModelNet, ReportIsWellFormedAndCarriesWhatTheReceiverReported) {
    const KTabSimModel& model = GetParam();
    // The device code is the last byte, so models with different codes have different addresses to
    // report.
    const SimMac mac = {0x02, 0x47, 0x19, 0x00, 0x02, model.deviceCode};
    std::unique_ptr<SimulatedKTabReceiver> sim = simulated(model, mac);
    ASSERT_TRUE(sim->start()) << sim->error();
    ASSERT_TRUE(factoryBuilds(*sim)) << model.name;

    TaviResult run = runTavi({"-ip", sim->address(), "-pw", PASSWORD, "-xmlstatus"});
    EXPECT_EQ(0, run.status) << run.err;
    // The runner's empty line comes before the report.
    ASSERT_EQ(0u, run.out.find("\n<RECEIVER_STATUS ")) << run.out;
    std::string xml = run.out.substr(1);

    TiXmlDocument doc;
    doc.Parse(xml.c_str());
    ASSERT_FALSE(doc.Error()) << doc.ErrorDesc() << "\n" << xml;
    std::map<std::string, std::string> values;
    // Flattens the root's direct children into name and text. An element without leading text is
    // stored as "", so it still counts as present; of elements with the same name the last one
    // wins.
    for (const TiXmlElement* e = doc.RootElement()->FirstChildElement(); e != nullptr; e = e->NextSiblingElement()) {
        const TiXmlNode* text = e->FirstChild();
        values[e->Value()] = text != nullptr && text->ToText() != nullptr ? text->Value() : "";
    }
    // Indexing adds an empty value for a missing element, which then fails the comparison.
    EXPECT_EQ(model.name, values["DEVICE_TYPE"]);
    EXPECT_EQ(macOf(mac), values["RECEIVER_MAC"]);
    EXPECT_EQ(sim->address(), values["RECEIVER_IP"]);
    // Checked both ways: the list must be there with a CAM and absent without one. count() is used
    // because indexing would create the entry.
    EXPECT_EQ(model.has(FEATURE_CAM), values.count("CA_PROGRAM_STATUS_LIST") == 1) << model.name;

    // A second parser's opinion, taken only where xmllint is installed.
    if (xmllintInstalled()) {
        EXPECT_TRUE(xmllintAccepts(xml)) << xml;
    }
}

// Every model of both table protocols.
std::vector<KTabSimModel> tableProtocolModels() {
    std::vector<KTabSimModel> models = KTabSimModel::all();
    models.push_back(K83M29_SIM_MODEL);
    return models;
}

INSTANTIATE_TEST_SUITE_P(Models, XmlStatusEveryModelNet, ::testing::ValuesIn(tableProtocolModels()), caseNameField);

}  // namespace
