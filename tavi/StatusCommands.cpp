/*
 * Reads the receiver's parameters through the shared hdev and prints them as text or XML, or
 * appends them to a file as one CSV line. Each command first calls a preamble and answers -1, with
 * no parameter read, when that fails. In the displays and the CSV record, receiver text passes
 * through terminalText, while numbers and flags are formatted directly. Some display lines depend
 * on hasParameter, so the layout varies with the receiver.
 */
#include "StatusCommands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "CommandPreamble.h"
#include "TerminalText.h"
#include "ValueRules.h"

namespace {

const ParameterValue& current(ReceiverParameter p) {
    return hdev->getParameter(p, CURRENT);
}

// A receiver's text, safe to print.
std::string shown(ReceiverParameter p) {
    // The result is a string of its own, so callers use its c_str() only within the printf call
    // that creates it.
    return terminalText(current(p).asString());
}

// Answers a literal, so two results can stand in the same printf without one overwriting the
// other.
const char* onOff(ReceiverParameter p) {
    return current(p).asFlag() ? "On" : "Off";
}

// Status counters are unsigned 16-bit words; a half-second count is shown per second.
unsigned perSecond16(ReceiverParameter p) {
    // The cast undoes sign extension: a stored -1 is read as 65535 and shown as 131070, not as -2.
    return static_cast<uint16_t>(current(p).asShort()) * 2u;
}

// Widened to long before doubling, so the product has the range of long. A half-second count of 40
// gives 80.
long perSecond(ReceiverParameter p) {
    return static_cast<long>(current(p).asLong()) * 2;
}

// The format must hold exactly two %s, the version first and the revision second, since the
// compiler cannot check a format passed in as a variable.
void printFirmware(const char* format, ReceiverParameter version, ReceiverParameter revision) {
    printf(format, shown(version).c_str(), shown(revision).c_str());
}

// With a signal lock the type actually received decides, and anything but 0 counts as DVB-S2.
// Without one only the configured type is left to go by, and just the value 2 counts, so a
// configured 0 without lock answers false.
bool inDvbS2Mode() {
    if (current(SIGNAL_LOCK).asFlag()) {
        return current(DVB_SIGNAL_TYPE).asShort() != 0;
    }
    return current(DVB_SIGNAL_TYPE_CONTROL).asShort() == 2;
}

void printReceiverMode() {
    if (!current(SIGNAL_LOCK).asFlag()) {
        // Without lock there is no received type to show, so the configured one is printed.
        printf("\n\tReceiver Mode:\t\t%s", shown(DVB_SIGNAL_TYPE_CONTROL).c_str());
    } else if (hdev->hasParameter(AUTO_DVBS_TYPE) && current(DVB_SIGNAL_TYPE_CONTROL).asShort() == 0) {
        printf("\n\tReceiver Mode:\t\t%s (Auto)", shown(DVB_SIGNAL_TYPE).c_str());
    } else {
        printf("\n\tReceiver Mode:\t\t%s", shown(DVB_SIGNAL_TYPE).c_str());
    }
}

void printSymbolRate() {
    // hasParameter comes first, so a receiver without the automatic setting is never asked for its
    // value and shows the configured rate.
    bool automatic = hdev->hasParameter(AUTO_SYMBOL_RATE) && current(AUTO_SYMBOL_RATE).asShort() != 0;
    if (!automatic) {
        printf("\n\tSymbol Rate:\t\t%.3f Msps", symbolRateInMillions(current(SYMBOL_RATE).asFloat()));
    } else if (current(DATA_LOCK).asFlag()) {
        // In automatic mode the rate found by the receiver is shown only under data lock; until
        // then the line reads just AUTO.
        printf("\n\tSymbol Rate:\t\t%.3f Msps (Auto)", symbolRateInMillions(current(LOCKED_SYMBOL_RATE).asFloat()));
    } else {
        printf("\n\tSymbol Rate:\t\tAUTO");
    }
}

void printDvbS2Settings() {
    // Three cases: no target setting shows MODCOD plainly, a nonzero target shows the target
    // itself, and a target of 0 accepts any, so the MODCOD value is shown marked (ANY).
    if (!hdev->hasParameter(TARGET_MODCOD)) {
        printf("\n\tModCod:\t\t\t%s", shown(MODCOD).c_str());
    } else if (current(TARGET_MODCOD).asShort() != 0) {
        printf("\n\tModCod:\t\t\t%s", shown(TARGET_MODCOD).c_str());
    } else {
        printf("\n\tModCod:\t\t\t%s (ANY)", shown(MODCOD).c_str());
    }
    printf("\n\tGold code:\t\t%s\n", shown(GOLD_CODE).c_str());
    if (hdev->hasParameter(ISI_ENABLE)) {
        printf("\tInput Stream Filter:\t%s", onOff(ISI_ENABLE));
        printf("\n\tInput Stream ID:\t%d\n", current(INPUT_STREAM_IDENTIFIER).asShort());
    }
}

void printCarrierToNoise() {
    if (!current(SIGNAL_LOCK).asFlag()) {
        printf("\n\tCarrier to Noise C/N:\tN/A\n");
        return;
    }
    float c = static_cast<float>(current(CARRIER_TO_NOISE).asFloat());
    // Readings of 100 and above are printed as "> 20dB" instead of as a figure; 15.24 prints as
    // 15.2dB.
    if (c >= 100) {
        printf("\n\tCarrier to Noise C/N:\t> 20dB\n");
    } else {
        printf("\n\tCarrier to Noise C/N:\t%.1fdB\n", c);
    }
}

// Both switches together select the range: 0 and 0 give 13-18v, 0 and 1 give 11-15v, 1 and 0 give
// 21v. Every other pair, 1 and 1 included, is "Unknown".
const char* voltageRange() {
    int h = current(HI_VOLTAGE_SWITCH).asShort();
    int p = current(POLARITY_SWITCHING_VOLTAGE).asShort();
    if (h == 0 && p == 0) {
        return "13-18v";
    }
    if (h == 0 && p == 1) {
        return "11-15v";
    }
    if (h == 1 && p == 0) {
        return "21v";
    }
    return "Unknown";
}

// The order here is the column order of the file. Records are appended to what is already there,
// so moving or inserting an entry puts new lines out of step with older ones.
const ReceiverParameter CSV_BASIC_FIELDS[] = {
    DEVICE_TYPE,   RECEIVER_MAC,     RECEIVER_IP,  DATA_SYNC_LOSS,         SIGNAL_STRENGTH_AS_PERCENTAGE,
    SIGNAL_LOCK,   DATA_LOCK,        LNB_FAULT,    VBER,                   UNCORRECTABLES,
    CARRIER_TO_NOISE, SIGNAL_STRENGTH_AS_DBM, DVB_ACCEPTED, TOTAL_DVB_PACKETS_ACCEPTED,
    TOTAL_UNCORRECTABLE_TS_PACKETS,
};

// These follow the basic columns, so an extended record begins with the same 15 fields as a basic
// one and then adds 5.
const ReceiverParameter CSV_LAN_FIELDS[] = {
    ETHERNET_TRANSMIT, ETHERNET_RECEIVE, ETHERNET_PACKET_DROPPED, ETHERNET_RECEIVE_ERROR, TOTAL_ETHERNET_PACKETS_OUT,
};

template <size_t N>
void appendFields(std::string& record, const ReceiverParameter (&fields)[N]) {
    // The array comes by reference, so its length is part of its type and a field added to a list
    // needs no count changed.
    for (ReceiverParameter p : fields) {
        // A control character in a field would split the record.
        record += shown(p);
        record += ',';
    }
}

std::string csvRecord(bool extended) {
    char when[64] = "";
    time_t now = time(nullptr);
    struct tm local;
    if (localtime_r(&now, &local) != nullptr) {
        // The format ends in a comma, which makes the time the first column. The text takes 17
        // characters, well within the buffer.
        strftime(when, sizeof when, "%m/%d/%Y %R,", &local);
    }
    std::string record = when;
    appendFields(record, CSV_BASIC_FIELDS);
    if (extended) {
        appendFields(record, CSV_LAN_FIELDS);
    }
    // Each field brings its own comma, so the line ends in a comma before the newline.
    record += '\n';
    return record;
}

void reportFileError(const char* filename, int error) {
    printf("ERROR: Could not write to file \"%s\" due to error: [%d] %s\n", terminalText(filename).c_str(), error,
           strerror(error));
}

// The whole record. A write cut short (a full disk, a file-size limit) is followed by one for
// the rest, whose failure gives the reason; a record cut short is taken back off the file, so
// that the file only ever holds whole lines and the next record starts a line of its own.
bool appendRecord(int fd, const std::string& record, int& error) {
    struct stat before;
    // The size before the first write is the point to cut back to. If it cannot be read, a partial
    // record stays in the file, because there is no known length to restore.
    bool sized = fstat(fd, &before) == 0;
    size_t written = 0;
    while (written < record.size()) {
        // Continues where the last write stopped: if 50 of 120 bytes went out, the next call
        // offers the remaining 70 from offset 50.
        ssize_t more = write(fd, record.data() + written, record.size() - written);
        if (more <= 0) {
            // A write that returns 0 sets no errno, so a full disk is given as the reason; this
            // also keeps the loop from spinning without progress.
            error = more < 0 ? errno : ENOSPC;
            break;
        }
        written += static_cast<size_t>(more);
    }
    if (written == record.size()) {
        return true;
    }
    if (written > 0 && sized) {
        int undone = ftruncate(fd, before.st_size);
        (void)undone;  // the failure reported is the write's
    }
    return false;
}

}  // namespace

