/*
 * Chooses by m_network alone: null means the built binary over loopback, set means the program in
 * this process, whose InProcessResult is copied into the TaviResult that both ways return.
 */
#include "support/OneShotTransport.h"

#include <gtest/gtest.h>

#include "MessageRandom.h"
#include "Password.h"
#include "support/InProcessRun.h"

OneShotTransport::~OneShotTransport() {
    if (m_network != nullptr) {
        EXPECT_EQ(m_network->openSockets(), 0u) << "a scripted socket was left open";
        wipeCredentials(&m_sec);
        setMessageRandomSequence({});
    }
}

void OneShotTransport::useScriptedNetwork() {
    // Made before the network and, being declared before it, destroyed after it.
    m_secrets = std::make_unique<SecretsEnvironment>();
    m_network = std::make_unique<ScriptedNetwork>();
}

bool OneShotTransport::start(SimulatedReceiver& sim) {
    return m_network != nullptr ? sim.attach(*m_network) : sim.start();
}

TaviResult OneShotTransport::run(const std::vector<std::string>& arguments, const TaviRunOptions& options) {
    if (m_network == nullptr) {
        return runTavi(arguments, options);
    }
    // A failure here is recorded, but the run still goes on without the input.
    EXPECT_TRUE(options.input.empty()) << "an in-process run reads no standard input";
    InProcessResult ran = runInProcess(*m_network, arguments);
    m_lastRunMicros = ran.micros;
    TaviResult result;
    result.out = ran.out;
    result.err = ran.err;
    result.status = ran.status;
    return result;
}
