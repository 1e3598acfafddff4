#pragma once
// Marks a pixel loop to be built twice, for AVX2 and for the baseline
// x86-64 vector set, the processor choosing at load time. The build targets
// the baseline, and the wider vectors make these loops two to three times
// faster where the processor has them.
#if defined(__x86_64__) && defined(__has_attribute)
#if __has_attribute(target_clones)
#define QUINTARA_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#endif
#endif
#ifndef QUINTARA_VECTOR_CLONES
#define QUINTARA_VECTOR_CLONES
#endif
