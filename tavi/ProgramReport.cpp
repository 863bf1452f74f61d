/*
 * Turns what the library reports into lines on standard error, each starting with "tavi: ". One
 * shared instance is handed to the library by install(), and the library's calls then arrive at
 * the report methods, which choose the wording from their arguments and print at once. The only
 * state that outlives a call is the pointer to the innermost open Request, through which a refused
 * setting is also recorded for the code that opened that Request. Error numbers come in as
 * arguments; errno is never read here.
 */
#include "ProgramReport.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// A text that ends in its own full stop takes no second one.
const char* fullStop(const std::string& text) {
    // "bad digit." gets an empty string and "bad digit" gets "."; an empty text also gets ".", and
    // the test for it must come first because back() needs a character.
    return !text.empty() && text.back() == '.' ? "" : ".";
}

}  // namespace

// The library is given a bare pointer; it stays good because the instance is a static that lives
// until the program exits.
void ProgramReport::install() {
    useLibraryReport(&instance());
}

ProgramReport& ProgramReport::instance() {
    static ProgramReport report;
    return report;
}

// m_outer takes the previous pointer before the body overwrites it, so Requests nest as a chain
// through the stack.
ProgramReport::Request::Request() : m_outer(instance().m_request) {
    instance().m_request = this;
}

// Requests must end in the reverse order of their start, as local objects do. With B opened inside
// A, the end of B makes A current again; ending A first would leave the pointer on the wrong one.
ProgramReport::Request::~Request() {
    instance().m_request = m_outer;
}

// The line is printed with or without an open Request, but only the innermost one is marked; those
// around it are not. The refused value itself is left out of the line.
void ProgramReport::settingRefused(const char* variable, size_t digits) {
    fprintf(stderr, "tavi: %s must be %zu hexadecimal digits; its value is not used.\n", variable, digits);
    if (m_request != nullptr) {
        m_request->m_settingRefused = true;
    }
}

// An empty attribute means the value is the element's own text; the space before the name is then
// dropped too, giving `Element "5"` rather than `Element name "5"`.
void ProgramReport::fileValueRefused(const std::string& element, const std::string& attribute,
                                     const std::string& value, const std::string& reason) {
    fprintf(stderr, "tavi: %s%s%s \"%s\" is not a valid value: %s%s\n", element.c_str(), attribute.empty() ? "" : " ",
            attribute.c_str(), value.c_str(), reason.c_str(), fullStop(reason));
}

void ProgramReport::fileValueMissing(const std::string& element, const std::string& attribute,
                                     const std::string& reason) {
    fprintf(stderr, "tavi: %s has no %s attribute: %s%s\n", element.c_str(), attribute.c_str(), reason.c_str(),
            fullStop(reason));
}

// Only NOT_OPENED and NOT_READ use error; the other reasons ignore it. The texts carry no full
// stop because the final print adds it.
void ProgramReport::fileRefused(FileRefusal why, int error) {
    std::string line;
    // There is no default, so a new reason needs its own case: without one, line stays empty and
    // the user sees just "tavi: .".
    switch (why) {
    case FileRefusal::NOT_OPENED:
        line = std::string("cannot open the configuration file: ") + strerror(error);
        break;
    case FileRefusal::NOT_READ:
        line = std::string("cannot read the configuration file: ") + strerror(error);
        break;
    case FileRefusal::NOT_REGULAR:
        line = "the configuration file is not a regular file";
        break;
    case FileRefusal::TOO_LARGE:
        line = "the configuration file is too large to be one a receiver saved";
        break;
    case FileRefusal::TOO_INTRICATE:
        line = "the configuration file nests too deep, or gives an element too many attributes, to be one a "
               "receiver saved";
        break;
    case FileRefusal::OTHER_MODEL_GROUP:
        line = "the configuration file is for a model of another group than this receiver's";
        break;
    }
    fprintf(stderr, "tavi: %s.\n", line.c_str());
}

