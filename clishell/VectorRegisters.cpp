#include "VectorRegisters.h"

#if defined(__x86_64__)

#include <cpuid.h>
#include <ucontext.h>

#include <cstdint>
#include <cstring>

namespace {

// A saved frame begins with FXSAVE's 512 bytes, xmm0-15 among them; where the processor has
// more, the kernel says so in the last 48 of them and an XSAVE area goes on from there.
const size_t XMM_OFFSET = 160;
const size_t XMM_SIZE = 16 * 16;
const size_t SOFTWARE_BYTES_OFFSET = 464;
const uint32_t XSTATE_MAGIC = 0x46505853;

// The kernel's struct _fpx_sw_bytes, as far as it is read here.
struct SoftwareBytes {
    uint32_t magic;
    uint32_t extendedSize;
    uint64_t features;
    uint32_t xstateSize;
};

// The XSAVE components of the rest: the upper halves of ymm0-15 and of zmm0-15, and zmm16-31.
const unsigned VECTOR_COMPONENTS[] = {2, 6, 7};
// The processor gives each component's place in the area (in a signal's frame, the standard
// layout) by this CPUID leaf, the component as its subleaf.
const unsigned XSAVE_LEAF = 0xD;

}  // namespace

// VZEROALL clears zmm0-15 whole, but none of zmm16-31.
__attribute__((target("avx512f"))) void clearZmm0To31() {
    asm volatile(
        "vpxord %%zmm16, %%zmm16, %%zmm16\n\tvpxord %%zmm17, %%zmm17, %%zmm17\n\t"
        "vpxord %%zmm18, %%zmm18, %%zmm18\n\tvpxord %%zmm19, %%zmm19, %%zmm19\n\t"
        "vpxord %%zmm20, %%zmm20, %%zmm20\n\tvpxord %%zmm21, %%zmm21, %%zmm21\n\t"
        "vpxord %%zmm22, %%zmm22, %%zmm22\n\tvpxord %%zmm23, %%zmm23, %%zmm23\n\t"
        "vpxord %%zmm24, %%zmm24, %%zmm24\n\tvpxord %%zmm25, %%zmm25, %%zmm25\n\t"
        "vpxord %%zmm26, %%zmm26, %%zmm26\n\tvpxord %%zmm27, %%zmm27, %%zmm27\n\t"
        "vpxord %%zmm28, %%zmm28, %%zmm28\n\tvpxord %%zmm29, %%zmm29, %%zmm29\n\t"
        "vpxord %%zmm30, %%zmm30, %%zmm30\n\tvpxord %%zmm31, %%zmm31, %%zmm31\n\t"
        "vzeroall"
        :
        :
        : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9", "xmm10", "xmm11", "xmm12",
          "xmm13", "xmm14", "xmm15", "xmm16", "xmm17", "xmm18", "xmm19", "xmm20", "xmm21", "xmm22", "xmm23", "xmm24",
          "xmm25", "xmm26", "xmm27", "xmm28", "xmm29", "xmm30", "xmm31");
}

__attribute__((target("avx"))) void clearYmm0To15() {
    asm volatile("vzeroall"
                 :
                 :
                 : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9", "xmm10", "xmm11",
                   "xmm12", "xmm13", "xmm14", "xmm15");
}

void clearXmm0To15() {
    asm volatile(
        "pxor %%xmm0, %%xmm0\n\tpxor %%xmm1, %%xmm1\n\tpxor %%xmm2, %%xmm2\n\tpxor %%xmm3, %%xmm3\n\t"
        "pxor %%xmm4, %%xmm4\n\tpxor %%xmm5, %%xmm5\n\tpxor %%xmm6, %%xmm6\n\tpxor %%xmm7, %%xmm7\n\t"
        "pxor %%xmm8, %%xmm8\n\tpxor %%xmm9, %%xmm9\n\tpxor %%xmm10, %%xmm10\n\tpxor %%xmm11, %%xmm11\n\t"
        "pxor %%xmm12, %%xmm12\n\tpxor %%xmm13, %%xmm13\n\tpxor %%xmm14, %%xmm14\n\tpxor %%xmm15, %%xmm15"
        :
        :
        : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9", "xmm10", "xmm11", "xmm12",
          "xmm13", "xmm14", "xmm15");
}

void clearVectorRegisters() {
    // No instruction of a feature the processor lacks may run.
    if (__builtin_cpu_supports("avx512f")) {
        clearZmm0To31();
    } else if (__builtin_cpu_supports("avx")) {
        clearYmm0To15();
    } else {
        clearXmm0To15();
    }
}

void clearSavedVectorRegisters(void* signalContext) {
    const ucontext_t* context = static_cast<const ucontext_t*>(signalContext);
    unsigned char* saved = reinterpret_cast<unsigned char*>(context->uc_mcontext.fpregs);
    if (saved == nullptr) {
        return;
    }
    memset(saved + XMM_OFFSET, 0, XMM_SIZE);
    SoftwareBytes software;
    memcpy(&software, saved + SOFTWARE_BYTES_OFFSET, sizeof software);
    if (software.magic != XSTATE_MAGIC) {
        return;
    }
    for (const unsigned component : VECTOR_COMPONENTS) {
        unsigned size = 0;
        unsigned offset = 0;
        unsigned unused = 0;
        const bool inTheFrame = (software.features >> component & 1) != 0 &&
                                __get_cpuid_count(XSAVE_LEAF, component, &size, &offset, &unused, &unused) != 0 &&
                                size_t(offset) + size <= software.xstateSize;
        if (inTheFrame) {
            memset(saved + offset, 0, size);
        }
    }
}

#else

// Only x86-64 is known here: elsewhere nothing is cleared, and the registers keep what the C
// library's functions left in them.
void clearVectorRegisters() {}

void clearSavedVectorRegisters(void*) {}

#endif
