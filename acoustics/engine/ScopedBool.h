#pragma once

#include <atomic>

namespace orvale::acoustics {

/// Holds a flag set for its lifetime: construction sets it, destruction clears it.
class ScopedBool
{
public:
    /// A null flag is allowed and then nothing happens.
    explicit ScopedBool(std::atomic<bool>* flag);
    ~ScopedBool();

    ScopedBool(const ScopedBool&) = delete;
    ScopedBool& operator=(const ScopedBool&) = delete;

private:
    std::atomic<bool>* m_flag;
};

} // namespace orvale::acoustics
