#include "FilteredStdout.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>

#include "cli_filters.h"

namespace {

const size_t CHUNK_BYTES = 4096;
const size_t FIRST_LINE_CAPACITY = 256;
const size_t SCRUBBED_STACK_BYTES = 16384;

// The bytes of one line, NUL-terminated for the filters; storage it leaves behind is wiped.
class LineBuffer {
public:
    ~LineBuffer()
    {
        if (data_) {
            explicit_bzero(data_.get(), capacity_);
        }
    }
    void append(const char* bytes, size_t count)
    {
        if (size_ + count + 1 > capacity_) {
            grow(size_ + count + 1);
        }
        memcpy(data_.get() + size_, bytes, count);
        size_ += count;
        data_[size_] = '\0';
    }
    void clear()
    {
        if (data_) {
            explicit_bzero(data_.get(), size_);
        }
        size_ = 0;
    }
    char* data() { return data_.get(); }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

private:
    void grow(size_t needed)
    {
        const size_t capacity = std::max({needed, 2 * capacity_, FIRST_LINE_CAPACITY});
        std::unique_ptr<char[]> larger(new char[capacity]);
        if (data_) {
            memcpy(larger.get(), data_.get(), size_);
            explicit_bzero(data_.get(), capacity_);
        }
        data_ = std::move(larger);
        capacity_ = capacity;
    }

    std::unique_ptr<char[]> data_;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

// Writes all of the bytes; gives up on an error, so that the command's output is still drained.
void writeAll(int fd, const char* bytes, size_t count)
{
    while (count > 0) {
        const ssize_t written = write(fd, bytes, count);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return;
        }
        bytes += written;
        count -= size_t(written);
    }
}

// The filters' matchers (the C library's string and pattern search) leave pieces of a line in
// their stack frames; this overwrites the stack below its caller, where they ran.
__attribute__((noinline)) void scrubStackBelow()
{
    char area[SCRUBBED_STACK_BYTES];
    explicit_bzero(area, sizeof area);
    __asm__ __volatile__("" : : "r"(area) : "memory");
}

// Filters one line (its line end not part of what the filters see) and prints it if it passes.
void emit(cli_def* cli, LineBuffer& line, int out)
{
    size_t textEnd = line.size();
    if (textEnd > 0 && line.data()[textEnd - 1] == '\n') {
        --textEnd;
    }
    if (textEnd > 0 && line.data()[textEnd - 1] == '\r') {
        --textEnd;
    }
    const char ending = line.data()[textEnd];
    line.data()[textEnd] = '\0';
    const bool passes = cli_filters_pass(cli, line.data());
    scrubStackBelow();
    line.data()[textEnd] = ending;
    if (passes) {
        writeAll(out, line.data(), line.size());
    }
    line.clear();
}

}  // namespace

FilteredStdout::FilteredStdout(cli_def* cli) : cli_(cli)
{
    fflush(stdout);
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        return;
    }
    realStdout_ = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
    if (realStdout_ < 0 || dup2(ends[1], STDOUT_FILENO) < 0) {
        close(ends[0]);
        close(ends[1]);
        if (realStdout_ >= 0) {
            close(realStdout_);
        }
        realStdout_ = -1;
        return;
    }
    close(ends[1]);
    pipeReader_ = ends[0];
    // Signals stay with the shell's own thread (the idle alarm, the terminal's).
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before);
    try {
        reader_ = std::thread([this] { pump(); });
    } catch (const std::system_error&) {
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (!reader_.joinable()) {
        dup2(realStdout_, STDOUT_FILENO);
        close(realStdout_);
        close(pipeReader_);
        realStdout_ = pipeReader_ = -1;
        return;
    }
    cli_->stdout_filtered = true;
    ready_ = true;
}

FilteredStdout::~FilteredStdout()
{
    if (!ready_) {
        return;
    }
    fflush(stdout);
    // The pipe's last write end goes, so the reader meets the end once it has read everything.
    dup2(realStdout_, STDOUT_FILENO);
    reader_.join();
    close(realStdout_);
    close(pipeReader_);
    cli_->stdout_filtered = false;
}

void FilteredStdout::pump()
{
    LineBuffer line;
    char chunk[CHUNK_BYTES];
    for (;;) {
        const ssize_t got = read(pipeReader_, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        const char* next = chunk;
        const char* const end = chunk + got;
        while (next < end) {
            const char* newline = static_cast<const char*>(memchr(next, '\n', size_t(end - next)));
            const char* pieceEnd = newline ? newline + 1 : end;
            line.append(next, size_t(pieceEnd - next));
            if (newline) {
                emit(cli_, line, realStdout_);
            }
            next = pieceEnd;
        }
        explicit_bzero(chunk, size_t(got));
    }
    if (!line.empty()) {
        emit(cli_, line, realStdout_);
    }
}
