#ifndef RECEIVERSECRETS_H
#define RECEIVERSECRETS_H

#include <cstdint>

const int TRANSPORT_KEY_SIZE = 16;
const int RESET_WORD_SIZE = 4;
const int DOWNLOAD_TOKEN_SIZE = 9;
const int FACTORY_RESET_CODE_SIZE = 4;

// Values shared with the receivers' firmware: the TEA transport key that new passwords and
// fixed-key tables travel under, the step added to its words between the table's blocks, and
// the command word of the reset message, the token that puts a receiver into download
// mode for new firmware, and the code that a factory-reset message must carry. Each has a built-in default and can be set without a
// rebuild from the environment (hex digits in either case, nothing else):
//   TAVI_TRANSPORT_KEY  32 hex digits, the 16 key bytes in order
//   TAVI_KEY_STEP       8 hex digits, the 32-bit step as a number
//   TAVI_RESET_WORD     8 hex digits, the 4 bytes of the reset message's Message field in order
//   TAVI_DOWNLOAD_TOKEN 18 hex digits, the 9 bytes of the download-mode handshake in order
//   TAVI_FACTORY_RESET_CODE 8 hex digits, the 4 bytes of the factory-reset code in order
// A malformed value is reported to the library's report (its variable, never its value) and the
// getter answers false, so the operation that needs it fails instead of falling back to the
// default. A message is built from the values before it is sent, so a malformed one keeps its
// message from ever leaving; the report lets a caller tell that refusal from a receiver's silence.
class ReceiverSecrets {
public:
    static constexpr const char* TRANSPORT_KEY_VARIABLE = "TAVI_TRANSPORT_KEY";
    static constexpr const char* KEY_STEP_VARIABLE = "TAVI_KEY_STEP";
    static constexpr const char* RESET_WORD_VARIABLE = "TAVI_RESET_WORD";
    static constexpr const char* DOWNLOAD_TOKEN_VARIABLE = "TAVI_DOWNLOAD_TOKEN";
    static constexpr const char* FACTORY_RESET_CODE_VARIABLE = "TAVI_FACTORY_RESET_CODE";

    static bool transportKey(unsigned char key[TRANSPORT_KEY_SIZE]);
    static bool keyStep(uint32_t& step);
    static bool resetWord(unsigned char word[RESET_WORD_SIZE]);
    static bool downloadToken(unsigned char token[DOWNLOAD_TOKEN_SIZE]);
    static bool factoryResetCode(unsigned char code[FACTORY_RESET_CODE_SIZE]);
};

#endif
