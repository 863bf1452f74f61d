// The K83Base family's waits on the scripted network's virtual clock: the busy guard's pauses,
// the program-name walk's pause before it asks a section again and the budget that ends that
// walk, and the tries of an unanswered section. Each ends after exactly the virtual time its
// rule gives, and none of them waits in real time.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "K83SimSdt.h"
#include "K83TestModel.h"
#include "ScriptedNetwork.h"
#include "k83/K83BusyGuard.h"
#include "support/VirtualTime.h"

namespace {

using Bytes = std::vector<uint8_t>;

const char ADDRESS[] = "127.0.0.2";
const uint16_t GET_PSI = 0x8008;

// Another exchange holds the counter for so many of the guard's pauses, then ends.
TEST(K83BusyGuard, WaitsTenSecondsAtATimeUntilTheOtherExchangeEnds) {
    for (int held : {0, 1, 3}) {
        SCOPED_TRACE(held);
        int counter = held > 0 ? 1 : 0;
        ScriptedNetwork network;
        int pauses = 0;
        network.afterEachPause([&] {
            if (++pauses == held) {
                --counter;
            }
        });
        const long long begun = network.nowMicros();
        {
            K83BusyGuard guard(counter);
            EXPECT_EQ(counter, 1);
            EXPECT_EQ(pauses, held);
            EXPECT_EQ(network.nowMicros() - begun, held * K83BusyGuard::PAUSE_MICROS);
        }
        EXPECT_EQ(counter, 0);
    }
}

// A K83M41 linked on the scripted network, whose receiver answers the SDT request with what
// the test's sections give for the section asked (nothing: silence).
class K83Waits : public ::testing::Test {
protected:
    void SetUp() override {
        reply = discoveryReplyOf("K83M41");
        model = openK83("K83M41", reply.data(), ADDRESS);
        ASSERT_NE(model, nullptr);
        network.respond([this](ScriptedNetwork& net, const ScriptedNetwork::Sent& sent) {
            if (sent.bytes.size() >= 6 && (sent.bytes[0] << 8 | sent.bytes[1]) == GET_PSI && sections) {
                Bytes section = sections(static_cast<unsigned>(sent.bytes[4] << 8 | sent.bytes[5]));
                if (!section.empty()) {
                    net.deliver(sent.fd, section, sent.to, sent.port);
                }
            }
        });
        QUELO_ERRORS error = Q_ERROR_SUCCESS;
        ASSERT_TRUE(model->receiver().connect(4000, error, false));
    }

    std::vector<long long> sdtRequestTimes() const {
        std::vector<long long> times;
        for (const ScriptedNetwork::Sent& sent : network.sent()) {
            if (sent.bytes.size() >= 2 && (sent.bytes[0] << 8 | sent.bytes[1]) == GET_PSI) {
                times.push_back(sent.atMicros);
            }
        }
        return times;
    }
    std::string guideNumber(int entry) {
        return model->receiver().getIndexedParameter(PROGRAM_GUIDE_PROGRAM_NUMBER, entry, CURRENT).getM_value();
    }

    ScriptedNetwork network;
    std::vector<unsigned char> reply;
    std::unique_ptr<OpenK83> model;
    std::function<Bytes(unsigned asked)> sections;
};

// Only section 1 ever comes: each request after the first follows a pause of 100 ms, and the
// walk ends at the first reply more than its 5 seconds after it began. Not a failure.
TEST_F(K83Waits, AWalkGivenOtherSectionsEndsWhenItsBudgetRunsOut) {
    sections = [](unsigned) { return K83SimSdt::section(1, 1, {{5, 1, "A", "a", false}}); };
    const long long begun = network.nowMicros();
    EXPECT_TRUE(model->receiver().readProgramNames());
    std::vector<long long> times = sdtRequestTimes();
    ASSERT_EQ(times.size(), 52u);
    for (size_t i = 0; i < times.size(); ++i) {
        EXPECT_EQ(times[i] - begun, static_cast<long long>(i) * K83Base::SECTION_RETRY_PAUSE_MICROS) << i;
    }
    EXPECT_EQ(network.nowMicros() - begun, virtualtime::K83_WALK_OUT_OF_TURN);
}

// An unanswered section costs four tries of a second each, fails the walk and resets the guide
// that the walk before it filled.
TEST_F(K83Waits, AnUnansweredSectionEndsTheWalkAfterFourTries) {
    sections = [](unsigned asked) {
        return asked == 0 ? K83SimSdt::section(0, 0, {{5, 1, "A", "a", false}}) : Bytes();
    };
    ASSERT_TRUE(model->receiver().readProgramNames());
    ASSERT_EQ(guideNumber(0), "5");

    sections = [](unsigned) { return Bytes(); };
    const size_t before = sdtRequestTimes().size();
    const long long begun = network.nowMicros();
    EXPECT_FALSE(model->receiver().readProgramNames());
    std::vector<long long> times = sdtRequestTimes();
    ASSERT_EQ(times.size() - before, 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(times[before + i] - begun, static_cast<long long>(i) * virtualtime::EXCHANGE_TRY) << i;
    }
    EXPECT_EQ(network.nowMicros() - begun, virtualtime::UNANSWERED_EXCHANGE);
    EXPECT_EQ(guideNumber(0), "0");
}

}  // namespace
