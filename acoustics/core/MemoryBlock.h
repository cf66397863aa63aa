#pragma once

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <utility>
#include <vector>

namespace orvale::acoustics {

/// An owned, counted array. A new block of n elements holds zeros (or a fill value);
/// copying copies the elements; moving leaves the source empty. The element count never
/// changes except by assignment, so code that combines two blocks checks their counts.
template <typename T>
class MemoryBlock
{
public:
    MemoryBlock() = default;
    explicit MemoryBlock(std::size_t count, T fill = T()) : values_(count, fill) {}
    MemoryBlock(const T* values, std::size_t count)
    {
        if (values != nullptr)
            values_.assign(values, values + count);
    }
    explicit MemoryBlock(std::vector<T> values) : values_(std::move(values)) {}

    MemoryBlock(const MemoryBlock&) = default;
    MemoryBlock& operator=(const MemoryBlock&) = default;
    MemoryBlock(MemoryBlock&& other) noexcept : values_(std::move(other.values_)) { other.values_.clear(); }
    MemoryBlock& operator=(MemoryBlock&& other) noexcept
    {
        if (this != &other) {
            values_ = std::move(other.values_);
            other.values_.clear();
        }
        return *this;
    }
    ~MemoryBlock() = default;

    std::size_t size() const { return values_.size(); }
    bool empty() const { return values_.empty(); }

    /// Start of the storage; null for an empty block.
    T* data() { return values_.empty() ? nullptr : values_.data(); }
    const T* data() const { return values_.empty() ? nullptr : values_.data(); }

    T& operator[](std::size_t i) { return values_[i]; }
    const T& operator[](std::size_t i) const { return values_[i]; }

    /// Checked access; throws std::out_of_range for an index at or beyond the count.
    T& at(std::size_t i) { return values_.at(i); }
    const T& at(std::size_t i) const { return values_.at(i); }

    T* begin() { return data(); }
    T* end() { return data() + size(); }
    const T* begin() const { return data(); }
    const T* end() const { return data() + size(); }

    void fill(T value) { std::fill(values_.begin(), values_.end(), value); }

    /// True when the counts and all elements are equal (exact comparison).
    bool operator==(const MemoryBlock& other) const { return values_ == other.values_; }
    bool operator!=(const MemoryBlock& other) const { return values_ != other.values_; }

private:
    std::vector<T> values_;
};

} // namespace orvale::acoustics
