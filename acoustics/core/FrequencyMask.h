#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>

namespace orvale::acoustics {

/// A selection of up to 32 bands: bit i selects band i (band 0 is 31.5 Hz).
/// A default mask selects all 32 bands.
class FrequencyMask
{
public:
    static constexpr std::size_t kMaxBands = 32;

    FrequencyMask() : bits_(0xFFFFFFFFu) {}
    explicit FrequencyMask(std::uint32_t bits) : bits_(bits) {}
    virtual ~FrequencyMask() = default;
    FrequencyMask(const FrequencyMask&) = default;
    FrequencyMask& operator=(const FrequencyMask&) = default;

    /// Whether band i is selected; false for i >= 32.
    bool isSet(std::size_t band) const { return band < kMaxBands && bits_.test(band); }
    /// Selects or clears band i; bands >= 32 are ignored.
    void set(std::size_t band, bool selected = true)
    {
        if (band < kMaxBands)
            bits_.set(band, selected);
    }
    void setAll() { bits_.set(); }
    void clearAll() { bits_.reset(); }

    std::uint32_t bits() const { return static_cast<std::uint32_t>(bits_.to_ulong()); }
    /// Number of selected bands.
    std::size_t count() const { return bits_.count(); }
    bool any() const { return bits_.any(); }
    /// Whether the two masks share at least one band.
    bool intersects(const FrequencyMask& other) const { return (bits_ & other.bits_).any(); }

    bool operator==(const FrequencyMask& other) const { return bits_ == other.bits_; }
    bool operator!=(const FrequencyMask& other) const { return bits_ != other.bits_; }

private:
    std::bitset<kMaxBands> bits_;
};

} // namespace orvale::acoustics