int showdevice_command() {
    if (!commandPreamble()) {
        return -1;
    }
    int deviceType = current(DEVICE_TYPE).asShort();
    // The number is turned into its name by enumToString, and that name is filtered like other
    // receiver text.
    printf("\n\tDevice Type:\t%s", terminalText(hdev->enumToString(DEVICE_TYPE, deviceType)).c_str());
    printf("\n\tMAC Address:\t%s", shown(RECEIVER_MAC).c_str());
    printFirmware("\n\tDSP Firmware:\tVer. %s, Rev. %s", DSP_VERSION, DSP_REVISION);
    if (hdev->hasParameter(CAM_VERSION)) {
        printFirmware("\n\tCAM Firmware:\tVer. %s, Rev. %s", CAM_VERSION, CAM_REVISION);
    }
    if (hdev->hasParameter(FPGA_VERSION)) {
        printFirmware("\n\tFPGA Firmware:\tVer. %s, Rev. %s\n", FPGA_VERSION, FPGA_REVISION);
    }
    return 0;
}

int showlaninterface_command() {
    if (!refreshedPreamble()) {
        return -1;
    }
    printf("\n\tNetwork Interface Settings:\n");
    printf("\n\tReceiver MAC Address:\t\t%s", shown(RECEIVER_MAC).c_str());
    printf("\n\tReceiver IP:\t\t\t%s", shown(RECEIVER_IP).c_str());
    printf("\n\tReceiver Subnet Mask:\t\t%s", shown(SUBNET_MASK).c_str());
    printf("\n\tDefault Gateway IP address:\t%s", shown(DEFAULT_GATEWAY_IP).c_str());
    printf("\n\tUnicast Status Destination:\t%s:%s", shown(UNICAST_STATUS_IP).c_str(),
           shown(UNICAST_STATUS_PORT).c_str());
    printf("\n\tBroadcast Status Port:\t\t%s", shown(BROADCAST_STATUS_PORT).c_str());
    printf(current(IGMP_ENABLE).asFlag() ? "\n\tIGMP:\t\t\t\tON " : "\n\tIGMP:\t\t\t\tOFF ");
    if (hdev->hasParameter(CS_SERVER_IP)) {
        printf("\n\tZarodi Vaded Server IP Address:\t%s:%s", shown(CS_SERVER_IP).c_str(), shown(CS_SERVER_PORT).c_str());
    }
    printf("\n\n\tEthernet Packets out since boot: %s\n", shown(TOTAL_ETHERNET_PACKETS_OUT).c_str());
    return 0;
}

