// The boundary with the player, its plug-ins and Windows: every function of ours that
// they call runs guarded, so that no exception ever unwinds into their C code. A failure
// is traced and becomes the function's harmless answer.
#pragma once

#include <windows.h>

#include <cstring>
#include <type_traits>

#include "platform/trace.h"

namespace cue {

// body(), or `failure` when body throws.
template <class Result, class Body>
Result guarded_call(const char* where, Result failure, Body&& body) noexcept {
    try {
        return body();
    } catch (...) {
        trace_failure(where);
        return failure;
    }
}

template <class Body>
void guarded_call(const char* where, Body&& body) noexcept {
    try {
        body();
    } catch (...) {
        trace_failure(where);
    }
}

namespace guard_detail {

// The guarded function's name out of the wrapper's signature, which the compiler
// spells "... [with auto function = cue::play; ...]".
inline const char* function_name(const char* signature, char (&name)[128]) noexcept {
    const char* start = std::strstr(signature, "function = ");
    if (!start) return signature;
    start += std::strlen("function = ");
    std::size_t length = std::strcspn(start, ";]");
    if (length >= sizeof name) length = sizeof name - 1;
    std::memcpy(name, start, length);
    name[length] = '\0';
    return name;
}

// The harmless answer: none for a void function, the value given, or the answer of the
// function given (for instance the previous window procedure's) called with the same
// arguments.
template <class Result, auto... failure>
struct answer;

template <>
struct answer<void> {
    template <class... Arguments>
    static void of(Arguments...) noexcept {}
};

template <class Result, auto failure>
struct answer<Result, failure> {
    template <class... Arguments>
    static Result of(Arguments... arguments) noexcept {
        if constexpr (std::is_invocable_v<decltype(failure), Arguments...>) {
            return failure(arguments...);
        } else {
            return static_cast<Result>(failure);
        }
    }
};

// One specialisation per calling convention: the guarded function keeps the one of the
// function it guards, which the record or window class expects.
template <class Pointer>
struct entry_point;

// The guarded call itself; `signature` is the wrapper's, which names the function.
template <class Result, auto function, auto... failure, class... Arguments>
Result run(const char* signature, Arguments... arguments) noexcept {
    try {
        return function(arguments...);
    } catch (...) {
        char name[128];
        trace_failure(function_name(signature, name));
        return answer<Result, failure...>::of(arguments...);
    }
}

template <class Result, class... Arguments>
struct entry_point<Result(__cdecl*)(Arguments...)> {
    template <auto function, auto... failure>
    static Result __cdecl call(Arguments... arguments) noexcept {
        return run<Result, function, failure...>(__PRETTY_FUNCTION__, arguments...);
    }
};

template <class Result, class... Arguments>
struct entry_point<Result(__stdcall*)(Arguments...)> {
    template <auto function, auto... failure>
    static Result __stdcall call(Arguments... arguments) noexcept {
        return run<Result, function, failure...>(__PRETTY_FUNCTION__, arguments...);
    }
};

}  // namespace guard_detail

// `function` guarded, with its signature and calling convention. `failure...` is the
// answer when it throws: nothing for a void function, else a value or a function of the
// same arguments.
template <auto function, auto... failure>
constexpr auto guarded =
    guard_detail::entry_point<decltype(function)>::template call<function, failure...>;

}  // namespace cue
