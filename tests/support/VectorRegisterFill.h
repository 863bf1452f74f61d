#ifndef TESTS_SUPPORT_VECTORREGISTERFILL_H
#define TESTS_SUPPORT_VECTORREGISTERFILL_H

// Fills every vector register of one width with 16 bytes repeated in each of its lanes, calls a
// function and stores what the registers hold after it, all in one asm statement: no code of
// the compiler's runs between the fill, the call and the store, so the registers read are those
// the function left (or, where it waits in a system call, those a signal comes with). x86-64 only.

#if defined(__x86_64__)

#include <algorithm>
#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

// The registers of one width, as a processor may have them.
struct VectorRegisterWidth {
    const char* name;  // as in "xmm0-15"
    const char* feature;
    size_t bytes;  // of one register
    size_t count;
    bool (*present)();  // whether the processor and the kernel have them
    // Puts `lane` in every 16 bytes of each register, calls `call`, and stores the registers one
    // after another at `after` (count × bytes). REQUIRES: present().
    void (*fillCallAndStore)(const unsigned char* lane, void (*call)(), unsigned char* after);
    // Stores the registers as they are, one after another at `into` (count × bytes), for a
    // function called between a fill and its store to see what they hold then. REQUIRES: present().
    void (*store)(unsigned char* into);

    size_t lanes() const { return bytes * count / 16; }
};

inline void PrintTo(const VectorRegisterWidth& width, std::ostream* os) {
    *os << width.name;
}

namespace vectorfill {

#define VECTOR_FILL_16(step) \
    step(0) step(1) step(2) step(3) step(4) step(5) step(6) step(7) step(8) step(9) step(10) step(11) step(12) step(13) \
        step(14) step(15)
#define VECTOR_FILL_32(step)                                                                                        \
    VECTOR_FILL_16(step) step(16) step(17) step(18) step(19) step(20) step(21) step(22) step(23) step(24) step(25) \
        step(26) step(27) step(28) step(29) step(30) step(31)

// The call, with the stack aligned as the ABI wants it and below the red zone, where the
// compiler may keep what it does not expect a call to overwrite.
#define VECTOR_FILL_CALL                 \
    "mov %%rsp, %%rbx\n\t"               \
    "sub $128, %%rsp\n\t"                \
    "and $-64, %%rsp\n\t"                \
    "call *%[call]\n\t"                  \
    "mov %%rbx, %%rsp\n\t"
#define VECTOR_FILL_OPERANDS [lane] "r"(lane), [call] "r"(call), [after] "r"(after)
#define VECTOR_FILL_CALL_CLOBBERS \
    "rax", "rbx", "rcx", "rdx", "rsi", "rdi", "r8", "r9", "r10", "r11", "memory", "cc"
#define VECTOR_FILL_XMM_0_15                                                                                       \
    "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9", "xmm10", "xmm11", "xmm12", \
        "xmm13", "xmm14", "xmm15"

#define VECTOR_FILL_COPY_XMM(n) "movdqa %%xmm0, %%xmm" #n "\n\t"
#define VECTOR_FILL_STORE_XMM(n) "movdqu %%xmm" #n ", " #n "*16(%[after])\n\t"
#define VECTOR_FILL_COPY_YMM(n) "vmovaps %%ymm0, %%ymm" #n "\n\t"
#define VECTOR_FILL_STORE_YMM(n) "vmovups %%ymm" #n ", " #n "*32(%[after])\n\t"
#define VECTOR_FILL_COPY_ZMM(n) "vmovaps %%zmm0, %%zmm" #n "\n\t"
#define VECTOR_FILL_STORE_ZMM(n) "vmovups %%zmm" #n ", " #n "*64(%[after])\n\t"

inline void xmm(const unsigned char* lane, void (*call)(), unsigned char* after) {
    asm volatile("movdqu (%[lane]), %%xmm0\n\t" VECTOR_FILL_16(VECTOR_FILL_COPY_XMM) VECTOR_FILL_CALL
                     VECTOR_FILL_16(VECTOR_FILL_STORE_XMM)
                 :
                 : VECTOR_FILL_OPERANDS
                 : VECTOR_FILL_CALL_CLOBBERS, VECTOR_FILL_XMM_0_15);
}

__attribute__((target("avx"))) inline void ymm(const unsigned char* lane, void (*call)(), unsigned char* after) {
    asm volatile("vbroadcastf128 (%[lane]), %%ymm0\n\t" VECTOR_FILL_16(VECTOR_FILL_COPY_YMM) VECTOR_FILL_CALL
                     VECTOR_FILL_16(VECTOR_FILL_STORE_YMM)
                 :
                 : VECTOR_FILL_OPERANDS
                 : VECTOR_FILL_CALL_CLOBBERS, VECTOR_FILL_XMM_0_15);
}

__attribute__((target("avx512f"))) inline void zmm(const unsigned char* lane, void (*call)(), unsigned char* after) {
    asm volatile("vbroadcasti32x4 (%[lane]), %%zmm0\n\t" VECTOR_FILL_32(VECTOR_FILL_COPY_ZMM) VECTOR_FILL_CALL
                     VECTOR_FILL_32(VECTOR_FILL_STORE_ZMM)
                 :
                 : VECTOR_FILL_OPERANDS
                 : VECTOR_FILL_CALL_CLOBBERS, VECTOR_FILL_XMM_0_15, "xmm16", "xmm17", "xmm18", "xmm19", "xmm20",
                   "xmm21", "xmm22", "xmm23", "xmm24", "xmm25", "xmm26", "xmm27", "xmm28", "xmm29", "xmm30", "xmm31",
                   "k0", "k1", "k2", "k3", "k4", "k5", "k6", "k7");
}

inline void storeXmm(unsigned char* after) {
    asm volatile(VECTOR_FILL_16(VECTOR_FILL_STORE_XMM) : : [after] "r"(after) : "memory");
}

__attribute__((target("avx"))) inline void storeYmm(unsigned char* after) {
    asm volatile(VECTOR_FILL_16(VECTOR_FILL_STORE_YMM) : : [after] "r"(after) : "memory");
}

__attribute__((target("avx512f"))) inline void storeZmm(unsigned char* after) {
    asm volatile(VECTOR_FILL_32(VECTOR_FILL_STORE_ZMM) : : [after] "r"(after) : "memory");
}

#undef VECTOR_FILL_16
#undef VECTOR_FILL_32
#undef VECTOR_FILL_CALL
#undef VECTOR_FILL_OPERANDS
#undef VECTOR_FILL_CALL_CLOBBERS
#undef VECTOR_FILL_XMM_0_15
#undef VECTOR_FILL_COPY_XMM
#undef VECTOR_FILL_STORE_XMM
#undef VECTOR_FILL_COPY_YMM
#undef VECTOR_FILL_STORE_YMM
#undef VECTOR_FILL_COPY_ZMM
#undef VECTOR_FILL_STORE_ZMM

}  // namespace vectorfill

