// Marks what the module exports: its boundary and nothing else (it builds with hidden visibility).
#pragma once

#define PELMORA_API __attribute__((visibility("default")))

// A member of the boundary that a caller compiles into its own code, for the queries a host
// makes for every element it paints. Outside the module the header's definition is for
// inlining only (a call that is not inlined reaches the exported function); the module itself,
// built with PELMORA_BUILDING_MODULE, sees an ordinary declaration and defines the exported
// function once, with the same body.
#ifdef PELMORA_BUILDING_MODULE
#define PELMORA_HOST_INLINE
#else
#define PELMORA_HOST_INLINE [[gnu::gnu_inline]] inline
#endif

// Clang warns that a gnu_inline member without `extern` is only available externally, which
// is what it is meant to be; the pair goes around such definitions.
#if defined(__clang__)
#define PELMORA_HOST_INLINE_BEGIN                                                                  \
    _Pragma("clang diagnostic push")                                                               \
        _Pragma("clang diagnostic ignored \"-Wgnu-inline-cpp-without-extern\"")
#define PELMORA_HOST_INLINE_END _Pragma("clang diagnostic pop")
#else
#define PELMORA_HOST_INLINE_BEGIN
#define PELMORA_HOST_INLINE_END
#endif
