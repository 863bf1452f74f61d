#ifndef SCRATCHFILE_H
#define SCRATCHFILE_H

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// A new file in /tmp holding the bytes given, removed when the object goes; its path is empty
// when it could not be written.
class ScratchFile {
public:
    explicit ScratchFile(const std::vector<uint8_t>& bytes) {
        char name[] = "/tmp/tavi-test-XXXXXX";
        int fd = mkstemp(name);
        if (fd < 0) {
            return;
        }
        bool written = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
        close(fd);
        m_path = name;
        if (!written) {
            remove(name);
            m_path.clear();
        }
    }
    ~ScratchFile() {
        if (!m_path.empty()) {
            remove(m_path.c_str());
        }
    }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

#endif
