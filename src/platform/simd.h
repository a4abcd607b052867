#pragma once

// Whether the byte searches of the hot path look at 16 bytes at once, with the SSE2
// instructions every x86-64 processor has. Each has a plain loop beside it for other
// processors, which a build can ask for (WENDROP_PLAIN_LOOPS) to test it.

#if defined(__SSE2__) && !defined(WENDROP_PLAIN_LOOPS)
#define WENDROP_SSE2 1
#include <emmintrin.h>
#endif
