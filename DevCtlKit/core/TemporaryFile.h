#ifndef TEMPORARYFILE_H
#define TEMPORARYFILE_H

// A new file that is to take another's name once it is whole. Until it does, it is removed at
// the end of its scope, and also when SIGINT, SIGTERM or SIGHUP end the process meanwhile: the
// signal then removes it and takes the effect it would have had (a handler the process had
// runs, a signal it ignored stays ignored). One at a time: the signal handler finds the name
// in a buffer of its own.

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

private:
    // Clears the name and puts the previous signal actions back; the ending signals are held.
    void release();

    int m_descriptor = -1;
    bool m_pending = false;
};

#endif
