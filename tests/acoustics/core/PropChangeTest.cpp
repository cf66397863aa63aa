/*
 * Exercises a change source that sets the bit numbered by each reported change type and passes the
 * type on to its registered listeners. The recording listener keeps the types in order of arrival,
 * so a test can compare what the source stored with what was delivered. The later tests alter the
 * listener list from inside a notification, where a plain walk over the live list would go wrong.
 */
#include "acoustics/core/PropChange.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace orvale::acoustics;

namespace {

struct RecordingListener : PropChangeListener
{
    std::vector<PropChange::ChangeType> seen;
    void onPropChange(PropChange::ChangeType type) override { seen.push_back(type); }
};

} // namespace

TEST(PropChangeTest, RecordsTheBitAndNotifiesEachListenerOnce)
{
    PropChange source;
    RecordingListener a;
    RecordingListener b;
    source.addListener(&a);
    source.addListener(&a); // duplicate ignored
    source.addListener(&b);
    source.addListener(nullptr);
    EXPECT_FALSE(source.hasAnythingChanged());

    source.onPropChange(PropChange::GainChanged);
    EXPECT_TRUE(source.hasAnythingChanged());
    // The enumerator's value serves as the bit index, so renumbering the change types breaks this
    // check. The count of 1 shows that no other bit was set along with it.
    EXPECT_TRUE(source.getChangeBits().test(8));
    EXPECT_EQ(source.getChangeBits().count(), 1u);
    EXPECT_EQ(a.seen, std::vector<PropChange::ChangeType>{PropChange::GainChanged});
    EXPECT_EQ(b.seen, std::vector<PropChange::ChangeType>{PropChange::GainChanged});

    source.removeListener(&b);
    source.removeListener(nullptr);
    source.onPropChange(PropChange::ChangeType::BeamChanged);
    // Only the listener still registered moves on, from one call to two, while b stays at its
    // single earlier call.
    EXPECT_EQ(a.seen.size(), 2u);
    EXPECT_EQ(b.seen.size(), 1u);

    source.resetChanges();
    EXPECT_FALSE(source.hasAnythingChanged());
}

TEST(PropChangeTest, TypesOutsideTheBitSetAreRefusedWithoutEffect)
{
    PropChange source;
    RecordingListener listener;
    source.addListener(&listener);

    // Index 31 is the highest one the set accepts, and its listener call is the single entry
    // counted at the end.
    source.onPropChange(static_cast<PropChange::ChangeType>(31));
    EXPECT_TRUE(source.getChangeBits().test(31));
    source.resetChanges();

    // 32 is the first index past the end, and -1 covers negative values. Each must throw before
    // any listener is called, or the final count would exceed 1.
    for (int bad : {32, -1, 1000}) {
        try {
            source.onPropChange(static_cast<PropChange::ChangeType>(bad));
            FAIL() << "expected std::out_of_range for " << bad;
        } catch (const std::out_of_range& e) {
            EXPECT_EQ(std::string(e.what()), "bitset set argument out of range");
        }
    }
    EXPECT_FALSE(source.hasAnythingChanged());
    EXPECT_EQ(listener.seen.size(), 1u); // only the valid change
}

TEST(PropChangeTest, ListenerMayUnregisterItselfDuringNotification)
{
    struct SelfRemoving : PropChangeListener
    {
        PropChange* source = nullptr;
        int calls = 0;
        void onPropChange(PropChange::ChangeType) override
        {
            ++calls;
            // The list shrinks while the source is still going through it. Advancing an index over
            // the live list would skip the second listener, because it moves into the place just
            // freed. The second notification then finds nobody.
            source->removeListener(this);
        }
    };
    PropChange source;
    SelfRemoving first;
    SelfRemoving second;
    first.source = second.source = &source;
    source.addListener(&first);
    source.addListener(&second);

    source.onPropChange(PropChange::MuteChanged);
    source.onPropChange(PropChange::MuteChanged);
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 1);
}

TEST(PropChangeTest, AListenerRemovedDuringANotificationIsNotCalledByIt)
{
    // A listener's call may tear another listener down (releasing the last hold on an
    // object that unregisters as it goes): the notification must not reach it after that.
    struct RemovingOther : PropChangeListener
    {
        PropChange* source = nullptr;
        PropChangeListener* other = nullptr;
        int calls = 0;
        void onPropChange(PropChange::ChangeType) override
        {
            ++calls;
            // Walking a copy of the list taken beforehand is not enough here, as the removed
            // listener would still be in the copy. The source has to see the removal before it
            // makes the next call.
            source->removeListener(other);
        }
    };
    PropChange source;
    RemovingOther first;
    RemovingOther second;
    first.source = second.source = &source;
    first.other = &second;
    second.other = &first;
    source.addListener(&first);
    source.addListener(&second);

    source.onPropChange(PropChange::MuteChanged);
    EXPECT_EQ(first.calls + second.calls, 1); // whichever came first removed the other
}
