#ifndef CODEDOWNLOAD_H
#define CODEDOWNLOAD_H

// Loading a code file into the logged-in receiver and starting it: a download request, the
// download-mode handshake, the file in acknowledged sections, the start. None of it is signed;
// replies count only from the receiver's address and the port addressed.

#include "NetworkCalls.h"

// The handshakes sent before the download gives up on download mode.
const int HANDSHAKE_TRIES = 6;
// The wait for the reply to the request and to each handshake, in seconds.
const int REQUEST_TIMEOUT_S = 1;
// The wait for the reply to each section and to the start, in seconds.
const int SECTION_TIMEOUT_S = 10;
// The pause between the receiver's word that the code is complete and the start.
const long long START_PAUSE_MICROS = 10 * NetworkCalls::MICROS_PER_SECOND;
// The status refreshes after a download, while the receiver restarts, until one answers.
const int RESTART_STATUS_TRIES = 6;

// Checks the login and the model, sends the file, then shows the device once the receiver
// answers again. 0, or -1 when the file is refused or the download fails.
int updateFirmware_command(char* firmwareFilePath);

// What DownLoad answers: the receiver confirmed the code (it is then started); the download
// failed; or nothing was sent, as the library refused the download token (it has said why).
const int DOWNLOAD_DONE = 0;
const int DOWNLOAD_FAILED = -1;
const int DOWNLOAD_NOT_SENT = -2;

// The whole download to ipAddress. The file is read, and the download token taken, before
// anything is sent.
int DownLoad(const char* fileName, const char* ipAddress);
// Asks the receiver to take a download: 0 when it answered, 1 otherwise.
int DownloadRequest(const char* ipAddress, const unsigned char address[4]);
// One download-mode handshake with the token: 0 when answered, -1 otherwise.
int ConnectToReceiver(const char* ipAddress, const unsigned char* token);
// Starts the new code over the open socket and tells what the receiver said; always 0.
int Run();

#endif
