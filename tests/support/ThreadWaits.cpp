#include "ThreadWaits.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <linux/futex.h>
#include <pthread.h>
#include <sched.h>
#include <semaphore.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cstdarg>

namespace
{
// Plain thread-local storage of the executable itself: reaching it never allocates.
thread_local ThreadWaits::Counts countsOfThisThread;

/** The C library's own entry point of a name, looked up at the first call: the program's
    start calls each of them before any thread of its own runs.
*/
template <typename Function>
Function* original (Function*& slot, const char* name) noexcept
{
    if (slot == nullptr)
        slot = reinterpret_cast<Function*> (dlsym (RTLD_NEXT, name));

    return slot;
}

bool isFutexWait (long operation) noexcept
{
    const auto command = operation & FUTEX_CMD_MASK;
    return command == FUTEX_WAIT || command == FUTEX_WAIT_BITSET || command == FUTEX_LOCK_PI || command == FUTEX_WAIT_REQUEUE_PI;
}
} // namespace

ThreadWaits::Counts ThreadWaits::ofThisThread() noexcept
{
    return countsOfThisThread;
}

/** Replaces the C library's entry point `name`: counts the call as `kind`, then calls the
    library's own with the arguments.
*/
#define MIRELKA_COUNTED(kind, name, parameters, ...)       \
    int name parameters                                    \
    {                                                      \
        static decltype (&name) libraryOwn = nullptr;      \
        ++countsOfThisThread.kind;                         \
        return original (libraryOwn, #name) (__VA_ARGS__); \
    }

extern "C"
{
    MIRELKA_COUNTED (mutexLocks, pthread_mutex_lock, (pthread_mutex_t * mutex), mutex)
    MIRELKA_COUNTED (mutexLocks, pthread_mutex_timedlock, (pthread_mutex_t * mutex, const timespec* deadline), mutex, deadline)
    MIRELKA_COUNTED (mutexLocks, pthread_rwlock_rdlock, (pthread_rwlock_t * lock), lock)
    MIRELKA_COUNTED (mutexLocks, pthread_rwlock_wrlock, (pthread_rwlock_t * lock), lock)
    MIRELKA_COUNTED (mutexLocks, pthread_spin_lock, (pthread_spinlock_t * lock), lock)
    MIRELKA_COUNTED (conditionWaits, pthread_cond_wait, (pthread_cond_t * condition, pthread_mutex_t* mutex), condition, mutex)
    MIRELKA_COUNTED (conditionWaits, pthread_cond_timedwait, (pthread_cond_t * condition, pthread_mutex_t* mutex, const timespec* deadline), condition, mutex, deadline)
    MIRELKA_COUNTED (conditionWaits, pthread_cond_clockwait, (pthread_cond_t * condition, pthread_mutex_t* mutex, clockid_t clock, const timespec* deadline), condition, mutex, clock, deadline)
    MIRELKA_COUNTED (conditionWaits, sem_wait, (sem_t * semaphore), semaphore)
    MIRELKA_COUNTED (conditionWaits, sem_timedwait, (sem_t * semaphore, const timespec* deadline), semaphore, deadline)
    MIRELKA_COUNTED (sleeps, nanosleep, (const timespec* duration, timespec* remaining), duration, remaining)
    MIRELKA_COUNTED (sleeps, clock_nanosleep, (clockid_t clock, int flags, const timespec* duration, timespec* remaining), clock, flags, duration, remaining)
    MIRELKA_COUNTED (sleeps, usleep, (useconds_t microseconds), microseconds)
    MIRELKA_COUNTED (yields, sched_yield, ())

    ssize_t write (int descriptor, const void* bytes, size_t length)
    {
        static decltype (&write) libraryOwn = nullptr;
        ++((fcntl (descriptor, F_GETFL) & O_NONBLOCK) != 0 ? countsOfThisThread.wakes : countsOfThisThread.blockingWrites);
        return original (libraryOwn, "write") (descriptor, bytes, length);
    }

    // Every argument a system call takes is passed on as a machine word, as the C library's
    // own syscall() reads them.
    long syscall (long number, ...)
    {
        static decltype (&syscall) libraryOwn = nullptr;
        va_list arguments;
        va_start (arguments, number);
        long words[6];

        for (auto& word : words)
            word = va_arg (arguments, long);

        va_end (arguments);

        if (number == SYS_futex)
        {
            if (isFutexWait (words[1]))
                ++countsOfThisThread.futexWaits;
            else if ((words[1] & FUTEX_CMD_MASK) == FUTEX_WAKE)
                ++countsOfThisThread.wakes;
        }

        return original (libraryOwn, "syscall") (number, words[0], words[1], words[2], words[3], words[4], words[5]);
    }
}
