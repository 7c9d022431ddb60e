/* What the two compilers of the disc's reading code (clang and GCC) spell differently. */
#ifndef HVN_COMPILERS_H
#define HVN_COMPILERS_H

/* A routine written for size: clang's minsize, so that it fits the room before the next routine
 * at each level. GCC writes it at the disc's level, and a routine that grows past its room is
 * placed apart with a jump at its entry. */
#if defined(__clang__)
#define FOR_SIZE __attribute__((minsize))
#else
#define FOR_SIZE
#endif

/* A loop kept as a loop (not unrolled), before its statement. */
#if defined(__clang__)
#define KEPT_AS_A_LOOP _Pragma("clang loop unroll(disable)")
#else
#define KEPT_AS_A_LOOP _Pragma("GCC unroll 1")
#endif

/* A callee whose calls the compiler does not duplicate into two paths (clang only). */
#if defined(__clang__)
#define NOT_DUPLICATED __attribute__((noduplicate))
#else
#define NOT_DUPLICATED
#endif

/* A routine whose float arithmetic is single precision in SSE registers, at the i686 builds too
 * (where the rest of the code keeps the x87 stack); a helper inlined into it says the same (GCC
 * inlines only a helper of the same arithmetic). A build of HVN_ALL_X87 (none of the harness's
 * builds is) keeps it on the x87 stack. */
#if defined(HVN_ALL_X87)
#define SSE_ARITHMETIC
#elif defined(__clang__)
#define SSE_ARITHMETIC __attribute__((target("sse")))
#else
#define SSE_ARITHMETIC __attribute__((target("sse,fpmath=sse")))
#endif

/* A helper of the file's routines, written into each caller (each compiler at each level would
 * otherwise choose), so that its calls are not calls of the title's code of their own. */
#define INLINED static inline __attribute__((always_inline))

#endif