void ProgramReport::fileRootMissing(FileStart start, const std::string& ownRoot) {
    // Stays null for the kinds of start that have no wording of their own, which selects the
    // general message below.
    const char* first = nullptr;
    switch (start) {
    case FileStart::DECLARATION:
        first = "an XML declaration";
        break;
    case FileStart::COMMENT:
        first = "a comment";
        break;
    case FileStart::PROCESSING_INSTRUCTION:
        first = "a processing instruction";
        break;
    case FileStart::DOCTYPE:
        // Its entities would change what the file's texts say: the reader takes none.
        first = "a DOCTYPE, which the reader does not take";
        break;
    case FileStart::OTHER_ELEMENT:
    case FileStart::OTHER_MARKUP:
        break;
    }
    if (first != nullptr) {
        fprintf(stderr, "tavi: the configuration file begins with %s; it must begin with its root element, such as %s.\n",
                first, ownRoot.c_str());
    } else {
        fprintf(stderr, "tavi: the configuration file does not begin with a configuration's root element, such as %s.\n",
                ownRoot.c_str());
    }
}

void ProgramReport::fileNotWellFormed(const std::string& description, int line, int column) {
    // A line of 0 or less means the position is not known; column is then left out as well.
    if (line > 0) {
        fprintf(stderr, "tavi: the configuration file is not well-formed XML at line %d, column %d: %s%s\n", line,
                column, description.c_str(), fullStop(description));
    } else {
        fprintf(stderr, "tavi: the configuration file is not well-formed XML: %s%s\n", description.c_str(),
                fullStop(description));
    }
}

// The range is only stated here; the caller has already decided that the reference breaks it.
void ProgramReport::fileReferenceRefused(const std::string& reference, int line, int column) {
    fprintf(stderr,
            "tavi: the configuration file's character reference \"%s\" at line %d, column %d is not valid: it must "
            "name a character from 1 to 127.\n",
            reference.c_str(), line, column);
}

void ProgramReport::fileAmpersandRefused(const std::string& spelled, int line, int column) {
    fprintf(stderr,
            "tavi: the configuration file's \"%s\" at line %d, column %d is not valid: an \"&\" must begin a "
            "character reference or one of &amp;, &lt;, &gt;, &quot; and &apos;.\n",
            spelled.c_str(), line, column);
}

void ProgramReport::fileElementMissing(const std::string& element, const std::string& child,
                                       const std::string& attribute, const std::string& value) {
    // An attribute, when given, names the setting that makes the child necessary; value is printed
    // only along with it.
    if (attribute.empty()) {
        fprintf(stderr, "tavi: %s has no %s element.\n", element.c_str(), child.c_str());
    } else {
        fprintf(stderr, "tavi: %s has no %s element, which %s \"%s\" needs.\n", element.c_str(), child.c_str(),
                attribute.c_str(), value.c_str());
    }
}

void ProgramReport::discoverySocketUnavailable(int error) {
    fprintf(stderr, "tavi: cannot open a socket for the discovery request: %s\n", strerror(error));
}

void ProgramReport::discoveryRequestUnsent(int error) {
    fprintf(stderr, "tavi: cannot send the discovery request: %s\n", strerror(error));
}

void ProgramReport::statusPortUnavailable(uint16_t port, int error) {
    fprintf(stderr, "tavi: cannot listen on status port %u: %s\n", static_cast<unsigned>(port), strerror(error));
}

void ProgramReport::noStatusPortAvailable() {
    fputs("tavi: no status port could be opened, so receivers that broadcast their status could not be searched "
          "for.\n",
          stderr);
}

void ProgramReport::ownershipNotKept(bool ownerLost, bool groupLost, int error) {
    // Expects at least one flag to be true: with both false it would still name the group. Owner
    // alone lost gives "owner", both lost give "owner and group".
    fprintf(stderr, "tavi: the saved file does not keep the old file's %s: %s.\n",
            !ownerLost ? "group" : !groupLost ? "owner" : "owner and group", strerror(error));
}

void ProgramReport::setIdBitsNotKept(bool setUserIdLost, bool setGroupIdLost) {
    // Chosen as in ownershipNotKept, so a call with neither bit lost would wrongly name the
    // set-group-ID bit.
    fprintf(stderr, "tavi: the saved file does not keep the old file's %s.\n",
            !setUserIdLost    ? "set-group-ID bit"
            : !setGroupIdLost ? "set-user-ID bit"
                              : "set-user-ID and set-group-ID bits");
}
