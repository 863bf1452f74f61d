#ifndef KTABBASE_H
#define KTABBASE_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "TableProtocolBase.h"

// Base of every receiver that speaks the KTab table protocol: the login by a signed read of
// the 32-route PID table, that table's message with its per-PID routing, the IP-remap table,
// the cipher key and key server, and the K62 RF message. What the KRow protocol shares is TableProtocolBase.
// Family bases add the size and the identity fields of their status packet, its decoding, the
// RF rate byte and their models' attribute words.
class KTabBase : public TableProtocolBase {
public:
    KTabBase();
    explicit KTabBase(unsigned char* packet);  // the packet is not read

    bool login(const std::string& password) override;
    void clear(bool clear_network) override;

protected:
    int pidRoutes() const override;

    // A model's attribute words from the blocks of its table (KTabAttributes.h), every other
    // word 0, then the value objects.
    void initAttributeTable(unsigned blocks);

    bool readPIDTable() override;
    bool readIPRemapRules() override;
    // The cipher key and the key server, where the model has them.
    bool readKeySettings() override;
    bool readCipherSaber();
    bool readCSServer();

    bool applyPIDConfig() override;
    bool applyIPRemapRules() override;
    bool applyKeySettings() override;
    // The cipher write sends a new key only from a named key file whose digest holds; the
    // iterations go out as 1 to 99.
    bool applyCipherSaber();
    bool applyCSServer();

    // Sends the family's RF group with its rate byte, then commits it; sends nothing and
    // answers false while a member has neither a pending nor a current value.
    bool applyRFSettings(const ParameterGroup& rfParams, uint8_t viterbiRate);

private:
    // A read of a message whose reply may carry key bytes: the request with its opcode, the
    // reply of the same layout; every received byte is wiped once copied.
    template <class Message>
    bool readSecretTable(int portIndex, uint16_t opcode, Message& reply);
};

#endif
