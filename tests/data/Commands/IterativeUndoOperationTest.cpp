/*
 * Follows an edit made of many small steps, such as a mouse drag, that one commit closes. Each
 * modify runs the step function, and the commit function is then told whether any step ran, so
 * that it can record one undoable command for the whole edit. An operation is in progress until a
 * commit returns normally; a second commit, or destruction before the first, is logged as an error
 * under the operation's name.
 */
#include "src/data/Commands/CommandProcessor.h"
#include "src/data/Commands/GenericFunctorCommand.h"
#include "src/data/Commands/IterativeUndoOperation.h"
#include "support/LogCapture.h"

#include <QUndoStack>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace orvale;
using orvale::test::LogCapture;

TEST(IterativeUndoOperationTest, CommitReportsWhetherAnythingMoved)
{
    struct Case { bool setModify; int modifies; bool expected; };
    const Case cases[] = {{false, 0, false}, {false, 3, false}, {true, 0, false}, {true, 1, true}, {true, 4, true}};
    for (const Case& c : cases)
    {
        int commits = 0;
        int steps = 0;
        // Starts as the opposite of the expected answer, so a commit that reports nothing fails
        // the check too.
        bool reported = !c.expected;
        const view::MouseAction release;
        const view::MouseAction* received = nullptr;
        IterativeUndoOperation op(
            [&](bool modified, const view::MouseAction& action) {
                ++commits;
                reported = modified;
                received = &action;
            },
            "drag");
        // Without a step function, modify changes nothing: three calls still report false.
        if (c.setModify)
            op.setModifyFunction([&](const view::MouseAction&) { ++steps; });
        for (int i = 0; i < c.modifies; ++i)
            op.modify(view::MouseAction());
        op.commit(release);
        EXPECT_EQ(commits, 1);
        EXPECT_EQ(reported, c.expected);
        // Compares addresses: the commit function must get the caller's own action, not a copy.
        EXPECT_EQ(received, &release);
        EXPECT_EQ(steps, c.setModify ? c.modifies : 0);
        EXPECT_FALSE(op.isInProgress());
    }
}

TEST(IterativeUndoOperationTest, EmptyModifyFunctionKeepsThePreviousOne)
{
    int first = 0;
    IterativeUndoOperation op([](bool, const view::MouseAction&) {}, "drag");
    op.setModifyFunction([&](const view::MouseAction&) { ++first; });
    op.setModifyFunction(IterativeUndoOperation::ModifyFunction());
    op.modify(view::MouseAction());
    EXPECT_EQ(first, 1);
    EXPECT_TRUE(op.isModified());
    // Ends the operation, as its destruction would otherwise log an error.
    op.commit(view::MouseAction());
}

TEST(IterativeUndoOperationTest, SecondCommitAndEarlyDestructionAreLogged)
{
    LogCapture capture;
    int commits = 0;
    {
        IterativeUndoOperation op([&](bool, const view::MouseAction&) { ++commits; }, "Move surfaces");
        op.commit(view::MouseAction());
        op.commit(view::MouseAction());
    }
    EXPECT_EQ(commits, 1);
    EXPECT_TRUE(capture.contains("(E): IterativeUndoOperation commit called more than once for Move surfaces"));
    EXPECT_FALSE(capture.contains("deleted while in progress"));

    {
        IterativeUndoOperation op([&](bool, const view::MouseAction&) { ++commits; }, "Rubber band");
        op.setModifyFunction([](const view::MouseAction&) {});
        op.modify(view::MouseAction());
    }
    // Destruction does not commit, even after a step; the count is still the 1 from the first
    // block.
    EXPECT_EQ(commits, 1);
    EXPECT_TRUE(capture.contains("(E): IterativeUndoOperation Rubber band deleted while in progress"));
}

TEST(IterativeUndoOperationTest, EmptyCommitFunctionRaisesAndStaysInProgress)
{
    LogCapture capture;
    {
        IterativeUndoOperation op(IterativeUndoOperation::CommitFunction(), "broken");
        EXPECT_THROW(op.commit(view::MouseAction()), std::bad_function_call);
        // The exception leaves commit before the operation is marked as ended, which is why its
        // destruction logs the error checked below.
        EXPECT_TRUE(op.isInProgress());
    }
    EXPECT_TRUE(capture.contains("IterativeUndoOperation broken deleted while in progress"));
}

TEST(IterativeUndoOperationTest, DragBecomesOneUndoableStep)
{
    QUndoStack* stack = CommandProcessor::Instance()->GetUndoStack();
    stack->clear();

    // A position dragged in steps; the commit records start -> end once.
    double position = 1.0;
    const double start = position;
    IterativeUndoOperation op(
        [&](bool modified, const view::MouseAction&) {
            if (!modified)
                return;
            // Copies the end value, 1.0 + 4 * 0.5 = 3.0. A redo that read position instead would
            // find the 1.0 left by the undo.
            const double end = position;
            // Execute runs the redo function at once, which here sets position to the value it
            // already has.
            CommandProcessor::Instance()->Execute(GenericFunctorCommand(
                "Move surface", [&position, end] { position = end; }, [&position, start] { position = start; }));
        },
        "Move surface");
    op.setModifyFunction([&](const view::MouseAction&) { position += 0.5; });
    for (int i = 0; i < 4; ++i)
        op.modify(view::MouseAction());
    EXPECT_EQ(stack->count(), 0); // nothing recorded during the drag
    op.commit(view::MouseAction());

    ASSERT_EQ(stack->count(), 1);
    EXPECT_EQ(stack->text(0), "Move surface");
    EXPECT_DOUBLE_EQ(position, 3.0);
    stack->undo();
    EXPECT_DOUBLE_EQ(position, 1.0);
    stack->redo();
    EXPECT_DOUBLE_EQ(position, 3.0);
    // The recorded functions refer to the local position, so they must be off the shared stack
    // before the test returns.
    stack->clear();
}
