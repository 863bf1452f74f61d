/*
 * Sends a code file to a receiver and starts it, one datagram at a time, each waiting for its
 * reply. updateFirmware_command checks the request and calls DownLoad, which sets the shared
 * destination address and then runs the request, the handshakes and the sections in that order.
 * Every step opens the one shared socket anew on the same local port, except the start, which
 * reuses the socket of the sections. The reply to the last section, not the count of sections
 * sent, decides that the code is complete.
 */
#include "codeDownload.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "CommandOutput.h"
#include "CommandPreamble.h"
#include "FileAccess.h"
#include "MessageRandom.h"
#include "NetworkCalls.h"
#include "ReceiverSecrets.h"
#include "StatusCommands.h"
#include "TerminalText.h"
#include "WireFormat.h"
#include "packets.h"
#include "sockets.h"

namespace {

// Exclusive bound: readCodeFile passes one byte less as the most it will take.
const size_t CODE_FILE_LIMIT = 100000;

// INVALID covers a null name, a file that does not open and an empty file; UNREADABLE covers every
// other failed read. The two lead to different messages.
enum class CodeFile { READ, INVALID, UNREADABLE };

// The whole file, which must be a regular file that ends before the limit. Anything else is
// opened but never read, so a FIFO without a writer or /dev/zero is refused at once.
CodeFile readCodeFile(const char* fileName, std::vector<unsigned char>& code) {
    std::string bytes;
    // A null name is settled here and never reaches readRegularFile.
    FileRead read = fileName == nullptr ? FileRead::NOT_OPENED : readRegularFile(fileName, CODE_FILE_LIMIT - 1, bytes);
    if (read == FileRead::NOT_OPENED || (read == FileRead::READ && bytes.empty())) {
        return CodeFile::INVALID;
    }
    if (read != FileRead::READ) {
        return CodeFile::UNREADABLE;
    }
    code.assign(bytes.begin(), bytes.end());
    return CodeFile::READ;
}

// A name of a file that opens and holds at least one byte (what else is wrong with it is left
// to the download).
bool codeFileGiven(const char* fileName) {
    // The bytes are thrown away; DownLoad reads the file again for itself. An UNREADABLE file
    // passes this check, so that DownLoad can report it by name.
    std::vector<unsigned char> code;
    return readCodeFile(fileName, code) != CodeFile::INVALID;
}

// Picks the wording only, as both kinds of reply end the download. For example 8006 prints as a
// failed download, while 8007 prints as an unknown reply.
bool refusedCode(uint16_t code) {
    return (code >= 8002 && code <= 8006) || code == 8012 || code == 8013;
}

// Sends the code section by section over a socket opened for it.
int sendCode(const char* fileName, const std::vector<unsigned char>& code) {
    if (establishSocket(DL_LOCAL_PORT, SECTION_TIMEOUT_S) != 0) {
        printf("Cannot create socket for download.\n");
        return DOWNLOAD_FAILED;
    }
    // One number is drawn per transfer and repeated in each section's header.
    const uint16_t session = messageRandom();
    printf("\nLoading: %s\n", terminalText(fileName).c_str());

    tsocketData out{};
    rsocketData reply{};
    uint16_t sectionNumber = 0;
    // A section goes out only after the one before it was accepted. A file of 3000 bytes makes
    // sections 0, 1 and 2 of 1200, 1200 and 600 bytes, with length fields of 600, 600 and 300. The
    // file limit keeps the count under 84, far from wrapping the 16-bit number.
    for (size_t offset = 0; offset < code.size(); offset += DL_SECTION_BYTES, ++sectionNumber) {
        size_t bytes = std::min<size_t>(DL_SECTION_BYTES, code.size() - offset);
        Download_Message msg{};
        put16(msg.sessionNumber, session);
        put16(msg.sectionNumber, sectionNumber);
        put16(msg.sectionLength, static_cast<uint16_t>(bytes / 2));
        memcpy(msg.section, code.data() + offset, bytes);
        memcpy(out.DataGram, &msg, sizeof msg);

        // Only the filled part of the message is sent: the 6-byte header plus the data, so 606
        // bytes for a last section of 600.
        if (Send(&reply, &out, DL_SECTION_PORT, static_cast<unsigned>(offsetof(Download_Message, section) + bytes)) != 0) {
            printf("\nQuelo receiver timeout error.\n");
            return DOWNLOAD_FAILED;
        }
        // Receive has already turned the words into host order, so the code compares directly with
        // the constants.
        uint16_t result = reply.DataGram[0];
        if (result == DL_SECTION_ACCEPTED) {
            continue;
        }
        if (result == DL_COMPLETE) {
            printf("Download complete.  Please wait...\n");
            // Pushes the message out before the ten-second pause, as buffered output would
            // otherwise appear only after it.
            fflush(stdout);
            network().pause(START_PAUSE_MICROS);
            // The socket must still be open here, since Run sends through it. Run answers 0, which
            // equals DOWNLOAD_DONE.
            return Run();
        }
        printf(refusedCode(result) ? " \nDownload failed: %d\n" : " \nUnknown message reply: %d\n", result);
        return DOWNLOAD_FAILED;
    }
    // Every section was taken but the receiver never said the code is complete.
    printf("\nDownload not confirmed by receiver.\n");
    // Reached when the last section was merely accepted, without DL_COMPLETE.
    return DOWNLOAD_FAILED;
}

}  // namespace

