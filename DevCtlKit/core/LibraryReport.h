#ifndef LIBRARYREPORT_H
#define LIBRARYREPORT_H

// What the library refuses or cannot do goes, with its facts, to the LibraryReport in use; the
// library itself prints nothing. The program puts in place a report that shows these events as
// its own lines; tests put in one that records them. A refusal is also in the answer of the call
// that met it (a getter's false, a failed load, a search that heard nothing), so a report says
// why; what the library does in spite of it (a search without a port, a save without the old
// owner) only the report tells.

#include <cstddef>
#include <cstdint>
#include <string>

// Why a configuration file is refused as a whole, before any of its values is read.
enum class FileRefusal {
    NOT_OPENED,         // the errno says why
    NOT_READ,           // the errno says why
    NOT_REGULAR,        // a directory, device or FIFO
    TOO_LARGE,          // larger than the reader reads
    TOO_INTRICATE,      // nested deeper, or an element given more attributes, than the reader takes
    OTHER_MODEL_GROUP,  // written for a model of the other group than the receiver's
};

// What a configuration file begins with, where it does not begin with a configuration's root.
enum class FileStart {
    OTHER_ELEMENT,  // an element whose name does not hold "_CONFIG"
    DECLARATION,    // an XML declaration
    COMMENT,
    PROCESSING_INSTRUCTION,
    DOCTYPE,
    OTHER_MARKUP,  // anything else TinyXML passes over, a closing tag or CDATA among them
};

class LibraryReport {
public:
    virtual ~LibraryReport() = default;

    // A firmware setting's environment variable (ReceiverSecrets) holds something other than
    // digits hexadecimal digits; its value is not used, and what needed it is not sent.
    virtual void settingRefused(const char* variable, size_t digits) = 0;
    // A configuration file's value the reader does not take, and why ("it must be ..."): the
    // load fails. attribute is empty for an element's text; value is as much of it as may be
    // shown (each byte outside printable ASCII as '?', a long one cut and ended by "...").
    virtual void fileValueRefused(const std::string& element, const std::string& attribute,
                                  const std::string& value, const std::string& reason) = 0;
    // A configuration file's element without an attribute the load needs, and what its value must
    // be (reason, "it must be ..."): the load fails.
    virtual void fileValueMissing(const std::string& element, const std::string& attribute,
                                  const std::string& reason) = 0;
    // A configuration file refused as a whole (error is the errno where why says so, else 0):
    // the load fails.
    virtual void fileRefused(FileRefusal why, int error) = 0;
    // A configuration file whose first node is no configuration's root element: what it begins
    // with, and the root of the receiver's own model (ownRoot) to show what it should.
    virtual void fileRootMissing(FileStart start, const std::string& ownRoot) = 0;
    // A configuration file that is not well-formed XML: TinyXML's description of the fault (the
    // reader's, where TinyXML names none), and the line and column of the file where it lies
    // (from 1; both 0 where none is named).
    virtual void fileNotWellFormed(const std::string& description, int line, int column) = 0;
    // A configuration file with a character reference to 0 or to a character beyond ASCII, which
    // no file a receiver saves holds: the reference as the file spells it (as much as may be
    // shown, as for a value) and its line and column (from 1). The load fails.
    virtual void fileReferenceRefused(const std::string& reference, int line, int column) = 0;
    // A configuration file with an '&' that begins neither a character reference nor one of XML's
    // five named entities, which the XML reader drops and no file a receiver saves holds: the '&'
    // as the file spells it (with the entity name and ';' it begins, where it begins one; as much
    // as may be shown) and its line and column (from 1). The load fails.
    virtual void fileAmpersandRefused(const std::string& spelled, int line, int column) = 0;
    // A configuration file's element without a child element the load needs: attribute and value
    // name what needs it, both empty for a child every file has. The load fails.
    virtual void fileElementMissing(const std::string& element, const std::string& child, const std::string& attribute,
                                    const std::string& value) = 0;
    // The local search could not open the socket for its discovery request, or send the request;
    // error is the errno. The search goes on with the status ports.
    virtual void discoverySocketUnavailable(int error) = 0;
    virtual void discoveryRequestUnsent(int error) = 0;
    // The local search cannot listen on an auto-detect status port (another program holds it
    // without address reuse, or error, the errno, says what else), and a receiver broadcasting
    // there goes unheard.
    virtual void statusPortUnavailable(uint16_t port, int error) = 0;
    // Not one of the status ports could be opened.
    virtual void noStatusPortAvailable() = 0;
    // A file saved in place of another could not be given the old file's owner, or its group,
    // or either (each lost is true); error is the errno of the refused change of owner. Told
    // only once the new file has replaced the old one.
    virtual void ownershipNotKept(bool ownerLost, bool groupLost, int error) = 0;
    // A file saved in place of another does not have the old file's set-user-ID bit, or its
    // set-group-ID bit, or either (each lost is true): a bit of an owner or group the file does
    // not keep is not given, and the kernel clears set-group-ID for a group the saver is not in.
    // Told only once the new file has replaced the old one.
    virtual void setIdBitsNotKept(bool setUserIdLost, bool setGroupIdLost) = 0;
};

// The report in use: one that shows and keeps nothing, unless another has been put in place.
LibraryReport& libraryReport();
// Puts report in place (nullptr restores the one that shows nothing).
void useLibraryReport(LibraryReport* report);

#endif
