#ifndef TESTS_SUPPORT_ONESHOTTRANSPORT_H
#define TESTS_SUPPORT_ONESHOTTRANSPORT_H

// How a test runs tavi one-shot against its simulated receivers: the built binary over loopback
// sockets, or, once useScriptedNetwork() is called, the program in this process on a scripted
// network, where a receiver's time-outs cost virtual time only. One test body serves both, so a
// case that only waits out time-outs runs in process and a few like it keep the binary honest.

#include <memory>
#include <string>
#include <vector>

#include "ScriptedNetwork.h"
#include "SimulatedReceiver.h"
#include "support/SecretsEnvironment.h"
#include "support/TaviRun.h"

class OneShotTransport {
public:
    OneShotTransport() = default;
    // In process, every scripted socket must be closed by then.
    ~OneShotTransport();
    OneShotTransport(const OneShotTransport&) = delete;
    OneShotTransport& operator=(const OneShotTransport&) = delete;

    // REQUIRES: no receiver started yet.
    void useScriptedNetwork();

    bool start(SimulatedReceiver& sim);
    // In process, standard input is not read: options.input must be empty.
    TaviResult run(const std::vector<std::string>& arguments, const TaviRunOptions& options = TaviRunOptions());
    // What the last run took on the scripted network's clock (0 on loopback).
    long long lastRunMicros() const { return m_lastRunMicros; }
    // REQUIRES: useScriptedNetwork() was called.
    ScriptedNetwork& scriptedNetwork() { return *m_network; }

private:
    std::unique_ptr<SecretsEnvironment> m_secrets;
    std::unique_ptr<ScriptedNetwork> m_network;
    long long m_lastRunMicros = 0;
};

// A fixture's cases in process: Fixture runs them through its member `transport`, which
// otherwise runs the built binary over loopback.
template <class Fixture>
class InProcess : public Fixture {
protected:
    InProcess() { this->transport.useScriptedNetwork(); }
};

#endif
