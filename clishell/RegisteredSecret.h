#ifndef REGISTEREDSECRET_H
#define REGISTEREDSECRET_H

#include <cstddef>

// A buffer that holds a secret for a while (a password being typed, a first new password
// waiting for its repetition, the key it will travel under, the shell's copies of a line that
// may carry one), listed for as long as this object lives where the handler of a signal that
// ends the program can reach it: wipeAll() wipes it there, so that a core dump holds none of
// it. The buffer is wiped when the object goes, and the vector registers are cleared, since its
// secret has been used.
class RegisteredSecret {
public:
    // Lists the `size` bytes at `buffer`. With every one of the few places taken the buffer
    // is not listed, and only its wipe at the end of this object's life is left.
    RegisteredSecret(void* buffer, size_t size);
    // Wipes the buffer, takes it off the list and clears the vector registers.
    ~RegisteredSecret();
    RegisteredSecret(const RegisteredSecret&) = delete;
    RegisteredSecret& operator=(const RegisteredSecret&) = delete;

    // Wipes every listed buffer, and all of standard input's buffer, which holds the keys
    // typed, read or not, and of standard output's, which holds their echo. Async-signal-safe:
    // for the handler of a signal that ends the program (the program does not go on with what
    // it was reading, nor writes what it had not yet written).
    static void wipeAll();

private:
    unsigned char* buffer_;
    size_t size_;
    int place_;
};

#endif
