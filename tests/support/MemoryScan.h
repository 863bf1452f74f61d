#ifndef TESTS_SUPPORT_MEMORYSCAN_H
#define TESTS_SUPPORT_MEMORYSCAN_H

// Looks for a secret in a process's memory, as a core dump or a reader of /proc/<pid>/mem
// would find it. The secret is given reversed and compared so, never written out the right
// way round: a scan of a process must not find the scanner's own copy, nor a process forked
// from the test find the test's.

// AddressSanitizer quarantines freed blocks unreused and its interceptors keep copies of their
// own, so a scan cannot tell what the program left behind. GCC tells of it by a macro, clang
// by a feature test.
#if defined(__SANITIZE_ADDRESS__)
#define UNDER_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define UNDER_ADDRESS_SANITIZER 1
#endif
#endif

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

// Where a scan found the secret: the line of /proc/<pid>/maps of the mapping that holds it
// (its range, permissions and path, or [stack], [heap]) and the offset from the mapping's start.
struct SecretCopy {
    bool found = false;
    std::string mapping;
    unsigned long offset = 0;

    std::string description() const {
        if (!found) {
            return "none";
        }
        std::ostringstream text;
        text << "found at offset 0x" << std::hex << offset << " of " << mapping;
        return text.str();
    }
};

inline std::ostream& operator<<(std::ostream& os, const SecretCopy& copy) {
    return os << "secret in memory: " << copy.description();
}

// Where the bytes, from `from` on, first hold `length` characters that read `reversed`
// backwards; `size` if nowhere.
inline size_t findReversed(const std::vector<char>& data, size_t from, size_t size, const char* reversed,
                           size_t length) {
    for (size_t at = from; at + length <= size; ++at) {
        size_t k = 0;
        while (k < length && data[at + k] == reversed[length - 1 - k]) {
            ++k;
        }
        if (k == length) {
            return at;
        }
    }
    return size;
}

// A text looked for, given reversed: its `length` characters at `reversed`, read backwards.
struct ReversedText {
    const char* reversed;
    size_t length;
};

// Every copy, in the readable mappings of the process ("self" or a process id), of any of the
// texts, and where each is; at most `most` of them. A memory that cannot be read counts as
// holding one. One reading of the memory serves them all: a text is compared only where the
// memory holds its first character.
inline std::vector<SecretCopy> copiesOfAnyReversedInMemory(const std::string& process,
                                                           const std::vector<ReversedText>& texts,
                                                           size_t most = size_t(-1)) {
    const size_t CHUNK = 1 << 20;
    const size_t LARGEST_REGION = size_t(256) << 20;  // skips sanitizer shadow reservations
    size_t overlap = 0;
    std::vector<std::vector<size_t>> startingWith(256);
    for (size_t i = 0; i < texts.size(); ++i) {
        overlap = std::max(overlap, texts[i].length - 1);
        startingWith[static_cast<unsigned char>(texts[i].reversed[texts[i].length - 1])].push_back(i);
    }
    std::vector<SecretCopy> copies;
    const int memory = open(("/proc/" + process + "/mem").c_str(), O_RDONLY);
    if (memory < 0) {
        SecretCopy unreadable;
        unreadable.found = true;
        unreadable.mapping = "/proc/" + process + "/mem, which cannot be opened";
        return {unreadable};
    }
    std::ifstream maps("/proc/" + process + "/maps");
    std::vector<char> data(CHUNK + overlap);
    std::string mapping;
    while (copies.size() < most && std::getline(maps, mapping)) {
        std::istringstream fields(mapping);
        std::string range;
        std::string permissions;
        fields >> range >> permissions;
        const size_t dash = range.find('-');
        const unsigned long start = std::stoul(range.substr(0, dash), nullptr, 16);
        const unsigned long end = std::stoul(range.substr(dash + 1), nullptr, 16);
        if (permissions[0] != 'r' || end - start > LARGEST_REGION) {
            continue;
        }
        // A copy that starts in one chunk is found in it alone, the overlap giving its end.
        for (unsigned long at = start; copies.size() < most && at < end; at += CHUNK) {
            const size_t want = std::min<size_t>(CHUNK + overlap, end - at);
            const ssize_t got = pread(memory, data.data(), want, off_t(at));
            const size_t size = got > 0 ? size_t(got) : 0;
            for (size_t where = 0; copies.size() < most && where < std::min(size, CHUNK); ++where) {
                for (const size_t i : startingWith[static_cast<unsigned char>(data[where])]) {
                    if (findReversed(data, where, std::min(size, where + texts[i].length), texts[i].reversed,
                                     texts[i].length) == where) {
                        SecretCopy copy;
                        copy.found = true;
                        copy.mapping = mapping;
                        copy.offset = at - start + where;
                        copies.push_back(copy);
                        break;
                    }
                }
            }
        }
    }
    close(memory);
    return copies;
}

// Every copy of the first `length` characters of `reversed`, read backwards, as
// copiesOfAnyReversedInMemory finds them.
inline std::vector<SecretCopy> copiesOfReversedInMemory(const std::string& process, const char* reversed,
                                                        size_t length, size_t most = size_t(-1)) {
    return copiesOfAnyReversedInMemory(process, {{reversed, length}}, most);
}

// Every copy of a piece of `pieceLength` characters of the text of `length` characters at
// `reversed`, read backwards: the pieces one after another from its character `from` on (the
// last whole one ends there). A text freed unwiped loses only its first bytes to the heap's own
// pointers, so a piece of what is left of it is found.
inline std::vector<SecretCopy> copiesOfPiecesInMemory(const std::string& process, const char* reversed,
                                                      size_t length, size_t from, size_t pieceLength) {
    std::vector<ReversedText> pieces;
    for (size_t piece = from; piece + pieceLength <= length; piece += pieceLength) {
        pieces.push_back({reversed + length - piece - pieceLength, pieceLength});
    }
    return copiesOfAnyReversedInMemory(process, pieces);
}

// The first copy, as copiesOfReversedInMemory finds it.
inline SecretCopy findReversedInMemory(const std::string& process, const char* reversed, size_t length) {
    const std::vector<SecretCopy> copies = copiesOfReversedInMemory(process, reversed, length, 1);
    return copies.empty() ? SecretCopy() : copies.front();
}

// Every copy of the first `length` characters of `reversed`, read backwards, but one where the
// process keeps their first `kept` characters, when it keeps them once: the bytes after that
// copy are not the secret's and may complete it by chance (a receiver object's 8 characters of
// a 9-character entry are followed by a digest, whose first byte is the ninth 1 time in 256).
inline std::vector<SecretCopy> copiesBesidesTheKeptPart(const std::string& process, const char* reversed,
                                                        size_t length, size_t kept) {
    const std::vector<SecretCopy> keptCopies = copiesOfReversedInMemory(process, reversed + length - kept, kept);
    std::vector<SecretCopy> others;
    for (const SecretCopy& copy : copiesOfReversedInMemory(process, reversed, length)) {
        const bool atTheKeptPlace = keptCopies.size() == 1 && copy.mapping == keptCopies[0].mapping &&
                                    copy.offset == keptCopies[0].offset;
        if (!atTheKeptPlace) {
            others.push_back(copy);
        }
    }
    return others;
}

// Where each copy is, one a line.
inline std::string descriptionOf(const std::vector<SecretCopy>& copies) {
    std::string text;
    for (const SecretCopy& copy : copies) {
        text += copy.description() + "\n";
    }
    return text;
}

#endif