int showsatelliteinterface_command() {
    if (!refreshedPreamble()) {
        return -1;
    }
    // Decided once, so that the settings block and the error rate further down describe the same
    // mode even though they are printed apart.
    bool dvbS2 = inDvbS2Mode();
    printf("\tSatellite Interface Settings:\n");
    printf("\n\tReceiver MAC Address:\t%s", shown(RECEIVER_MAC).c_str());
    printReceiverMode();
    printf("\n\tFrequency:\t\t%.1f MHz", current(LBAND_FREQUENCY).asFloat());
    printSymbolRate();
    if (dvbS2) {
        printDvbS2Settings();
    } else {
        printf("\n\tViterbi Rate:\t\t%s\n", shown(VITERBI_RATE).c_str());
    }
    printf("\n\tSignal Lock:\t\t%s\n\tData Lock:\t\t%s\n", onOff(SIGNAL_LOCK), onOff(DATA_LOCK));
    long uncorrectable = perSecond(UNCORRECTABLES);
    // The rate is a doubled count and so always even: 126 prints as 252/Second, the highest figure
    // shown, while 127 gives 254 and takes the capped line.
    if (uncorrectable > 253) {
        printf("\tUncorrectable Rate:\t>255/Second\n");
    } else {
        printf("\tUncorrectable Rate:\t%ld/Second\n", uncorrectable);
    }
    if (dvbS2) {
        printf("\tPacket Error Rate:\t%-#4.4e\n", current(PER).asFloat());
    } else {
        printf("\tViterbi Bit Error Rate:\t%-#4.4e\n", current(VBER).asFloat());
    }
    if (hdev->hasParameter(CARRIER_TO_NOISE)) {
        printCarrierToNoise();
    }
    if (hdev->hasParameter(SIGNAL_STRENGTH_AS_DBM)) {
        printf("\tSignal Strength:\t%ld dBm\n", static_cast<long>(current(SIGNAL_STRENGTH_AS_DBM).asLong()));
    } else {
        printf("\tSignal Strength:\t%ld percent\n", static_cast<long>(current(SIGNAL_STRENGTH_AS_PERCENTAGE).asLong()));
    }
    return 0;
}

