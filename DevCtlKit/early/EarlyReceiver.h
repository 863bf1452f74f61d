#ifndef EARLYRECEIVER_H
#define EARLYRECEIVER_H

#include <string>

#include "ExchangeReceiver.h"
#include "ReceiverModelRow.h"

// A model of the early generation: known by its status packet, shown, never configured or
// polled. It has no configuration port, no list, no password check and no reset.
struct EarlyModelRow : ReceiverModelRow {
    int pidListSize;
};

// The one implementation of the early models; each model is a row of EarlyModels.h.
class EarlyReceiver : public ExchangeReceiver {
public:
    // The packet buffer holds at least EARLY_STATUS_SIZE bytes.
    EarlyReceiver(const EarlyModelRow& row, unsigned char* packet);

    bool connected(int timeout) override;
    bool apply(ReceiverParameter ParameterName) override;
    void clear(bool clear_network) override;
    bool reset() override;
    bool readCurrentSettings() override;
    bool changePassword(char* password, unsigned char* key) override;

    int typeIDCode() override;
    int receiverTypeCode() override;

protected:
    void initAttributes() override;
    bool setFixedParameters(unsigned char* buffer) override;
    bool createIndexedParameters() override;
    bool checkStatusPacket(std::string ip, unsigned char* buffer) override;
    bool checkStatusPacket(std::string ip, unsigned char* buffer, size_t length) override;
    std::string fixedParamFromStatus(ReceiverParameter p, unsigned char* buffer) override;
    std::string dynamicParamFromStatus(ReceiverParameter p, unsigned char* buffer, int index) override;
    int numConfigPorts() override;
    uint16_t configPort(int i, ParameterSet parameter_set) override;

private:
    const EarlyModelRow& m_row;
};

// The bytes of a status packet an early model reads: its device code at 32, its MAC at 48-53.
const size_t EARLY_STATUS_SIZE = 54;

#endif
