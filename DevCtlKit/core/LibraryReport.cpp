#include "LibraryReport.h"

namespace {

// What a library user that puts no report in place gets: the answers of its calls, and no text
// on a standard error that is the program's to write.
class SilentReport final : public LibraryReport {
public:
    void settingRefused(const char*, size_t) override {}
    void fileValueRefused(const std::string&, const std::string&, const std::string&, const std::string&) override {}
    void fileValueMissing(const std::string&, const std::string&, const std::string&) override {}
    void fileRefused(FileRefusal, int) override {}
    void fileRootMissing(FileStart, const std::string&) override {}
    void fileNotWellFormed(const std::string&, int, int) override {}
    void fileReferenceRefused(const std::string&, int, int) override {}
    void fileAmpersandRefused(const std::string&, int, int) override {}
    void fileElementMissing(const std::string&, const std::string&, const std::string&, const std::string&) override {}
    void discoverySocketUnavailable(int) override {}
    void discoveryRequestUnsent(int) override {}
    void statusPortUnavailable(uint16_t, int) override {}
    void noStatusPortAvailable() override {}
    void ownershipNotKept(bool, bool, int) override {}
    void setIdBitsNotKept(bool, bool) override {}
};

SilentReport silentReport;
LibraryReport* inUse = &silentReport;

}  // namespace

LibraryReport& libraryReport() { return *inUse; }

void useLibraryReport(LibraryReport* report) { inUse = report != nullptr ? report : &silentReport; }
