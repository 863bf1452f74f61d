#ifndef VECTORREGISTERS_H
#define VECTORREGISTERS_H

// The C library's string functions leave what they copied or compared in the processor's vector
// registers, and the kernel saves the whole register file in every signal's frame on the stack
// and in a core dump: a secret the program has used would be written there by the next signal.

// Zeroes every vector register the processor has (xmm, ymm or zmm 0-31, as its features give
// them at run time). Async-signal-safe. Each RegisteredSecret's end calls it after the wipe, a
// secret being used while one holds it, and so does the ending signals' handler: other code
// need not. The one exception is set password's transport key: its hold lasts until the
// receiver has answered, and with a given new password no other hold ends before the exchange,
// so the command calls it as soon as the key has been read.
void clearVectorRegisters();

#if defined(__x86_64__)
// The three ways it picks from, each for a processor that has what it names (REQUIRES: the
// processor has it), so that a test can run each where the processor allows.
void clearXmm0To15();  // SSE2: every x86-64 processor
void clearYmm0To15();  // AVX
void clearZmm0To31();  // AVX-512F
#endif

// Zeroes the vector registers saved in the frame of the signal being handled (the third
// argument of an SA_SIGINFO handler), so that the frame left on the stack holds none of them
// and the interrupted code gets them back zeroed. Async-signal-safe.
void clearSavedVectorRegisters(void* signalContext);

#endif
