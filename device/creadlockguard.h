#pragma once

#include <QReadWriteLock>

#include <utility>

/** Owns a read lock that the connector handed out (deviceList, currentSelection and their
 *  try forms) and releases it when it goes out of scope or at release(). The connector's lock
 *  counts per thread and ignores an unlock from another thread, so a guard is released on the
 *  thread that took the lock: it moves between scopes, never between threads. A guard of a
 *  null lock (a try that failed) holds nothing. */
class CReadLockGuard
{
public:
    CReadLockGuard() noexcept = default;
    /** Adopts \a lock, already locked for reading by the calling thread, or null. */
    explicit CReadLockGuard(QReadWriteLock* lock) noexcept : m_lock(lock) {}
    ~CReadLockGuard() { release(); }

    CReadLockGuard(CReadLockGuard&& other) noexcept : m_lock(std::exchange(other.m_lock, nullptr))
    {
    }
    CReadLockGuard& operator=(CReadLockGuard&& other) noexcept
    {
        if (this != &other) {
            release();
            m_lock = std::exchange(other.m_lock, nullptr);
        }
        return *this;
    }
    CReadLockGuard(const CReadLockGuard&) = delete;
    CReadLockGuard& operator=(const CReadLockGuard&) = delete;

    /** Unlocks now; later calls and the destructor do nothing. */
    void release() noexcept
    {
        if (m_lock)
            std::exchange(m_lock, nullptr)->unlock();
    }
    /** Whether the guard still holds a lock. */
    bool holds() const noexcept { return m_lock != nullptr; }

private:
    QReadWriteLock* m_lock = nullptr;
};
