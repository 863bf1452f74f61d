// Every K83Base exchange against a receiver that answers it badly: silent, short or long by a
// byte, noise of the reply's length, or an empty datagram. Each case must fail (the
// program-information walk answers true whatever its requests gave, and is held to the values
// alone) at the cost of its tries, send exactly those, leave every current value as it was and
// close what it opened. Both matrices run on the scripted network; a small real set runs on
// loopback UDP.
//
// Once the library holds its values the receiver changes every one of its own, so a reply
// taken that should not have been shows as a changed value. A write is acknowledged, and a
// program's information answered, by any datagram that echoes the opcode, so a reply that is
// merely short or long is no fault to those; a status poll and a login take one that also
// holds the whole status layout, so only a long one is no fault there. The network write is
// faulted twice: at its acknowledgement, and after it at the re-contact, whose identify reply
// must be exact.
//
// Then every exchange against every kind of faultKinds() (tests/support/FaultMatrix.h): a late
// first reply, every reply twice, copies of the reply from strangers instead of it or before
// it, and a flood of them; each ends in time and takes no reply but its own (a late reply to an
// earlier try of the same exchange counts, as the receiver has acted on the same message; a
// reply to an earlier exchange never does, nor a late one to the link check's single wait).

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "K83SimSdt.h"
#include "K83TestModel.h"
#include "MessageRandom.h"
#include "ValueEnums.h"
#include "support/FaultMatrix.h"

