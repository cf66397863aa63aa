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
///
/// A block of up to kInlineCapacity elements (one value per 1/3-octave band) keeps them
/// inside itself, so making, copying and moving band responses never touches the heap;
/// larger blocks (tables) keep theirs on the heap.
template <typename T>
class MemoryBlock
{
public:
    static constexpr std::size_t kInlineCapacity = 28;

    MemoryBlock() {}
    explicit MemoryBlock(std::size_t count, T fill = T())
    {
        resize(count);
        std::fill(begin(), end(), fill);
    }
    MemoryBlock(const T* values, std::size_t count)
    {
        if (values != nullptr)
            assign(values, count);
    }
    explicit MemoryBlock(std::vector<T> values)
    {
        if (values.size() > kInlineCapacity) {
            heap_ = std::move(values);
            size_ = heap_.size();
        } else {
            assign(values.data(), values.size());
        }
    }

    MemoryBlock(const MemoryBlock& other) { assign(other.data(), other.size()); }
    MemoryBlock& operator=(const MemoryBlock& other)
    {
        if (this != &other)
            assign(other.data(), other.size());
        return *this;
    }
    MemoryBlock(MemoryBlock&& other) noexcept { take(other); }
    MemoryBlock& operator=(MemoryBlock&& other) noexcept
    {
        if (this != &other)
            take(other);
        return *this;
    }
    ~MemoryBlock() = default;

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    /// Start of the storage; null for an empty block.
    T* data() { return size_ == 0 ? nullptr : storage(); }
    const T* data() const { return size_ == 0 ? nullptr : storage(); }

    T& operator[](std::size_t i) { return storage()[i]; }
    const T& operator[](std::size_t i) const { return storage()[i]; }

    /// Checked access; throws std::out_of_range for an index at or beyond the count.
    T& at(std::size_t i)
    {
        check(i);
        return storage()[i];
    }
    const T& at(std::size_t i) const
    {
        check(i);
        return storage()[i];
    }

    T* begin() { return data(); }
    T* end() { return data() + size(); }
    const T* begin() const { return data(); }
    const T* end() const { return data() + size(); }

    void fill(T value) { std::fill(begin(), end(), value); }

    /// True when the counts and all elements are equal (exact comparison).
    bool operator==(const MemoryBlock& other) const
    {
        return size_ == other.size_ && std::equal(begin(), end(), other.begin());
    }
    bool operator!=(const MemoryBlock& other) const { return !(*this == other); }

private:
    bool isInline() const { return size_ <= kInlineCapacity; }
    T* storage() { return isInline() ? inline_ : heap_.data(); }
    const T* storage() const { return isInline() ? inline_ : heap_.data(); }

    void check(std::size_t i) const
    {
        if (i >= size_)
            throw std::out_of_range("MemoryBlock: index out of range");
    }

    /// Sets the count; the elements are left to the caller. A block that moves inline
    /// gives its heap storage back.
    void resize(std::size_t count)
    {
        if (count > kInlineCapacity)
            heap_.resize(count);
        else
            std::vector<T>().swap(heap_);
        size_ = count;
    }

    void assign(const T* values, std::size_t count)
    {
        if (count > kInlineCapacity) {
            heap_.assign(values, values + count);
            size_ = count;
        } else {
            resize(count);
            std::copy(values, values + count, inline_);
        }
    }

    void take(MemoryBlock& other) noexcept
    {
        if (other.isInline()) {
            std::vector<T>().swap(heap_);
            std::copy(other.inline_, other.inline_ + other.size_, inline_);
        } else {
            heap_ = std::move(other.heap_);
            other.heap_.clear();
        }
        size_ = other.size_;
        other.size_ = 0;
    }

    std::size_t size_ = 0;
    T inline_[kInlineCapacity];
    std::vector<T> heap_;
};

} // namespace orvale::acoustics
