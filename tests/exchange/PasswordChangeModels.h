#ifndef TESTS_EXCHANGE_PASSWORDCHANGEMODELS_H
#define TESTS_EXCHANGE_PASSWORDCHANGEMODELS_H

// A model object of each family that changes passwords, with its password change in buffers
// of the test's. Built in a unit of its own: the library's KTab model table and the simulated
// receivers both have a KTabFamily.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Receiver.h"

// What the buffers hold before the change, so that a change that never wrote them does not
// pass for one that wiped them.
const unsigned char UNUSED_BYTE = 0xA5;

class PasswordChangeModel {
public:
    virtual ~PasswordChangeModel() = default;
    virtual Receiver& receiver() = 0;
    // The family's password change in a record and a message of the test's, both filled with
    // UNUSED_BYTE first; their bytes afterwards go to record and message.
    virtual bool changePasswordIn(const char* password, const unsigned char* key, std::vector<uint8_t>& record,
                                  std::vector<uint8_t>& message) = 0;
};

// An object of the model class of modelCode (R_K62M20, R_K83M29, R_K62M26, R_K41M09 or R_K83M42)
// as the login command has one: built from packet (the status packet, or a K83Base model's
// discovery reply), at ip, in remote mode. Null for any other code.
std::unique_ptr<PasswordChangeModel> openPasswordChangeModel(int modelCode, unsigned char* packet,
                                                             const std::string& ip);

#endif
