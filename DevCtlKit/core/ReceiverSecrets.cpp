/*
 * Supplies each value from its environment variable or, when that is unset, from a built-in byte
 * array. The getters share readSetting, which fills the caller's buffer and answers whether it
 * could; they differ in variable, default and size. Nothing is cached, so each call reads the
 * environment again.
 */
#include "ReceiverSecrets.h"

#include <cstdlib>
#include <cstring>

#include "LibraryReport.h"
#include "WireFormat.h"

namespace {

const unsigned char DEFAULT_TRANSPORT_KEY[TRANSPORT_KEY_SIZE] = {
    0x5d, 0x0f, 0x3a, 0x7c, 0x91, 0xe2, 0xb4, 0x68, 0xc3, 0xa0, 0x5e, 0x17, 0xf8, 0x4b, 0x2d, 0x69,
};
const unsigned char DEFAULT_KEY_STEP[4] = {0x7f, 0x4a, 0x7c, 0x15};
const unsigned char DEFAULT_RESET_WORD[RESET_WORD_SIZE] = {0x52, 0x53, 0x45, 0x54};
// "TVDLMODE1" in ASCII.
const unsigned char DEFAULT_DOWNLOAD_TOKEN[DOWNLOAD_TOKEN_SIZE] = {0x54, 0x56, 0x44, 0x4c, 0x4d, 0x4f, 0x44, 0x45, 0x31};
// "FACT" in ASCII.
const unsigned char DEFAULT_FACTORY_RESET_CODE[FACTORY_RESET_CODE_SIZE] = {0x46, 0x41, 0x43, 0x54};

// The default when the variable is unset, else its hex bytes; false, once reported, when malformed.
bool readSetting(const char* variable, const unsigned char* defaultBytes, size_t size, unsigned char* out) {
    const char* text = getenv(variable);
    // Only an unset variable selects the default; one set to an empty text goes on to the parser.
    if (text == nullptr) {
        memcpy(out, defaultBytes, size);
        return true;
    }
    if (parseHexBytes(text, out, size)) {
        return true;
    }
    // The length is given in hex digits, two per byte: 32 for the 16-byte transport key.
    libraryReport().settingRefused(variable, 2 * size);
    return false;
}

}  // namespace

bool ReceiverSecrets::transportKey(unsigned char key[TRANSPORT_KEY_SIZE]) {
    return readSetting(TRANSPORT_KEY_VARIABLE, DEFAULT_TRANSPORT_KEY, TRANSPORT_KEY_SIZE, key);
}

bool ReceiverSecrets::keyStep(uint32_t& step) {
    unsigned char bytes[4];
    if (!readSetting(KEY_STEP_VARIABLE, DEFAULT_KEY_STEP, sizeof bytes, bytes)) {
        return false;
    }
    // Reached only after a successful read, so a refused setting leaves the caller's step as it
    // was.
    step = get32(bytes);
    return true;
}

bool ReceiverSecrets::resetWord(unsigned char word[RESET_WORD_SIZE]) {
    return readSetting(RESET_WORD_VARIABLE, DEFAULT_RESET_WORD, RESET_WORD_SIZE, word);
}

bool ReceiverSecrets::downloadToken(unsigned char token[DOWNLOAD_TOKEN_SIZE]) {
    return readSetting(DOWNLOAD_TOKEN_VARIABLE, DEFAULT_DOWNLOAD_TOKEN, DOWNLOAD_TOKEN_SIZE, token);
}

bool ReceiverSecrets::factoryResetCode(unsigned char code[FACTORY_RESET_CODE_SIZE]) {
    return readSetting(FACTORY_RESET_CODE_VARIABLE, DEFAULT_FACTORY_RESET_CODE, FACTORY_RESET_CODE_SIZE, code);
}