int updateFirmware_command(char* firmwareFilePath) {
    // Has to come first: hdev is used further down without another check.
    if (!commandPreamble(NETWORK_CODE_DOWNLOAD)) {
        return -1;
    }
    if (!codeFileGiven(firmwareFilePath)) {
        printf("\nInvalid code file provided for firmware update.\n");
        return -1;
    }
    const std::string address = hdev->getParameter(RECEIVER_IP, CURRENT).asString();
    const int download = DownLoad(firmwareFilePath, address.c_str());
    // A download refused before its first datagram left nothing to wait for or to show.
    if (download == DOWNLOAD_NOT_SENT) {
        reportNotSent("firmware download");
        return -1;
    }
    // The receiver is restarting.
    for (int attempt = 0; attempt < RESTART_STATUS_TRIES && !hdev->getStatus(); ++attempt) {
    }
    // Runs after a failed download too, so the device is shown in whatever state it was left.
    hdev->updateStatus();
    showdevice_command();
    return download == DOWNLOAD_DONE ? 0 : -1;
}

int DownLoad(const char* fileName, const char* ipAddress) {
    std::vector<unsigned char> code;
    CodeFile file = readCodeFile(fileName, code);
    if (file == CodeFile::INVALID) {
        printf("\nInvalid code file provided for firmware update.\n");
        return DOWNLOAD_FAILED;
    }
    if (file == CodeFile::UNREADABLE) {
        printf("Error reading file: %s\n", terminalText(fileName).c_str());
        return DOWNLOAD_FAILED;
    }
    unsigned char address[4];
    if (ipAddress == nullptr || !parseAddress(ipAddress, address)) {
        printf("Cannot connect to: %s\n", ipAddress == nullptr ? "" : ipAddress);
        return DOWNLOAD_FAILED;
    }
    unsigned char token[DOWNLOAD_TOKEN_SIZE];
    // Taken before any datagram, so a refusal leaves the receiver untouched and gets its own
    // result.
    if (!ReceiverSecrets::downloadToken(token)) {
        return DOWNLOAD_NOT_SENT;
    }
    // Rebuilt from the parsed bytes because Receive compares it as text with the sender's address.
    // It must be set before the first Send.
    destinationIPaddress = addressText(address);

    // The result is not used; the handshakes decide. A silent receiver costs about seven seconds:
    // one for the request and one for each of six handshakes.
    DownloadRequest(ipAddress, address);
    bool inDownloadMode = false;
    for (int attempt = 0; attempt < HANDSHAKE_TRIES && !inDownloadMode; ++attempt) {
        inDownloadMode = ConnectToReceiver(ipAddress, token) == 0;
    }
    // Wiped before either way out. Unlike a plain memset, explicit_bzero is not removed by the
    // compiler.
    explicit_bzero(token, sizeof token);
    if (!inDownloadMode) {
        printf("Cannot connect to: %s\n", ipAddress);
        return DOWNLOAD_FAILED;
    }
    int result = sendCode(fileName, code);
    // sendCode leaves its socket open on all its paths, so it is closed here.
    closeSocket();
    return result;
}

int DownloadRequest(const char*, const unsigned char address[4]) {
    if (establishSocket(DL_LOCAL_PORT, REQUEST_TIMEOUT_S) != 0) {
        printf("Cannot create socket for DL request\n");
        return 1;
    }
    // Only the address is filled in; the remaining fields go out as zeros.
    tagCodeDownloadRequest request{};
    memcpy(request.downloadVerification, address, sizeof request.downloadVerification);
    tsocketData out{};
    memcpy(out.DataGram, &request, sizeof request);
    rsocketData reply{};
    int answered = Send(&reply, &out, DL_REQUEST_PORT, sizeof request);
    closeSocket();
    return answered == 0 ? 0 : 1;
}

int ConnectToReceiver(const char*, const unsigned char* token) {
    int opened = establishSocket(DL_LOCAL_PORT, REQUEST_TIMEOUT_S);
    if (opened != 0) {
        printf("Cannot Create Socket = %d\n", opened);
        return -1;
    }
    tsocketData out{};
    memcpy(out.DataGram, token, DOWNLOAD_TOKEN_SIZE);
    rsocketData reply{};
    int answered = Send(&reply, &out, DL_HANDSHAKE_PORT, DL_HANDSHAKE_SIZE);
    // The datagram holds a second copy of the token, so each attempt wipes its own.
    explicit_bzero(out.DataGram, DL_HANDSHAKE_SIZE);
    closeSocket();
    return answered == 0 ? 0 : -1;
}

int Run() {
    tsocketData out{};
    out.DataGram[0] = DL_START_COMMAND;
    out.DataGram[1] = 0;
    rsocketData reply{};
    // Waits with the section timeout, as the socket was opened with it. Silence prints nothing and
    // does not turn the download into a failure.
    if (Send(&reply, &out, DL_START_PORT, DL_START_SIZE) == 0) {
        printf(reply.DataGram[0] == DL_NO_APPLICATION ? "This Quelo receiver has no application code installed.\n"
                                                      : "Starting new firmware ...\n");
    }
    return 0;
}
