// VARNEX_ALWAYS_INLINE: the one spelling of forced inlining, for the few functions and lambdas of
// the record path whose calls must not stay calls (a field put into a line, a digit writer). It
// stands before a function's return type and after a lambda's parameters, where GCC and Clang
// both take it.
#pragma once

#define VARNEX_ALWAYS_INLINE __attribute__((always_inline))