namespace {

using namespace faultmatrix;

const char* const LOGIN_PASSWORD = "secret";
const int LINK_TIMEOUT_MS = 4000;
// One identify exchange of the re-contact.
const int RECONTACT_WAIT_MS = 2000;
const uint16_t VIDEO_PROGRAM = 101;
// The link check waits once; the re-contact, after the acknowledged write, makes two identify
// exchanges, before and after the sockets reopen; a program's information and then the SDT's
// first section go unanswered.
const Budget LINK_CHECK = {1, LINK_TIMEOUT_MS};
const Budget K83_RECONTACT = {1 + 2, 2 * RECONTACT_WAIT_MS};
const Budget PROGRAM_INFO_AND_SDT = {2 * TRIES, 2 * TRIES * CONFIG_TRY_MS};

enum class ReplyCheck {
    EXACT,   // only a reply of the exact size and form counts
    LAYOUT,  // a datagram that echoes the opcode and holds at least the whole status layout counts
    OPCODE,  // any datagram that echoes the request's opcode counts
};

// An exchange every family has, run on the K83 object.
std::function<bool(OpenK83&)> onReceiver(bool (*run)(Receiver&)) {
    return [run](OpenK83& m) { return run(m.receiver()); };
}

bool applied(OpenK83& m, const std::function<bool(K83Base&)>& change) {
    return change(m.receiver()) && m.receiver().apply(ALL_PARAMETERS);
}

bool applyNetwork(OpenK83& m) {
    return applied(m, [](K83Base& r) { return r.setParameter(SUBNET_MASK, "255.255.255.0"); });
}

bool applyList(OpenK83& m) {
    return applied(m, [](K83Base& r) {
        return r.hasParameter(VPROGRAM_NUMBER) ? r.setIndexedParameter(VPROGRAM_NUMBER, 1, "102")
                                               : r.setIndexedParameter(PID, 1, "302");
    });
}

bool applyRemap(OpenK83& m) {
    return applied(m, [](K83Base& r) { return r.setIndexedParameter(ORIGINAL_IP, 1, "239.9.9.9"); });
}

struct Exchange {
    const char* name;
    std::function<bool(OpenK83&)> run;
    ReplyCheck check;
    Budget unanswered;                 // the requests and waits of the exchange when nothing answers
    std::vector<const char*> models;  // those it runs on
    int faultsFromReply = 1;           // the reply of the command port the faults start at
    bool reportsFailure = true;
};

const char* const MAIN_MODEL = "K83M41";        // video programs, the 16-byte remapping rules
const char* const GATEWAY_MODEL = "K83M36";     // the 26-byte remapping rules
const char* const PID_LIST_MODEL = "K83M33";    // the forwarding list of 16 PIDs

const Exchange EXCHANGES[] = {
    {"StatusPoll",
     [](OpenK83& m) {
         bool polled = m.receiver().getStatus();
         // A poll that took a bad reply would show in the decoded values.
         m.receiver().updateStatus();
         return polled;
     },
     ReplyCheck::LAYOUT, STATUS_POLL, {MAIN_MODEL}},
    {"Login", [](OpenK83& m) { return m.receiver().login(LOGIN_PASSWORD); }, ReplyCheck::LAYOUT, STATUS_POLL,
     {MAIN_MODEL}},
    {"LinkCheck", [](OpenK83& m) { return m.receiver().connected(LINK_TIMEOUT_MS); }, ReplyCheck::EXACT, LINK_CHECK,
     {MAIN_MODEL}},
    {"NetworkRead", [](OpenK83& m) { return m.readNetwork(); }, ReplyCheck::EXACT, CONFIG_EXCHANGE, {MAIN_MODEL}},
    {"RFRead", [](OpenK83& m) { return m.readRF(); }, ReplyCheck::EXACT, CONFIG_EXCHANGE, {MAIN_MODEL}},
    {"RemapRead", [](OpenK83& m) { return m.readRemapRules(); }, ReplyCheck::EXACT, CONFIG_EXCHANGE,
     {MAIN_MODEL, GATEWAY_MODEL}},
    {"ListRead", [](OpenK83& m) { return m.readList(); }, ReplyCheck::EXACT, CONFIG_EXCHANGE,
     {MAIN_MODEL, PID_LIST_MODEL}},
    // One video program's information, then the SDT's first section, both unanswered.
    {"ProgramInfo", [](OpenK83& m) { return m.receiver().readStreamInfo(); }, ReplyCheck::OPCODE,
     PROGRAM_INFO_AND_SDT, {MAIN_MODEL}, 1, false},
    {"SdtRead", [](OpenK83& m) { return m.receiver().readProgramNames(); }, ReplyCheck::EXACT, CONFIG_EXCHANGE,
     {MAIN_MODEL}},
    {"RFWrite", onReceiver(applyTunerChange), ReplyCheck::OPCODE, CONFIG_EXCHANGE, {MAIN_MODEL}},
    {"NetworkWrite", applyNetwork, ReplyCheck::OPCODE, CONFIG_EXCHANGE, {MAIN_MODEL}},
    // Acknowledged, then two identify exchanges of 2 s, before and after the sockets reopen.
    {"NetworkRecontact", applyNetwork, ReplyCheck::EXACT, K83_RECONTACT, {MAIN_MODEL}, 2},
    {"ListWrite", applyList, ReplyCheck::OPCODE, CONFIG_EXCHANGE, {MAIN_MODEL, PID_LIST_MODEL}},
    {"RemapWrite", applyRemap, ReplyCheck::OPCODE, CONFIG_EXCHANGE, {MAIN_MODEL, GATEWAY_MODEL}},
    {"PasswordChange", onReceiver(changeToNewPassword), ReplyCheck::OPCODE, CONFIG_EXCHANGE, {MAIN_MODEL}},
    {"Reset", onReceiver(resetReceiver), ReplyCheck::OPCODE, CONFIG_EXCHANGE, {MAIN_MODEL}},
};

// The shared faults, and an empty datagram, which ends a read's try and is discarded elsewhere.
const std::vector<Fault>& k83Faults() {
    static const std::vector<Fault> all = [] {
        std::vector<Fault> faultsHere = faults();
        faultsHere.push_back(fault("Empty", [](SimFaults& f) { f.truncateBy = std::numeric_limits<size_t>::max(); }));
        return faultsHere;
    }();
    return all;
}

// Whether the fault only makes a reply shorter or longer, with its opcode still in it (the
// acknowledgement, of four bytes, is the shortest reply).
bool onlyResizes(const SimFaults& f) {
    const size_t opcodeBytes = 2;
    return !f.silent && !f.garbage && f.truncateBy <= k83size::ACK - opcodeBytes && (f.truncateBy > 0 || f.extendBy > 0);
}

struct Case {
    const char* model;
    const Exchange* exchange;
    const Fault* fault;
};

std::vector<Case> allCases() {
    std::vector<Case> cases;
    for (const Exchange& exchange : EXCHANGES) {
        for (const char* model : exchange.models) {
            for (const Fault& f : k83Faults()) {
                const bool lengthens = onlyResizes(f.faults) && f.faults.truncateBy == 0;
                if ((exchange.check == ReplyCheck::OPCODE && onlyResizes(f.faults)) ||
                    (exchange.check == ReplyCheck::LAYOUT && lengthens)) {
                    continue;
                }
                cases.push_back({model, &exchange, &f});
            }
        }
    }
    return cases;
}

// What the receiver holds before the library has read it.
void describe(K83SimState& s) {
    s.forwarding.mode = 1;
    if (s.model.pidList) {
        s.forwarding.entries[0] = {GENERIC_MPE, 0, 300, {}, 0, 0, {}};
        s.forwarding.entries[1] = {GENERIC_MPE, 0, 301, {}, 0, 0, {}};
    } else {
        s.forwarding.entries[0] = {VIDEO_STREAM, 0x0001, VIDEO_PROGRAM, {239, 0, 0, 1}, 1234, 4, {100, 101}};
    }
    s.programInfo[VIDEO_PROGRAM].pmtPid = 200;
    s.programInfo[VIDEO_PROGRAM].videoPid = 100;
    s.remap.enable = 1;
    s.remap.rules[0] = {1, 5, {239, 1, 1, 1}, {239, 2, 2, 2}, {255, 255, 255, 255}, {127, 0, 0, 1}, 1000, 2000, 0};
}

// Every value the receiver reports from now on differs from what the library read.
void changeEverything(K83SimState& s) {
    s.status.cnRatio = 150;
    s.status.signalLevel = -60;
    s.status.temperature = 45;
    s.status.counters[0] = 99;
    s.rf.symbolRate = 22000;
    s.rf.frequency = 11000;
    s.rf.lnbConfig = 0x02;
    s.network.mask = {255, 255, 0, 0};
    s.network.gateway = {127, 0, 0, 9};
    s.network.flags = 0x0004;
    s.forwarding.mode = 2;
    s.forwarding.entries[0].number = 303;
    s.forwarding.entries[0].pids[0] = 102;
    s.forwarding.entries[2] = {GENERIC_MPE, 0, 304, {}, 0, 0, {}};
    s.programInfo[VIDEO_PROGRAM].pmtPid = 201;
    s.programInfo[VIDEO_PROGRAM].videoPid = 110;
    s.remap.enable = 0;
    s.remap.rules[0].ttl = 9;
    s.remap.rules[0].newPort = 3000;
    s.sdt = {K83SimSdt::section(0, 0, {{VIDEO_PROGRAM, 1, "Provider", "News", false}})};
}

// A simulated receiver of the model as describe() leaves it, on the scripted network given
// (none: on loopback UDP), and the library's object of it with its command socket open.
class K83Link {
public:
    K83Link(const char* modelName, ScriptedNetwork* network) : network(network) {
        K83SimConfig config;
        config.model = modelName;
        config.password = LOGIN_PASSWORD;
        config.followAddressChange = false;
        sim = std::make_unique<SimulatedK83Receiver>(config);
        sim->update(describe);
        started = network != nullptr ? sim->attach(*network) : sim->start();
        reply = sim->discoveryReplyNow();
        reply.resize(STATUS_PACKET_SIZE);
        model = openK83(modelName, reply.data(), sim->address());
    }
    ~K83Link() {
        model.reset();
        setMessageRandomSequence({});
    }
    bool connect() {
        QUELO_ERRORS error = Q_ERROR_FAILED;
        return model->receiver().connect(LINK_TIMEOUT_MS, error, false) && error == Q_ERROR_SUCCESS;
    }
    // Linked, logged in, read back and with its status decoded (after the read-back, which gives
    // the L-band frequency the status is shown against).
    ::testing::AssertionResult ready() {
        if (!started || model == nullptr) {
            return ::testing::AssertionFailure() << "not started: " << sim->error();
        }
        K83Base& r = receiver();
        if (!connect() || !r.login(LOGIN_PASSWORD) || !r.readCurrentSettings() || !r.getStatus()) {
            return ::testing::AssertionFailure() << "not linked, logged in and read back";
        }
        r.updateStatus();
        return ::testing::AssertionSuccess();
    }
    K83Base& receiver() { return model->receiver(); }
    CaseNetwork where() const { return CaseNetwork(network); }