int showlnb_command() {
    if (!refreshedPreamble()) {
        return -1;
    }
    // With the power off the remaining LNB lines are left out, and the command still counts as
    // successful.
    if (!current(LNB_POWER).asFlag()) {
        printf("\n\tLNB Power:\t\tOFF \n");
        return 0;
    }
    printf("\n\tLNB Power:\t\tOn");
    // The two \a characters sound the terminal bell along with the fault text.
    printf(current(LNB_FAULT).asFlag() ? "\n\tLNB Status:\t\tFault - short detected \a\a\n" : "\n\tLNB Status:\t\tNormal\n");
    printf("\tVoltage Range:\t\t%s\n", voltageRange());
    printf("\tLong Line:\t\t%s\n", onOff(LONG_LINE_COMPENSATION_SWITCH));
    printf("\tPolarization:\t\t%s\n", current(POLARITY).asShort() != 0 ? "Horizontal/Left" : "Vertical/Right");
    printf("\t%s Tone:\t\t%s\n", current(BAND_SWITCHING_TONE_FREQUENCY).asShort() != 0 ? "44KHz" : "22KHz",
           onOff(BAND));
    return 0;
}

int showtraffic_command() {
    if (!refreshedPreamble()) {
        return -1;
    }
    printf("\nLAN interface statistics\n");
    printf("\tTX:\t\t%ld/sec\n", perSecond(ETHERNET_TRANSMIT));
    printf("\tRX:\t\t%ld/sec\n", perSecond(ETHERNET_RECEIVE));
    printf("\tDropped:\t%ld/sec\n", perSecond(ETHERNET_PACKET_DROPPED));
    printf("\tTXErr:\t\t%ld/sec\n", perSecond(ETHERNET_TRANSMIT_ERROR));
    printf("\n\tCumulative Ethernet Packets out: %s", shown(TOTAL_ETHERNET_PACKETS_OUT).c_str());
    printf("\n\nSatellite interface statistics\n");
    // Read as a 64-bit value and cast to match %llu, whatever type the accessor returns.
    printf("\tCumulative DVB Packets Accepted:\t\t%llu \n",
           static_cast<unsigned long long>(current(TOTAL_DVB_PACKETS_ACCEPTED).asUI64()));
    printf("\tCumulative Uncorrectable TS Packets:\t\t%s\n", shown(TOTAL_UNCORRECTABLE_TS_PACKETS).c_str());
    printf("\nDVB Packet Rates\n");
    printf("\tAccepted:\t%u/sec\n", perSecond16(DVB_ACCEPTED));
    printf("\tScrambled:\t%u/sec\n", perSecond16(DVB_SCRAMBLED));
    printf("\tClear:\t\t%u/sec\n", perSecond16(DVB_CLEAR));
    printf("\tCorrupt:\t%u/sec\n\n", perSecond16(DATA_SYNC_LOSS));
    return 0;
}

int xmlStatus_command() {
    if (!commandPreamble()) {
        return -1;
    }
    // The XML goes straight to standard output and the answer is 0 either way;
    // finishStandardStreams checks that stream's error flag.
    hdev->statusToXML(stdout);
    return 0;
}

// Appends one record to the named file, creating it if needed. Answers 0 once the record is
// written and the file closed without error, otherwise -1.
int csvExport_command(bool extended, char* filename) {
    // Opened first so that a missing file is created even when no record can be written.
    int fd = filename == nullptr ? -1 : open(filename, O_WRONLY | O_CREAT | O_APPEND, 0666);
    if (fd < 0) {
        // A null name never reaches open, so errno would mean nothing here and EINVAL stands in
        // for it.
        reportFileError(filename == nullptr ? "" : filename, filename == nullptr ? EINVAL : errno);
        return -1;
    }
    if (!refreshedPreamble()) {
        // No file error is reported on this path; the descriptor is closed, and a file created
        // above remains.
        close(fd);
        return -1;
    }
    int error = 0;
    bool written = appendRecord(fd, csvRecord(extended), error);
    // Some file systems report a failed write only at close, so its result counts too. After a
    // failed write the first error is kept, as it names the cause.
    if (close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    if (!written) {
        reportFileError(filename, error);
        return -1;
    }
    return 0;
}
