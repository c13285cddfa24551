#pragma once
// The coroutine types routines are built on, from whichever header the standard library has:
// older libc++ (the browser build's) ships them only as <experimental/coroutine>, which the
// compiler accepts for C++20 coroutines all the same.
#if __has_include(<coroutine>)
#include <coroutine>
namespace mt::co {
using std::coroutine_handle;
using std::suspend_always;
}  // namespace mt::co
#else
#include <experimental/coroutine>
namespace mt::co {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
}  // namespace mt::co
#endif