    ScriptedNetwork* network;
    std::unique_ptr<SimulatedK83Receiver> sim;
    std::vector<unsigned char> reply;
    std::unique_ptr<OpenK83> model;
    bool started = false;
};

// An exchange of the table as the shared case bodies run it: every one goes to the one command
// port; the tries of two seconds are the polls'.
ExchangeUnderTest onCommandPort(K83Link& link, const Exchange& e, bool twoSecondTries) {
    return {link.sim->commandPort(), [&link, &e] { return e.run(*link.model); }, twoSecondTries, e.unanswered};
}

// The matrices, with the link of their case.
template <class Case, bool ON_LOOPBACK = false>
class K83Matrix : public MatrixFixture<Case, ON_LOOPBACK> {
public:
    K83Link& linkTo(const char* model) {
        link = std::make_unique<K83Link>(model, this->net.get());
        return *link;
    }

    std::unique_ptr<K83Link> link;

protected:
    void unlinkCase() override {
        if (link) {
            link->receiver().disconnect();
        }
    }
};

// Every exchange against the kinds of faultKinds(), on the main model. The status poll and the
// login wait two seconds a try; the link check waits once, so a late reply leaves it
// unanswered; the re-contact waits two seconds an identify exchange, faulted from its second
// reply as above. The program-information walk answers true whatever it was answered, and both
// walks rebuild the guide from their answers: they are held to the values they show.
struct KindExchange {
    const char* name;
    const Exchange* exchange;
    bool twoSecondTries;
    KindShape shape;
};

const std::vector<ReceiverParameter> GUIDE = {PROGRAM_GUIDE_PROGRAM_NUMBER, PROGRAM_GUIDE_PROGRAM_NAME,
                                              PROGRAM_GUIDE_PROGRAM_TYPE};

KindShape kindShapeOf(const Exchange& e) {
    const std::string name = e.name;
    KindShape shape;
    shape.faultsFrom = e.faultsFromReply;
    shape.reportsFailure = e.reportsFailure;
    if (name == "LinkCheck") {
        shape.tryMs = LINK_TIMEOUT_MS;
        shape.singleWait = true;
    } else if (name == "NetworkRecontact") {
        shape.tryMs = RECONTACT_WAIT_MS;
    } else if (name == "ProgramInfo" || name == "SdtRead") {
        shape.rebuilt = GUIDE;
        for (int i = 0; i < REBUILT_ENTRIES_CHECKED; ++i) {
            shape.unansweredRebuilt.insert(shape.unansweredRebuilt.end(), {"0", "", "Unknown Service Type"});
        }
    }
    return shape;
}

const std::vector<KindExchange>& kindExchanges() {
    static const std::vector<KindExchange> all = [] {
        std::vector<KindExchange> chosen;
        for (const Exchange& e : EXCHANGES) {
            const std::string name = e.name;
            chosen.push_back({e.name, &e, name == "StatusPoll" || name == "Login", kindShapeOf(e)});
        }
        return chosen;
    }();
    return all;
}

using K83FaultMatrix = K83Matrix<Case>;
using K83FaultKindMatrix = K83Matrix<KindCase<KindExchange>>;
using K83FaultMatrixNet = K83Matrix<Case, true>;
using K83FaultKindMatrixNet = K83Matrix<KindCase<KindExchange>, true>;

std::string nameOf(const Case& c) {
    return std::string(c.model) + "_" + c.exchange->name + "_" + c.fault->name;
}

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    return nameOf(info.param);
}

