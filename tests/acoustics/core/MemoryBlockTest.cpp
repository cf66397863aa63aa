#include "acoustics/core/MemoryBlock.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace orvale::acoustics {
namespace {

using Block = MemoryBlock<double>;

// Counts on both sides of the inline capacity: values kept in the block and on the heap.
class MemoryBlockSizes : public ::testing::TestWithParam<std::size_t>
{
};

Block ramp(std::size_t count)
{
    std::vector<double> values(count);
    for (std::size_t i = 0; i < count; ++i)
        values[i] = 0.5 + static_cast<double>(i);
    return Block(values);
}

TEST_P(MemoryBlockSizes, CopiesMovesAndChecksAccess)
{
    const std::size_t n = GetParam();
    Block a = ramp(n);
    ASSERT_EQ(a.size(), n);
    EXPECT_EQ(a.empty(), n == 0);
    EXPECT_EQ(a.data() == nullptr, n == 0);
    for (std::size_t i = 0; i < n; ++i)
        EXPECT_EQ(a[i], 0.5 + static_cast<double>(i));
    EXPECT_THROW(a.at(n), std::out_of_range);

    // A copy is independent of its source.
    Block copy(a);
    EXPECT_EQ(copy, a);
    if (n > 0) {
        copy[n - 1] = -1.0;
        EXPECT_NE(copy, a);
        EXPECT_EQ(a[n - 1], 0.5 + static_cast<double>(n - 1));
    }

    // Moving leaves the source empty.
    Block moved(std::move(a));
    EXPECT_EQ(moved, ramp(n));
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(a.data(), nullptr);

    // Assignment across the capacity, both ways, takes the other block's count and values.
    for (const std::size_t other : {std::size_t{3}, Block::kInlineCapacity + 5}) {
        Block target = ramp(other);
        target = moved;
        EXPECT_EQ(target, moved);
        Block source = ramp(other);
        target = std::move(source);
        EXPECT_EQ(target, ramp(other));
        EXPECT_TRUE(source.empty());
        target = ramp(n);
        EXPECT_EQ(target, moved);
    }

    // A count-and-fill block holds the fill everywhere.
    Block filled(n, 2.25);
    ASSERT_EQ(filled.size(), n);
    for (double v : filled)
        EXPECT_EQ(v, 2.25);
}

INSTANTIATE_TEST_SUITE_P(AroundInlineCapacity, MemoryBlockSizes,
                         ::testing::Values(std::size_t{0}, std::size_t{1}, Block::kInlineCapacity,
                                           Block::kInlineCapacity + 1, std::size_t{28 * 28}));

TEST(MemoryBlock, BlocksOfDifferentCountsDiffer)
{
    EXPECT_NE(Block(28, 1.0), Block(29, 1.0));
    EXPECT_NE(Block(0), Block(1));
    EXPECT_EQ(Block(nullptr, 5).size(), 0u);
}

} // namespace
} // namespace orvale::acoustics
