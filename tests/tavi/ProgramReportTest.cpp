// The program's lines for what the library reports: standard error, byte for byte.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "ProgramReport.h"

namespace {

TEST(ProgramReport, EachEventIsTheProgramsOwnLine) {
    // The closing full stop is not uniform, and the table pins that down. File and ownership lines
    // add one after the system's error text, as in "Input/output error.", while the lines for a
    // failed discovery socket, discovery request or status port end with the system's text alone,
    // as in "Too many open files".
    const struct {
        // Takes the interface and not ProgramReport, so a case can use only the calls that the
        // library itself can make.
        std::function<void(LibraryReport&)> event;
        // Includes the line end, and also serves as the trace label of its case.
        std::string line;
    } cases[] = {
        {[](LibraryReport& r) { r.settingRefused("TAVI_TRANSPORT_KEY", 32); },
         "tavi: TAVI_TRANSPORT_KEY must be 32 hexadecimal digits; its value is not used.\n"},
        {[](LibraryReport& r) { r.fileValueRefused("SIGNAL", "RF", "1", "it must be a number from 950 to 2150"); },
         "tavi: SIGNAL RF \"1\" is not a valid value: it must be a number from 950 to 2150.\n"},
        {[](LibraryReport& r) { r.fileValueRefused("PID", "", "8192", "it must be a whole number from 0 to 8191"); },
         "tavi: PID \"8192\" is not a valid value: it must be a whole number from 0 to 8191.\n"},
        // A reason that ends in a name's own full stop takes no second one.
        {[](LibraryReport& r) {
             // The empty second argument means that no attribute is involved, so the line names
             // CARRIER_TO_LO and goes straight to the quoted value, where the SIGNAL case names RF
             // in between.
             r.fileValueRefused("CARRIER_TO_LO", "", "Carrier Freq. > L.O. Freq.",
                                "it must be Carrier Freq. >= L.O. Freq. or Carrier Freq. < L.O. Freq.");
         },
         "tavi: CARRIER_TO_LO \"Carrier Freq. > L.O. Freq.\" is not a valid value: it must be Carrier Freq. >= L.O. "
         "Freq. or Carrier Freq. < L.O. Freq.\n"},
        {[](LibraryReport& r) { r.fileValueMissing("SIGNAL", "RF", "it must be a number from 950 to 2150"); },
         "tavi: SIGNAL has no RF attribute: it must be a number from 950 to 2150.\n"},
        {[](LibraryReport& r) { r.fileRefused(FileRefusal::NOT_OPENED, ENOENT); },
         "tavi: cannot open the configuration file: No such file or directory.\n"},
        {[](LibraryReport& r) { r.fileRefused(FileRefusal::NOT_READ, EIO); },
         "tavi: cannot read the configuration file: Input/output error.\n"},
        {[](LibraryReport& r) { r.fileRefused(FileRefusal::NOT_REGULAR, 0); },
         "tavi: the configuration file is not a regular file.\n"},
        {[](LibraryReport& r) { r.fileRefused(FileRefusal::TOO_LARGE, 0); },
         "tavi: the configuration file is too large to be one a receiver saved.\n"},
        {[](LibraryReport& r) { r.fileRefused(FileRefusal::TOO_INTRICATE, 0); },
         "tavi: the configuration file nests too deep, or gives an element too many attributes, to be one a "
         "receiver saved.\n"},
        {[](LibraryReport& r) { r.fileRootMissing(FileStart::OTHER_ELEMENT, "K83M41_CONFIG"); },
         "tavi: the configuration file does not begin with a configuration's root element, such as "
         "K83M41_CONFIG.\n"},
        {[](LibraryReport& r) { r.fileRootMissing(FileStart::OTHER_MARKUP, "K62M20_CONFIG"); },
         "tavi: the configuration file does not begin with a configuration's root element, such as "
         "K62M20_CONFIG.\n"},
        {[](LibraryReport& r) { r.fileRootMissing(FileStart::DECLARATION, "K83M41_CONFIG"); },
         "tavi: the configuration file begins with an XML declaration; it must begin with its root element, such "
         "as K83M41_CONFIG.\n"},
        {[](LibraryReport& r) { r.fileRootMissing(FileStart::COMMENT, "K62_CONFIG"); },
         "tavi: the configuration file begins with a comment; it must begin with its root element, such as "
         "K62_CONFIG.\n"},
        {[](LibraryReport& r) { r.fileRootMissing(FileStart::PROCESSING_INSTRUCTION, "K62_CONFIG"); },
         "tavi: the configuration file begins with a processing instruction; it must begin with its root element, "
         "such as K62_CONFIG.\n"},
        {[](LibraryReport& r) { r.fileRootMissing(FileStart::DOCTYPE, "K62_CONFIG"); },
         "tavi: the configuration file begins with a DOCTYPE, which the reader does not take; it must begin with "
         "its root element, such as K62_CONFIG.\n"},
        {[](LibraryReport& r) { r.fileRefused(FileRefusal::OTHER_MODEL_GROUP, 0); },
         "tavi: the configuration file is for a model of another group than this receiver's.\n"},
        {[](LibraryReport& r) { r.fileNotWellFormed("Error parsing Element.", 4, 24); },
         "tavi: the configuration file is not well-formed XML at line 4, column 24: Error parsing Element.\n"},
        // TinyXML ends most of its descriptions with a full stop, not all; some name no place.
        {[](LibraryReport& r) { r.fileNotWellFormed("Failed to read Element name", 1, 2); },
         "tavi: the configuration file is not well-formed XML at line 1, column 2: Failed to read Element name.\n"},
        {[](LibraryReport& r) { r.fileNotWellFormed("Error document empty.", 0, 0); },
         "tavi: the configuration file is not well-formed XML: Error document empty.\n"},
        {[](LibraryReport& r) { r.fileReferenceRefused("&#305;", 11, 20); },
         "tavi: the configuration file's character reference \"&#305;\" at line 11, column 20 is not valid: it must "
         "name a character from 1 to 127.\n"},
        {[](LibraryReport& r) { r.fileAmpersandRefused("&foo;", 3, 9); },
         "tavi: the configuration file's \"&foo;\" at line 3, column 9 is not valid: an \"&\" must begin a "
         "character reference or one of &amp;, &lt;, &gt;, &quot; and &apos;.\n"},
        {[](LibraryReport& r) { r.fileElementMissing("SATELLITE", "LNB", "", ""); },
         "tavi: SATELLITE has no LNB element.\n"},
        {[](LibraryReport& r) { r.fileElementMissing("TRANSPORT_STREAM", "DESTINATION", "PIDS", "ALL Minus NULL"); },
         "tavi: TRANSPORT_STREAM has no DESTINATION element, which PIDS \"ALL Minus NULL\" needs.\n"},
        {[](LibraryReport& r) { r.discoverySocketUnavailable(EMFILE); },
         "tavi: cannot open a socket for the discovery request: Too many open files\n"},
        {[](LibraryReport& r) { r.discoveryRequestUnsent(ENETUNREACH); },
         "tavi: cannot send the discovery request: Network is unreachable\n"},
        {[](LibraryReport& r) { r.statusPortUnavailable(18037, EADDRINUSE); },
         "tavi: cannot listen on status port 18037: Address already in use\n"},
        {[](LibraryReport& r) { r.ownershipNotKept(true, false, EPERM); },
         "tavi: the saved file does not keep the old file's owner: Operation not permitted.\n"},
        {[](LibraryReport& r) { r.ownershipNotKept(false, true, EPERM); },
         "tavi: the saved file does not keep the old file's group: Operation not permitted.\n"},
        {[](LibraryReport& r) { r.ownershipNotKept(true, true, EPERM); },
         "tavi: the saved file does not keep the old file's owner and group: Operation not permitted.\n"},
        {[](LibraryReport& r) { r.setIdBitsNotKept(true, false); },
         "tavi: the saved file does not keep the old file's set-user-ID bit.\n"},
        {[](LibraryReport& r) { r.setIdBitsNotKept(false, true); },
         "tavi: the saved file does not keep the old file's set-group-ID bit.\n"},
        {[](LibraryReport& r) { r.setIdBitsNotKept(true, true); },
         "tavi: the saved file does not keep the old file's set-user-ID and set-group-ID bits.\n"},
        {[](LibraryReport& r) { r.noStatusPortAvailable(); },
         "tavi: no status port could be opened, so receivers that broadcast their status could not be searched "
         "for.\n"},
    };
    // From here on libraryReport() leads to the program's report. The setting is shared by the
    // whole process and is therefore undone at the end of the test.
    ProgramReport::install();
    for (const auto& c : cases) {
        // All cases fail at the same EXPECT, so the trace is what tells which one it was.
        SCOPED_TRACE(c.line);
        // A new capture for each case keeps the text of one event apart from that of the next.
        testing::internal::CaptureStderr();
        // Going through libraryReport() covers the installation too: if install() had no effect,
        // the expected lines would not appear.
        c.event(libraryReport());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
    }
    // Keeps the program's report from carrying over into later tests in the same process. A failed
    // EXPECT does not leave the function, so this is reached even when cases fail.
    useLibraryReport(nullptr);
}

// Only a refused firmware setting refuses the request at hand; the request nearest to it is the
// one refused.
TEST(ProgramReport, ARequestHearsOnlyTheSettingsRefusedWhileItRuns) {
    ProgramReport::install();
    // The events below print their lines as usual. The capture keeps them out of the test's
    // output, and the text is thrown away at the end because only the flags matter here.
    testing::internal::CaptureStderr();
    {
        // A Request counts for as long as its scope lasts, so the braces here decide which request
        // hears which refusal.
        ProgramReport::Request outer;
        // These two events of other kinds come while outer is the only request alive, so a flag
        // set by just any event would show in the check that follows.
        libraryReport().fileValueRefused("SIGNAL", "RF", "1", "it must be a number");
        libraryReport().statusPortUnavailable(6516, EADDRINUSE);
        EXPECT_FALSE(outer.settingRefused());
        {
            ProgramReport::Request inner;
            // Two requests are alive at this point, and the refusal goes to inner because it was
            // made last.
            libraryReport().settingRefused("TAVI_RESET_WORD", 8);
            EXPECT_TRUE(inner.settingRefused());
        }
        // outer was alive when inner's setting was refused, yet it hears nothing of it, neither at
        // that moment nor when inner ends. A refusal is not passed outwards.
        EXPECT_FALSE(outer.settingRefused());
        // With inner gone, outer is the nearest request again. If inner's end did not hand the
        // place back, this refusal would miss outer and the next check would fail.
        libraryReport().settingRefused("TAVI_KEY_STEP", 8);
        EXPECT_TRUE(outer.settingRefused());
    }
    // Made after both refusals and after outer has ended, and it starts with its flag unset. A
    // refusal is not carried from one request to the next, so one refused setting does not refuse
    // the requests that come later.
    ProgramReport::Request later;
    EXPECT_FALSE(later.settingRefused());
    // The capture has to be ended even though its text is not used: googletest allows one capture
    // of standard error at a time, and a second one started on top of it aborts the program.
    testing::internal::GetCapturedStderr();
    // later is still alive here and is destroyed only at the closing brace, so the end of a
    // Request must also work once ProgramReport is no longer in use.
    useLibraryReport(nullptr);
}

}  // namespace
