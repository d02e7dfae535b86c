// GCC 12's ThreadSanitizer runtime has no interceptor for pthread_mutex_clocklock, through
// which std::recursive_timed_mutex waits on the steady clock. It would not see a DebugMutex
// being taken and would report each unlock as the unlock of a free mutex, and every access
// the mutex guards as a race. In ThreadSanitizer builds of this test the call is carried
// out by pthread_mutex_timedlock, which the runtime does see.
#if defined(__SANITIZE_THREAD__)

#include <pthread.h>
#include <time.h>

extern "C" int pthread_mutex_clocklock(pthread_mutex_t* mutex, clockid_t clock,
                                       const struct timespec* deadline) noexcept {
    timespec now{};
    timespec realNow{};
    clock_gettime(clock, &now);
    clock_gettime(CLOCK_REALTIME, &realNow);
    long long left =
        (deadline->tv_sec - now.tv_sec) * 1000000000LL + (deadline->tv_nsec - now.tv_nsec);
    if (left < 0) {
        left = 0;
    }
    long long realDeadline = realNow.tv_sec * 1000000000LL + realNow.tv_nsec + left;
    const timespec real{static_cast<time_t>(realDeadline / 1000000000LL),
                        static_cast<long>(realDeadline % 1000000000LL)};
    return pthread_mutex_timedlock(mutex, &real);
}

#endif
