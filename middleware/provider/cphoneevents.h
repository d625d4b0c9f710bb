#pragma once

/** What a backend tells the provider on its own: that its phones may have changed. The
 *  provider's watcher thread then asks the backend for its phones again (readPhones).
 *
 *  Threads: phonesChanged() may be called on any thread, also on a library's callback thread;
 *  it never blocks and never calls the backend back. */
class CPhoneEvents
{
public:
    virtual void phonesChanged() = 0;

protected:
    ~CPhoneEvents() = default;
};
