/*
 * Keeps a copy of each environment variable in NAMES, unsets it, and restores it when the object
 * goes. The constructor fills saved in the order of NAMES, so the destructor pairs the two by
 * index. What set gives a variable in NAMES lasts only until then.
 */
#ifndef SECRETSENVIRONMENT_H
#define SECRETSENVIRONMENT_H

#include <array>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "ReceiverSecrets.h"

// Clears the receiver-secret overrides for one test and puts back what the caller's environment held.
class SecretsEnvironment {
public:
    SecretsEnvironment() {
        for (const char* name : NAMES) {
            const char* value = getenv(name);
            saved.push_back(value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
    }
    ~SecretsEnvironment() {
        for (size_t i = 0; i < NAMES.size(); ++i) {
            // An unset variable was saved as nullopt, apart from one set to an empty string, so
            // each comes back as it was.
            if (saved[i]) {
                setenv(NAMES[i], saved[i]->c_str(), 1);
            } else {
                unsetenv(NAMES[i]);
            }
        }
    }
    void set(const char* name, const std::string& value) { setenv(name, value.c_str(), 1); }

private:
    static constexpr std::array<const char*, 5> NAMES = {
        ReceiverSecrets::TRANSPORT_KEY_VARIABLE, ReceiverSecrets::KEY_STEP_VARIABLE,
        ReceiverSecrets::RESET_WORD_VARIABLE, ReceiverSecrets::DOWNLOAD_TOKEN_VARIABLE,
        ReceiverSecrets::FACTORY_RESET_CODE_VARIABLE};
    std::vector<std::optional<std::string>> saved;
};

#endif