const VectorRegisterWidth XMM_REGISTERS = {
    "xmm0-15", "SSE2", 16, 16, [] { return true; }, vectorfill::xmm, vectorfill::storeXmm};
const VectorRegisterWidth YMM_REGISTERS = {
    "ymm0-15", "AVX", 32, 16, [] { return __builtin_cpu_supports("avx") != 0; }, vectorfill::ymm, vectorfill::storeYmm};
const VectorRegisterWidth ZMM_REGISTERS = {"zmm0-31", "AVX-512F", 64, 32,
                                           [] { return __builtin_cpu_supports("avx512f") != 0; }, vectorfill::zmm,
                                           vectorfill::storeZmm};

// The widest the processor has: those its every vector register is a part of.
inline const VectorRegisterWidth& widestVectorRegisters() {
    if (ZMM_REGISTERS.present()) {
        return ZMM_REGISTERS;
    }
    return YMM_REGISTERS.present() ? YMM_REGISTERS : XMM_REGISTERS;
}

// The first byte of the registers stored `after` a call that is not zero, as "ymm3 byte 17";
// "" if none.
inline std::string firstByteLeft(const VectorRegisterWidth& width, const std::vector<unsigned char>& after) {
    for (size_t at = 0; at < after.size(); ++at) {
        if (after[at] != 0) {
            return std::string(width.name, 3) + std::to_string(at / width.bytes) + " byte " +
                   std::to_string(at % width.bytes);
        }
    }
    return "";
}

// The first lane of 16 bytes of the registers stored `after` that holds `lane`, as "ymm3 lane
// 1"; "" if none.
inline std::string firstLaneHolding(const VectorRegisterWidth& width, const std::vector<unsigned char>& after,
                                    const unsigned char* lane) {
    for (size_t at = 0; at + 16 <= after.size(); at += 16) {
        if (std::equal(lane, lane + 16, after.begin() + long(at))) {
            return std::string(width.name, 3) + std::to_string(at / width.bytes) + " lane " +
                   std::to_string(at % width.bytes / 16);
        }
    }
    return "";
}

#endif

#endif
