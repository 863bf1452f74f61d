/*
 * Supplies the exchanges that KTab receivers share on top of TableProtocolBase: login, the key
 * settings and the RF group. Login is a PID table read request handed to loginByRead. The key
 * settings run as step tables that pair a parameter with the method for its message, in the order
 * listed.
 */
#include "KTabBase.h"

#include "KTabAttributes.h"
#include "WireFormat.h"

KTabBase::KTabBase() = default;

KTabBase::KTabBase(unsigned char*) : KTabBase() {}

int KTabBase::pidRoutes() const {
    return KTAB_PID_ROUTES;
}

void KTabBase::initAttributeTable(unsigned blocks) {
    // The attribute words are written before initAttributes, which sets up the value objects from
    // them.
    writeKTabAttributes(parameterMask, blocks);
    Receiver::initAttributes();
}

bool KTabBase::login(const std::string& password) {
    KTabPIDMSG request{};
    put16(request.Opcode, TABLE_OP_READ);
    return loginByRead(password, request, PID_CONFIG_PORT, sizeof(KTabPIDMSG));
}

bool KTabBase::applyKeySettings() {
    static const ExchangeStep<KTabBase> KEY_STEPS[] = {
        {CIPHER_SABER_ITERATIONS, &KTabBase::applyCipherSaber},
        {CS_SERVER_IP, &KTabBase::applyCSServer},
    };
    return applySteps(KEY_STEPS);
}

bool KTabBase::readKeySettings() {
    static const ExchangeStep<KTabBase> KEY_STEPS[] = {
        {CIPHER_SABER_ITERATIONS, &KTabBase::readCipherSaber},
        {CS_SERVER_IP, &KTabBase::readCSServer},
    };
    return readSteps(KEY_STEPS);
}

bool KTabBase::applyRFSettings(const ParameterGroup& rfParams, uint8_t viterbiRate) {
    return sendGroup<K62RFConfigMSG>(rfParams, I_RF_PORT, [this, &rfParams, viterbiRate](K62RFConfigMSG& msg) {
        // Checked before the build, since buildRFMessage itself does not test for missing values.
        if (!groupKnown(rfParams)) {
            return false;
        }
        buildRFMessage(store(), msg, viterbiRate);
        return true;
    });
}

void KTabBase::clear(bool clear_network) {
    TableProtocolBase::clear(clear_network);
    // A key file named "0" is no key file: a cleared receiver keeps its key.
    setParameter(CIPHER_SABER_KEY_FILE, "");
}