// Names a failed case by its name rather than its bytes.
void PrintTo(const Case& c, std::ostream* out) {
    *out << nameOf(c);
}

template <class Fixture>
void faultCase(Fixture& f) {
    const Case& c = f.GetParam();
    K83Link& link = f.linkTo(c.model);
    ASSERT_TRUE(link.ready());
    KindShape shape;
    shape.faultsFrom = c.exchange->faultsFromReply;
    shape.reportsFailure = c.exchange->reportsFailure;
    runFaultCase(onCommandPort(link, *c.exchange, false), *c.fault, *link.sim, link.receiver(), link.where(),
                 [&] { link.sim->update(changeEverything); }, shape);
}

template <class Fixture>
void kindCase(Fixture& f) {
    const KindExchange& chosen = *f.GetParam().exchange;
    K83Link& link = f.linkTo(MAIN_MODEL);
    ASSERT_TRUE(link.ready());
    runKindCase(onCommandPort(link, *chosen.exchange, chosen.twoSecondTries), *f.GetParam().kind, *link.sim,
                link.receiver(), link.where(), [&] { link.sim->update(changeEverything); }, {}, chosen.shape);
}

// The real set, on the main model: a silent configuration exchange and status poll, and the
// kinds on the first.
const char* const REAL_CONFIG_EXCHANGE = "RFWrite";

