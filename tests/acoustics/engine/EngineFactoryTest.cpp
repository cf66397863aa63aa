#include "acoustics/engine/EngineFactory.h"

#include "acoustics/engine/IOrvaleAcoustics.h"
#include "acoustics/engine/OrvaleAcousticsImpl.h"

#include <gtest/gtest.h>

using namespace orvale::acoustics;

TEST(EngineFactory, OneEnginePerIdUntilDestroyedThenAFreshOne)
{
    const auto first = EngineFactory::GetEngine(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(EngineFactory::GetEngine(EngineFactory::DefaultEngine), first);
    EXPECT_EQ(OrvaleAcousticsImpl::GetEngine(EngineFactory::DefaultEngine).get(),
              dynamic_cast<OrvaleAcousticsImpl*>(first.get()));
    EXPECT_EQ(first->GetLibVersion(), std::make_pair(1, 2));

    // Another id is another engine.
    const auto other = EngineFactory::GetEngine(1);
    EXPECT_NE(other, first);

    EngineFactory::DestroyEngine(0);
    const std::weak_ptr<IOrvaleAcoustics> old = first;
    const auto second = EngineFactory::GetEngine(0);
    EXPECT_NE(second, first);
    // The old engine lives on with its caller and ends with it.
    EXPECT_FALSE(old.expired());
    EXPECT_FALSE(first->GetAutocalc());
    const_cast<std::shared_ptr<IOrvaleAcoustics>&>(first).reset();
    EXPECT_TRUE(old.expired());

    // Destroying an id that is not there, or twice, does nothing.
    EngineFactory::DestroyEngine(7);
    EngineFactory::DestroyEngine(1);
    EngineFactory::DestroyEngine(1);
    EngineFactory::DestroyEngine(0);
    EXPECT_NE(EngineFactory::GetEngine(0), second);
    EngineFactory::DestroyEngine(0);
}
