#ifndef KROWBASE_H
#define KROWBASE_H

#include <string>

#include "KRowMessages.h"
#include "ktab/TableProtocolBase.h"

// Base of the receivers that speak the KRow table protocol: the table protocol's ports,
// framing, password change and shared tables (TableProtocolBase), with a 16-route PID table
// whose one message carries a streaming mode and one stream destination, an IP-remap enable
// word that can also switch on multicast source remapping, and no cipher key or key server.
// It is no KTab receiver: the families share a base, neither derives from the other.
class KRowBase : public TableProtocolBase {
public:
    KRowBase();
    explicit KRowBase(unsigned char* packet);  // the packet is not read

    bool login(const std::string& password) override;

protected:
    int pidRoutes() const override;
    // The table protocol's fixed parameters; then a K83M29 whose DSP firmware is older than
    // 2.10 loses multicast source remapping for good.
    bool setFixedParameters(unsigned char* buffer) override;

    bool readPIDTable() override;
    bool readIPRemapRules() override;
    bool applyPIDConfig() override;
    bool applyIPRemapRules() override;
};

#endif
