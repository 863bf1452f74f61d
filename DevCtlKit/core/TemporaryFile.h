#ifndef TEMPORARYFILE_H
#define TEMPORARYFILE_H

// A new file that is to take another's name once it is whole. Until it does, it is removed at
// the end of its scope; a program that ends by a signal meanwhile removes it by pendingName().
// One at a time, since that name is kept in one buffer.

#include <string>

class TemporaryFile {
public:
    // A new empty file named from pattern, whose last six characters "XXXXXX" are replaced.
    explicit TemporaryFile(const std::string& pattern);
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // The file's descriptor (close-on-exec), for the caller to close; -1 when no file could be
    // made, or another TemporaryFile is still there.
    int descriptor() const { return m_descriptor; }

    // Gives the file the name target; on failure it is still removed at the end.
    bool renameTo(const std::string& target);

    // The name of the file while it exists under it, else "". Async-signal-safe: the text
    // changes only while the thread that changes it blocks every signal, so a handler never
    // reads half a name, nor one the file has already left for its final name.
    static const char* pendingName();

private:
    // Clears the name; every signal is held meanwhile.
    void release();

    int m_descriptor = -1;
    bool m_pending = false;
};

#endif
