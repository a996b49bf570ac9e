#pragma once

/*  The sample loops of the voices and effects are compiled twice, for x86-64-v3 (AVX2 and FMA)
    and for the baseline every x86-64 processor runs, and the loader picks one when the program
    or plug-in starts. One binary then runs on any x86-64 machine and is as fast as a build for
    the newer processors wherever they are. A function marked so must keep its loops inside it
    (or in inline helpers), since only what it compiles itself gets the wider instructions.
    A native build (VESK_NATIVE) compiles everything for the building machine instead.
    The compiler makes no such copies of a template function: mark a plain function that calls
    the template, and the template VESK_ALWAYS_INLINE, so that it is compiled into both copies.
*/
#if VESK_HOT_LOOP_CLONES && defined (__x86_64__) && (defined (__GNUC__) || defined (__clang__))
 #define VESK_HOT_LOOP __attribute__ ((target_clones ("arch=x86-64-v3", "default")))
#else
 #define VESK_HOT_LOOP
#endif

#if defined (__GNUC__) || defined (__clang__)
 #define VESK_ALWAYS_INLINE inline __attribute__ ((always_inline))
#else
 #define VESK_ALWAYS_INLINE inline
#endif
