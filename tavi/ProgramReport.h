#ifndef PROGRAMREPORT_H
#define PROGRAMREPORT_H

// What the library reports, shown as the program's own lines on standard error ("tavi: ..."),
// and told to the request to the receiver that is running when it comes: a request the library
// refused to send is never taken for the receiver's silence.

#include "LibraryReport.h"

class ProgramReport final : public LibraryReport {
public:
    // Puts the program's one report in place of the library's silent one, as a run starts.
    static void install();

    // A request to the receiver while it runs (an object on the stack around it): whether the
    // library refused a firmware setting it needs. A refusal before the request began, or while
    // a request inside it ran, is not this request's.
    class Request {
    public:
        Request();
        ~Request();
        Request(const Request&) = delete;
        Request& operator=(const Request&) = delete;

        bool settingRefused() const { return m_settingRefused; }

    private:
        friend class ProgramReport;
        Request* m_outer;
        bool m_settingRefused = false;
    };

    void settingRefused(const char* variable, size_t digits) override;
    void fileValueRefused(const std::string& element, const std::string& attribute, const std::string& value,
                          const std::string& reason) override;
    void fileValueMissing(const std::string& element, const std::string& attribute,
                          const std::string& reason) override;
    void fileRefused(FileRefusal why, int error) override;
    void fileRootMissing(FileStart start, const std::string& ownRoot) override;
    void fileNotWellFormed(const std::string& description, int line, int column) override;
    void fileReferenceRefused(const std::string& reference, int line, int column) override;
    void fileAmpersandRefused(const std::string& spelled, int line, int column) override;
    void fileElementMissing(const std::string& element, const std::string& child, const std::string& attribute,
                            const std::string& value) override;
    void discoverySocketUnavailable(int error) override;
    void discoveryRequestUnsent(int error) override;
    void statusPortUnavailable(uint16_t port, int error) override;
    void noStatusPortAvailable() override;
    void ownershipNotKept(bool ownerLost, bool groupLost, int error) override;
    void setIdBitsNotKept(bool setUserIdLost, bool setGroupIdLost) override;

private:
    static ProgramReport& instance();

    Request* m_request = nullptr;
};

#endif
