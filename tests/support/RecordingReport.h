#ifndef RECORDINGREPORT_H
#define RECORDINGREPORT_H

#include <string>
#include <vector>

#include "LibraryReport.h"

// A library report that keeps each event as one line, the event's name and its facts (errors as
// errno numbers), in place of the report in use for as long as it lives.
class RecordingReport final : public LibraryReport {
public:
    RecordingReport() : m_before(libraryReport()) { useLibraryReport(this); }
    ~RecordingReport() override { useLibraryReport(&m_before); }
    RecordingReport(const RecordingReport&) = delete;
    RecordingReport& operator=(const RecordingReport&) = delete;

    void settingRefused(const char* variable, size_t digits) override {
        events.push_back("settingRefused " + std::string(variable) + " " + std::to_string(digits));
    }
    // As "fileValueRefused <element>[ <attribute>] "<value>": <reason>".
    void fileValueRefused(const std::string& element, const std::string& attribute, const std::string& value,
                          const std::string& reason) override {
        events.push_back("fileValueRefused " + element + (attribute.empty() ? "" : " " + attribute) + " \"" + value +
                         "\": " + reason);
    }
    // As "fileValueMissing <element> <attribute>: <reason>".
    void fileValueMissing(const std::string& element, const std::string& attribute,
                          const std::string& reason) override {
        events.push_back("fileValueMissing " + element + " " + attribute + ": " + reason);
    }
    // As "fileRefused <why> <error>", why by its enumerator's name.
    void fileRefused(FileRefusal why, int error) override {
        events.push_back(std::string("fileRefused ") + nameOf(why) + " " + std::to_string(error));
    }
    // As "fileRootMissing <start> <ownRoot>", start by its enumerator's name.
    void fileRootMissing(FileStart start, const std::string& ownRoot) override {
        events.push_back(std::string("fileRootMissing ") + nameOf(start) + " " + ownRoot);
    }
    // As "fileNotWellFormed <line>:<column> <description>".
    void fileNotWellFormed(const std::string& description, int line, int column) override {
        events.push_back("fileNotWellFormed " + std::to_string(line) + ":" + std::to_string(column) + " " +
                         description);
    }
    // As "fileReferenceRefused <line>:<column> <reference>".
    void fileReferenceRefused(const std::string& reference, int line, int column) override {
        events.push_back("fileReferenceRefused " + std::to_string(line) + ":" + std::to_string(column) + " " +
                         reference);
    }
    // As "fileAmpersandRefused <line>:<column> <spelled>".
    void fileAmpersandRefused(const std::string& spelled, int line, int column) override {
        events.push_back("fileAmpersandRefused " + std::to_string(line) + ":" + std::to_string(column) + " " +
                         spelled);
    }
    // As "fileElementMissing <element> <child>[ <attribute>="<value>"]".
    void fileElementMissing(const std::string& element, const std::string& child, const std::string& attribute,
                            const std::string& value) override {
        events.push_back("fileElementMissing " + element + " " + child +
                         (attribute.empty() ? "" : " " + attribute + "=\"" + value + "\""));
    }
    void discoverySocketUnavailable(int error) override {
        events.push_back("discoverySocketUnavailable " + std::to_string(error));
    }
    void discoveryRequestUnsent(int error) override {
        events.push_back("discoveryRequestUnsent " + std::to_string(error));
    }
    void statusPortUnavailable(uint16_t port, int error) override {
        events.push_back("statusPortUnavailable " + std::to_string(port) + " " + std::to_string(error));
    }
    void noStatusPortAvailable() override { events.push_back("noStatusPortAvailable"); }
    // As "ownershipNotKept[ owner][ group] <error>", naming what was lost.
    void ownershipNotKept(bool ownerLost, bool groupLost, int error) override {
        events.push_back(std::string("ownershipNotKept") + (ownerLost ? " owner" : "") + (groupLost ? " group" : "") +
                         " " + std::to_string(error));
    }
    // As "setIdBitsNotKept[ user][ group]", naming the bits lost.
    void setIdBitsNotKept(bool setUserIdLost, bool setGroupIdLost) override {
        events.push_back(std::string("setIdBitsNotKept") + (setUserIdLost ? " user" : "") +
                         (setGroupIdLost ? " group" : ""));
    }

    std::vector<std::string> events;

private:
    // The enumerators' names. Neither switch has a default, so that the compiler names an
    // enumerator added without one (-Wswitch); a value outside the enumeration reads "?".
    static const char* nameOf(FileRefusal why) {
        switch (why) {
        case FileRefusal::NOT_OPENED:
            return "NOT_OPENED";
        case FileRefusal::NOT_READ:
            return "NOT_READ";
        case FileRefusal::NOT_REGULAR:
            return "NOT_REGULAR";
        case FileRefusal::TOO_LARGE:
            return "TOO_LARGE";
        case FileRefusal::TOO_INTRICATE:
            return "TOO_INTRICATE";
        case FileRefusal::OTHER_MODEL_GROUP:
            return "OTHER_MODEL_GROUP";
        }
        return "?";
    }
    static const char* nameOf(FileStart start) {
        switch (start) {
        case FileStart::OTHER_ELEMENT:
            return "OTHER_ELEMENT";
        case FileStart::DECLARATION:
            return "DECLARATION";
        case FileStart::COMMENT:
            return "COMMENT";
        case FileStart::PROCESSING_INSTRUCTION:
            return "PROCESSING_INSTRUCTION";
        case FileStart::DOCTYPE:
            return "DOCTYPE";
        case FileStart::OTHER_MARKUP:
            return "OTHER_MARKUP";
        }
        return "?";
    }

    LibraryReport& m_before;
};

#endif
