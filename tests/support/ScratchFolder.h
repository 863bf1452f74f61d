#ifndef TESTS_SUPPORT_SCRATCHFOLDER_H
#define TESTS_SUPPORT_SCRATCHFOLDER_H

// A private folder in /tmp for the files a test writes, removed with everything in it when the
// object goes, and the helpers that read and write a file whole.

#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

// What the file holds; empty when it cannot be read.
inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces what the file holds; false when the bytes could not all be written.
inline bool writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return !out.fail();
}

class ScratchFolder {
public:
    // The folder is /tmp/tavi-<label>-XXXXXX. Without one the test cannot go on: the exception
    // fails it, and no path ever names a file outside a folder of its own.
    explicit ScratchFolder(const std::string& label = "test-files") {
        std::string pattern = "/tmp/tavi-" + label + "-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("no scratch folder " + pattern + ": " + std::strerror(errno));
        }
        m_path = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return m_path; }
    std::string path(const std::string& name) const { return m_path + "/" + name; }

    // The path of the file name in the folder, made to hold bytes; empty when they could not
    // all be written.
    std::string fileHolding(const std::string& name, const std::string& bytes) const {
        const std::string file = path(name);
        return writeFile(file, bytes) ? file : "";
    }
    std::string fileHolding(const std::string& name, const std::vector<uint8_t>& bytes) const {
        return fileHolding(name, std::string(bytes.begin(), bytes.end()));
    }

    // What the folder holds, sorted.
    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(m_path)) {
            found.push_back(entry.path().filename().string());
        }
        std::sort(found.begin(), found.end());
        return found;
    }

private:
    std::string m_path;
};

#endif
