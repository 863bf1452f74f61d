#include "RegisteredSecret.h"

#include <atomic>
#include <cstdio>

#include "VectorRegisters.h"

namespace {

// As many as can hold a secret at once, with room to spare: the shell's copies of a command's
// line (the editor's buffer, the line, its words), a prompt's line and what its caller keeps.
const int PLACES = 16;

// A signal handler reads the list while the program changes it: a place is taken once its
// size is written, and given up before its size goes.
struct Place {
    std::atomic<unsigned char*> start{nullptr};
    std::atomic<size_t> size{0};
};
static_assert(std::atomic<unsigned char*>::is_always_lock_free && std::atomic<size_t>::is_always_lock_free,
              "a signal handler reads the places");

Place places[PLACES];

// Byte by byte through a volatile pointer, so that no call and no register of the library's
// string functions is involved, and the stores cannot be left out.
void wipe(unsigned char* start, size_t size)
{
    volatile unsigned char* bytes = start;
    for (size_t i = 0; i < size; ++i) {
        bytes[i] = 0;
    }
}

// A stream's whole buffer. Its bounds are set once, when stdio first reads or writes.
void wipeStreamBuffer(FILE* stream)
{
#ifdef __GLIBC__
    char* start = stream->_IO_buf_base;
    char* end = stream->_IO_buf_end;
    if (start != nullptr && end > start) {
        wipe(reinterpret_cast<unsigned char*>(start), size_t(end - start));
    }
#endif
}

}  // namespace

RegisteredSecret::RegisteredSecret(void* buffer, size_t size)
    : buffer_(static_cast<unsigned char*>(buffer)), size_(size), place_(-1)
{
    for (int i = 0; i < PLACES && place_ < 0; ++i) {
        if (places[i].start.load() == nullptr) {
            places[i].size.store(size_);
            places[i].start.store(buffer_);
            place_ = i;
        }
    }
}

RegisteredSecret::~RegisteredSecret()
{
    wipe(buffer_, size_);
    if (place_ >= 0) {
        places[place_].start.store(nullptr);
        places[place_].size.store(0);
    }
    // The secret has been used: nothing the C library's functions left of it in the registers
    // waits there for the frame of the next signal.
    clearVectorRegisters();
}

void RegisteredSecret::wipeAll()
{
    for (Place& place : places) {
        unsigned char* start = place.start.load();
        if (start != nullptr) {
            wipe(start, place.size.load());
        }
    }
    wipeStreamBuffer(stdin);
    // What was echoed of a line (a redraw prints it whole) is no longer written: the program ends.
    wipeStreamBuffer(stdout);
}
