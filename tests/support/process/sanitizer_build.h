// Whether the test support (and so the tree it was built in) was built with
// ThreadSanitizer, whose runtime changes how programs behave under test.
#pragma once

constexpr bool built_with_thread_sanitizer() {
#if defined(__SANITIZE_THREAD__)
    return true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}
