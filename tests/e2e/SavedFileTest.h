#ifndef TESTS_E2E_SAVEDFILETEST_H
#define TESTS_E2E_SAVEDFILETEST_H

// A fixture over one simulated receiver that the case's parameter starts (Param::start takes
// the transport and answers the receiver, whose password is SIM_PASSWORD), with the file the
// receiver's own save wrote and that file with one value changed.

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ConfigFileSupport.h"
#include "support/OneShotTransport.h"

// A receiver of the simulator Sim with the shared password, changed by fill before the program
// first hears from it.
template <class Sim, class Config, class Fill>
std::unique_ptr<SimulatedReceiver> startedSim(OneShotTransport& transport, Config config, Fill fill) {
    config.password = configfile::SIM_PASSWORD;
    auto sim = std::make_unique<Sim>(config);
    sim->update(fill);
    EXPECT_TRUE(transport.start(*sim)) << sim->error();
    return sim;
}

template <class Param>
class SavedFileTest : public ::testing::Test, protected ScratchFolder, public ::testing::WithParamInterface<Param> {
protected:
    void SetUp() override {
        sim = this->GetParam().start(transport);
        ASSERT_TRUE(sim != nullptr);
        TaviResult saved = run({"-save", path("saved.xml")});
        ASSERT_EQ(saved.status, 0) << saved.out << saved.err;
        saved_ = readFile(path("saved.xml"));
    }

    TaviResult run(const std::vector<std::string>& switches) {
        std::vector<std::string> arguments = {"-ip", sim->address(), "-pw", configfile::SIM_PASSWORD};
        arguments.insert(arguments.end(), switches.begin(), switches.end());
        sim->clearDatagrams();
        return transport.run(arguments);
    }

    // The saved file with one value changed: at names the element from the root, a step
    // "NAME[n]" taking the n-th child of that name, and "@attribute" at the end an attribute,
    // without which the element's text is changed. The saved file must hold the value, unless it
    // is an attribute to be added.
    std::string savedWith(const std::string& at, const std::string& value, bool added = false) {
        TiXmlDocument doc;
        doc.Parse(saved_.c_str());
        TiXmlElement* e = doc.RootElement();
        const size_t atSign = at.find('@');
        std::istringstream steps(at.substr(0, atSign));
        for (std::string step; e != nullptr && std::getline(steps, step, '/');) {
            const size_t bracket = step.find('[');
            const std::string name = step.substr(0, bracket);
            int n = bracket == std::string::npos ? 0 : std::stoi(step.substr(bracket + 1));
            e = e->FirstChildElement(name.c_str());
            for (; e != nullptr && n > 0; --n) {
                e = e->NextSiblingElement(name.c_str());
            }
        }
        EXPECT_NE(e, nullptr) << "the saved file has no " << at << ":\n" << saved_;
        if (e == nullptr) {
            return "";
        }
        if (atSign != std::string::npos) {
            const std::string attribute = at.substr(atSign + 1);
            EXPECT_TRUE(added || e->Attribute(attribute.c_str()) != nullptr)
                << "the saved file has no " << at << ":\n" << saved_;
            e->SetAttribute(attribute.c_str(), value.c_str());
        } else {
            EXPECT_NE(e->FirstChild(), nullptr) << "the saved file has no text in " << at << ":\n" << saved_;
            e->Clear();
            e->LinkEndChild(new TiXmlText(value.c_str()));
        }
        const std::string file = path("edited" + std::to_string(++edits) + ".xml");
        doc.SaveFile(file.c_str());
        return file;
    }

    OneShotTransport transport;
    std::unique_ptr<SimulatedReceiver> sim;
    std::string saved_;
    int edits = 0;
};

#endif
