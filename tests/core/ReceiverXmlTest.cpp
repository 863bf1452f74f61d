/*
 * Compares the XML reports of a receiver with fixed texts. Current values are stored by hand, a
 * report is written to a memory stream, and the result is compared as a whole or searched for one
 * element. The status report carries a time stamp, so its form is checked and then replaced by "T"
 * before the comparison. Status, configuration and definition reports each select their parameters
 * by the attribute words of the model.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/TestReceiver.h"
#include "core/TimeStampText.h"

namespace {

// Writes the report into a buffer that open_memstream allocates and grows. Pointer and size are
// reliable after fclose, so the copy is made after it, and the buffer then has to be freed here.
std::string statusReport(Receiver& r) {
    char* text = nullptr;
    size_t size = 0;
    FILE* f = open_memstream(&text, &size);
    EXPECT_EQ(0, r.statusToXML(f));
    fclose(f);
    std::string report(text, size);
    free(text);
    return report;
}

// The time stamp changes with the clock; everything else of the report is fixed.
std::string withoutTimeStamp(const std::string& report) {
    const std::string opening = "TIME_STAMP=\"";
    size_t start = report.find(opening);
    EXPECT_NE(std::string::npos, start) << report;
    // EXPECT does not end the function, and adding to npos would wrap round to a wrong position.
    if (start == std::string::npos)
        return report;
    start += opening.size();
    size_t end = report.find('"', start);
    EXPECT_TRUE(isTimeStampText(report.substr(start, end - start))) << report;
    // Keeps both quotes: TIME_STAMP="..." becomes TIME_STAMP="T".
    return report.substr(0, start) + "T" + report.substr(end);
}

// LBAND_FREQUENCY is in the model but has no place in the expected status report; it belongs to
// the configuration.
const std::vector<TestReceiver::Word> CA_MODEL = {
    {DEVICE_TYPE, 0x1A13},       {RECEIVER_MAC, 0x080B},      {RECEIVER_IP, 0x480F},
    {SIGNAL_LOCK, 0x2283},       {VBER, 0x2043},              {SYMBOL_RATE, 0x6047},
    {LBAND_FREQUENCY, 0x4047},   {PID, 0x4417},               {SIZE_CA_PROGRAM_LIST, 0x1013},
    {CA_PROGRAM_NUMBER, 0x4417}, {CA_PROGRAM_STATUS, 0x0613},
};

TEST(ReceiverXml, StatusReportHoldsIdentityThenStatusThenCAPrograms) {
    TestReceiver r(CA_MODEL, 4);
    r.setCurrentParameter(DEVICE_TYPE, "20", 0);
    r.setCurrentParameter(RECEIVER_MAC, "02-47-19-00-00-01", 0);
    r.setCurrentParameter(RECEIVER_IP, "127.0.0.2", 0);
    r.setCurrentParameter(SIGNAL_LOCK, "1", 0);
    r.setCurrentParameter(SYMBOL_RATE, "27500.000000", 0);
    r.setCurrentParameter(SIZE_CA_PROGRAM_LIST, "4", 0);
    // 40000 does not fit a signed 16-bit number, where it would read -25536, so this also checks
    // that the program number is treated as unsigned.
    r.setCurrentEntry(CA_PROGRAM_NUMBER, 0, "40000");
    r.setCurrentEntry(CA_PROGRAM_STATUS, 0, "3");
    r.setCurrentEntry(CA_PROGRAM_NUMBER, 1, "0");  // free entry: left out
    r.setCurrentEntry(CA_PROGRAM_STATUS, 1, "3");
    r.setCurrentEntry(CA_PROGRAM_NUMBER, 2, "7");  // no state: left out
    // VBER was not set and still appears, as an empty element. Entry 3 of the list was not set at
    // all and is left out.
    EXPECT_EQ("<RECEIVER_STATUS TIME_STAMP=\"T\">\n"
              "    <DEVICE_TYPE>K62M20</DEVICE_TYPE>\n"
              "    <RECEIVER_MAC>02-47-19-00-00-01</RECEIVER_MAC>\n"
              "    <RECEIVER_IP>127.0.0.2</RECEIVER_IP>\n"
              "    <SIGNAL_LOCK>Locked</SIGNAL_LOCK>\n"
              "    <VBER></VBER>\n"
              "    <SYMBOL_RATE>27500.000000</SYMBOL_RATE>\n"
              "    <CA_PROGRAM_STATUS_LIST>\n"
              "        <CA_PROGRAM_STATUS Index=\"0\">\n"
              "            <PROGRAM_NUMBER>40000</PROGRAM_NUMBER>\n"
              "            <PROGRAM_STATUS>Decoding</PROGRAM_STATUS>\n"
              "        </CA_PROGRAM_STATUS>\n"
              "    </CA_PROGRAM_STATUS_LIST>\n"
              "</RECEIVER_STATUS>\n",
              withoutTimeStamp(statusReport(r)));
}

TEST(ReceiverXml, CAProgramListIsEmptyOrAbsentByModel) {
    TestReceiver withList(CA_MODEL, 4);
    // The model has the list but no size was stored, so the element is written in its empty form.
    EXPECT_NE(std::string::npos, statusReport(withList).find("<CA_PROGRAM_STATUS_LIST />"));
    TestReceiver withoutList({{DEVICE_TYPE, 0x1A13}, {VBER, 0x2043}});
    EXPECT_EQ(std::string::npos, statusReport(withoutList).find("CA_PROGRAM_STATUS_LIST"));
}

TEST(ReceiverXml, ReceiverTextThatXmlCannotCarryIsMasked) {
    TestReceiver r({{RECEIVER_MAC, 0x080B}, {CARRIER_FREQUENCY, 0x200B}});
    // The nine bytes are two digits, 0x01, "<5>", 0x7F, "&" and 0xFF. Markup characters become
    // entities, and the three bytes that are not printable ASCII become question marks.
    r.setCurrentParameter(CARRIER_FREQUENCY, std::string("12\x01<5>\x7f&\xff", 9), 0);
    std::string report = statusReport(r);
    EXPECT_NE(std::string::npos, report.find("<CARRIER_FREQUENCY>12?&lt;5&gt;?&amp;?</CARRIER_FREQUENCY>")) << report;
}

TEST(ReceiverXml, OtherReportsTakeOnlySetValues) {
    TestReceiver r({{DEVICE_TYPE, 0x1A13}, {LBAND_FREQUENCY, 0x4047}, {GOLD_CODE, 0x4027}, {SIZE_PID_LIST, 0x1013}});
    r.setCurrentParameter(DEVICE_TYPE, "20", 0);
    r.setCurrentParameter(LBAND_FREQUENCY, "1234.5", 0);
    r.setCurrentParameter(SIZE_PID_LIST, "32", 0);
    char* text = nullptr;
    size_t size = 0;
    FILE* f = open_memstream(&text, &size);
    // Both reports go to the same stream, one after the other. DEVICE_TYPE appears in both, while
    // GOLD_CODE, which was not set, is omitted instead of being written empty.
    r.configToXML(f);
    r.definitionToXML(f);
    fclose(f);
    EXPECT_EQ("<RECEIVER_CONFIGURATION>\n"
              "    <DEVICE_TYPE>K62M20</DEVICE_TYPE>\n"
              "    <LBAND_FREQUENCY>1234.5</LBAND_FREQUENCY>\n"
              "</RECEIVER_CONFIGURATION>\n"
              "<RECEIVER_DEFINITION>\n"
              "    <DEVICE_TYPE>K62M20</DEVICE_TYPE>\n"
              "    <SIZE_PID_LIST>32</SIZE_PID_LIST>\n"
              "</RECEIVER_DEFINITION>\n",
              std::string(text, size));
    free(text);
}

}  // namespace
