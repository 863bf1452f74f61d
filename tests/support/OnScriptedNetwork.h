#ifndef TESTS_SUPPORT_ONSCRIPTEDNETWORK_H
#define TESTS_SUPPORT_ONSCRIPTEDNETWORK_H

#include <gtest/gtest.h>

#include "MessageRandom.h"
#include "Password.h"
#include "ScriptedNetwork.h"
#include "support/SecretsEnvironment.h"

// A fixture whose model objects talk to simulated receivers on the scripted network. Its
// members are made before the derived fixture's receivers and objects and go after them; by
// then every scripted socket must be closed, and the credentials and message randoms the test
// left are wiped.
template <class Base = ::testing::Test>
class OnScriptedNetwork : public Base {
protected:
    ~OnScriptedNetwork() override {
        EXPECT_EQ(net.openSockets(), 0u) << "a scripted socket was left open";
        wipeCredentials(&m_sec);
        setMessageRandomSequence({});
    }

    SecretsEnvironment secrets;  // the built-in transport key, step and reset word on both sides
    ScriptedNetwork net;
};

#endif
