// Every executable the build links binds its symbols when it starts and has read-only
// relocations (-Wl,-z,now -Wl,-z,relro): a lazily bound program runs the dynamic linker's
// resolver at the first call of each library function, which saves the whole register file on
// the stack, and whatever a string function held there stays, a password included. Read from
// the files' own program headers and dynamic section, so that a build that drops a flag fails
// here by name.
#include <gtest/gtest.h>

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "support/CaseNames.h"

namespace {

// What the loader learns from an executable's program headers and dynamic section.
struct LoadForm {
    std::string unreadable;     // why the file is not an executable of this machine, if it is not
    bool interpreted = false;   // PT_INTERP: the dynamic linker loads and binds it
    bool bindsAtStart = false;  // DT_BIND_NOW, DF_BIND_NOW in DT_FLAGS or DF_1_NOW in DT_FLAGS_1
    bool relro = false;         // PT_GNU_RELRO
};

// An ELF file read with pread, each read checked against the file's size.
class ElfFile {
public:
    explicit ElfFile(const std::string& path) : m_fd(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
        struct stat status {};
        if (m_fd >= 0 && fstat(m_fd, &status) == 0) {
            m_size = static_cast<uint64_t>(status.st_size);
        }
    }
    ~ElfFile() {
        if (m_fd >= 0) {
            close(m_fd);
        }
    }
    ElfFile(const ElfFile&) = delete;
    ElfFile& operator=(const ElfFile&) = delete;

    bool opened() const { return m_fd >= 0; }

    // Whether the file holds `length` bytes at `offset`; reads them into `into`.
    bool read(uint64_t offset, void* into, uint64_t length) const {
        return offset <= m_size && length <= m_size - offset &&
               pread(m_fd, into, length, static_cast<off_t>(offset)) == static_cast<ssize_t>(length);
    }

private:
    int m_fd;
    uint64_t m_size = 0;
};

const unsigned char NATIVE_CLASS = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
const unsigned char NATIVE_ORDER = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;

bool bindsAtStart(const ElfW(Dyn) & entry) {
    return entry.d_tag == DT_BIND_NOW || (entry.d_tag == DT_FLAGS && (entry.d_un.d_val & DF_BIND_NOW) != 0) ||
           (entry.d_tag == DT_FLAGS_1 && (entry.d_un.d_val & DF_1_NOW) != 0);
}

LoadForm readLoadForm(const std::string& path) {
    LoadForm form;
    ElfFile file(path);
    ElfW(Ehdr) header {};
    if (!file.opened() || !file.read(0, &header, sizeof header)) {
        form.unreadable = "cannot be opened or is shorter than an ELF header";
        return form;
    }
    if (memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != NATIVE_CLASS ||
        header.e_ident[EI_DATA] != NATIVE_ORDER || header.e_phentsize != sizeof(ElfW(Phdr))) {
        form.unreadable = "is not an ELF file of this machine";
        return form;
    }
    for (uint64_t i = 0; i < header.e_phnum; ++i) {
        ElfW(Phdr) segment {};
        if (!file.read(header.e_phoff + i * sizeof segment, &segment, sizeof segment)) {
            form.unreadable = "has program headers past its end";
            return form;
        }
        form.interpreted = form.interpreted || segment.p_type == PT_INTERP;
        form.relro = form.relro || segment.p_type == PT_GNU_RELRO;
        if (segment.p_type != PT_DYNAMIC) {
            continue;
        }
        std::vector<ElfW(Dyn)> entries(segment.p_filesz / sizeof(ElfW(Dyn)));
        if (!file.read(segment.p_offset, entries.data(), entries.size() * sizeof(ElfW(Dyn)))) {
            form.unreadable = "has a dynamic section past its end";
            return form;
        }
        for (size_t k = 0; k < entries.size() && entries[k].d_tag != DT_NULL; ++k) {
            form.bindsAtStart = form.bindsAtStart || bindsAtStart(entries[k]);
        }
    }
    return form;
}

struct LinkedExecutable {
    const char* name;
    const char* path;
    bool dynamic;  // linked against shared libraries, so the dynamic linker binds it
};

void PrintTo(const LinkedExecutable& e, std::ostream* os) {
    *os << e.name;
}

const LinkedExecutable EXECUTABLES[] = {
    {"ProgramLinkedDynamically", TAVI_DYNAMIC_BINARY, true},
    {"TestBinary", "/proc/self/exe", true},
    // Fully static where the C library's static form is installed: nothing to bind then.
    {"Program", TAVI_BINARY, !TAVI_STATIC_BUILD || !TAVI_FULLY_STATIC_BUILD},
};

class LoadHardening : public ::testing::TestWithParam<LinkedExecutable> {};

TEST_P(LoadHardening, BindsAtStartWithReadOnlyRelocations) {
    const LinkedExecutable& e = GetParam();
    const LoadForm form = readLoadForm(e.path);
    ASSERT_EQ(form.unreadable, "") << e.path;
    EXPECT_EQ(form.interpreted, e.dynamic) << e.path << (e.dynamic ? " is not" : " is") << " linked dynamically";
    if (form.interpreted) {
        EXPECT_TRUE(form.bindsAtStart) << e.path << " has no BIND_NOW: it was linked without -Wl,-z,now";
    }
    EXPECT_TRUE(form.relro) << e.path << " has no GNU_RELRO segment: it was linked without -Wl,-z,relro";
}

INSTANTIATE_TEST_SUITE_P(Executables, LoadHardening, ::testing::ValuesIn(EXECUTABLES), caseNameField);

}  // namespace