std::vector<Case> realSilentCases() {
    std::vector<Case> cases;
    for (const Case& c : allCases()) {
        const std::string exchange = c.exchange->name;
        if (std::string(c.model) == MAIN_MODEL && c.fault->faults.silent &&
            (exchange == REAL_CONFIG_EXCHANGE || exchange == "StatusPoll")) {
            cases.push_back(c);
        }
    }
    return cases;
}

}  // namespace

TEST_P(K83FaultMatrix, FailsInBudgetChangesNothingAndClosesWhatItOpened) { faultCase(*this); }
INSTANTIATE_TEST_SUITE_P(K83, K83FaultMatrix, ::testing::ValuesIn(allCases()), caseName);

TEST_P(K83FaultKindMatrix, EndsInTimeAndTakesOnlyItsOwnReply) { kindCase(*this); }
INSTANTIATE_TEST_SUITE_P(K83, K83FaultKindMatrix, ::testing::ValuesIn(kindCasesOf(kindExchanges())),
                         kindCaseName<KindExchange>);

TEST_P(K83FaultMatrixNet, FailsInTimeChangesNothingAndClosesWhatItOpened) { faultCase(*this); }
INSTANTIATE_TEST_SUITE_P(K83, K83FaultMatrixNet, ::testing::ValuesIn(realSilentCases()), caseName);

TEST_P(K83FaultKindMatrixNet, EndsInTimeAndTakesOnlyItsOwnReply) { kindCase(*this); }
INSTANTIATE_TEST_SUITE_P(K83, K83FaultKindMatrixNet,
                         ::testing::ValuesIn(kindCasesOf(kindExchanges(), REAL_CONFIG_EXCHANGE)),
                         kindCaseName<KindExchange>);

TEST(K83ReconnectNet, DescriptorsStayFlatOverAThousandReconnects) {
    SecretsEnvironment secrets;
    K83Link link(MAIN_MODEL, nullptr);
    ASSERT_TRUE(link.started) << link.sim->error();
    ASSERT_NE(link.model, nullptr);
    ASSERT_TRUE(link.connect());
    EXPECT_TRUE(reconnectsKeepDescriptors(link.receiver(), 1000));
}
