/*
 * Runs commands through the processor and watches the one QUndoStack behind it. An undoable
 * command is cloned and the clone runs as it is pushed, while a command without undo runs directly
 * and leaves the stack alone. Commands executed while a group is open become children of one step,
 * and a group that records nothing neither adds a step nor drops the redo history. The stack is
 * shared by the tests, so the fixture empties it before and after each of them.
 */
#include "src/data/Commands/BaseCommand.h"
#include "src/data/Commands/CommandProcessor.h"
#include "src/data/Commands/GenericFunctorCommand.h"
#include "src/data/Commands/ScopedUndoGroup.h"

#include <QUndoStack>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace orvale;

namespace {

// A value edited by commands, with a journal of every call.
struct Model
{
    int value = 0;
    std::vector<std::string> journal;

    // The old value is read when the command is made, not when it runs, so each command must be
    // made after the one before it has run. From 0, set(1) and then set(2) undo to 1 and to 0;
    // both made up front would undo to 0. The functions hold the model's address, so the model
    // must outlive every undo and redo.
    GenericFunctorCommand set(int to, const QString& text = "Modify value")
    {
        const int from = value;
        return GenericFunctorCommand(
            text,
            [this, to] { value = to; journal.push_back("do " + std::to_string(to)); },
            [this, from] { value = from; journal.push_back("undo to " + std::to_string(from)); });
    }
};

class CommandProcessorTest : public ::testing::Test
{
protected:
    void SetUp() override { stack()->clear(); }
    // Clearing deletes the commands without undoing them, so no function reaches for the test's
    // local model, which is already destroyed by now.
    void TearDown() override { stack()->clear(); }
    static QUndoStack* stack() { return CommandProcessor::Instance()->GetUndoStack(); }
    static CommandProcessor* processor() { return CommandProcessor::Instance(); }
};

// A command whose clone cannot be recorded.
class NoCloneCommand : public BaseCommand
{
public:
    explicit NoCloneCommand(int* runs) : BaseCommand("No clone", true), m_runs(runs) {}

protected:
    bool DoExecute() const override
    {
        ++*m_runs;
        return true;
    }

private:
    // Belongs to the test; a pointer, so that the const DoExecute can still count.
    int* m_runs;
};

} // namespace

TEST_F(CommandProcessorTest, CommandWithoutUndoRunsOnceAndIsNotRecorded)
{
    int runs = 0;
    // The null undo function is what makes the command not undoable.
    const GenericFunctorCommand command("Refresh", [&] { ++runs; }, nullptr);
    EXPECT_FALSE(command.IsUndoable());
    EXPECT_EQ(command.GetUndoCommand(), nullptr);
    EXPECT_TRUE(processor()->Execute(command));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(stack()->count(), 0);
}

TEST_F(CommandProcessorTest, UndoableCommandRunsThroughTheStackAndUndoesAndRedoes)
{
    Model model;
    {
        const GenericFunctorCommand command = model.set(5, "Modify Array 1 yaw");
        EXPECT_FALSE(command.Execute()); // undoable commands never run directly
        EXPECT_TRUE(model.journal.empty());
        // Pushing the clone calls its redo, and that is the first run; hence the single "do 5"
        // ahead of the undo in the journal below.
        EXPECT_TRUE(processor()->Execute(command));
    } // the caller's command is gone; the stack holds its clone
    EXPECT_EQ(model.value, 5);
    ASSERT_EQ(stack()->count(), 1);
    EXPECT_EQ(stack()->text(0), "Modify Array 1 yaw");
    EXPECT_EQ(stack()->undoText(), "Modify Array 1 yaw");

    stack()->undo();
    EXPECT_EQ(model.value, 0);
    stack()->redo();
    EXPECT_EQ(model.value, 5);
    EXPECT_EQ(model.journal, (std::vector<std::string>{"do 5", "undo to 0", "do 5"}));
}

TEST_F(CommandProcessorTest, NewCommandAfterUndoDropsTheRedoHistory)
{
    Model model;
    processor()->Execute(model.set(1));
    processor()->Execute(model.set(2));
    stack()->undo();
    EXPECT_EQ(model.value, 1);
    // Pushed while the index is 1, so the undone second command is deleted and this one becomes
    // entry 1. It was made at value 1, so two undos lead from 3 over 1 to 0.
    processor()->Execute(model.set(3, "Third"));
    ASSERT_EQ(stack()->count(), 2);
    EXPECT_EQ(stack()->text(1), "Third");
    EXPECT_FALSE(stack()->canRedo());
    stack()->undo();
    stack()->undo();
    EXPECT_EQ(model.value, 0);
}

TEST_F(CommandProcessorTest, GroupUndoesAsOneStepInReverseOrder)
{
    Model model;
    {
        ScopedUndoGroup group("Delete");
        processor()->Execute(model.set(1));
        processor()->Execute(model.set(2));
        processor()->Execute(model.set(3));
        EXPECT_EQ(model.value, 3); // commands run as they are pushed
    }
    ASSERT_EQ(stack()->count(), 1);
    EXPECT_EQ(stack()->text(0), "Delete");

    stack()->undo();
    EXPECT_EQ(model.value, 0);
    stack()->redo();
    EXPECT_EQ(model.value, 3);
    // Undo walks the children backwards, each returning to the value before it, and redo runs them
    // forwards. Undone in forward order, the value would end at 2 instead of 0.
    EXPECT_EQ(model.journal, (std::vector<std::string>{"do 1", "do 2", "do 3", "undo to 2", "undo to 1", "undo to 0",
                                                       "do 1", "do 2", "do 3"}));
}

TEST_F(CommandProcessorTest, NestedGroupsFormOneEntry)
{
    Model model;
    processor()->StartUndoGroup("Paste");
    processor()->Execute(model.set(1));
    processor()->StartUndoGroup("Inner");
    processor()->Execute(model.set(2));
    // Ends match starts from the inside out: this one closes only "Inner", and the next completes
    // the entry, which bears the outer text.
    processor()->EndUndoGroup();
    processor()->EndUndoGroup();
    ASSERT_EQ(stack()->count(), 1);
    EXPECT_EQ(stack()->text(0), "Paste");
    stack()->undo();
    EXPECT_EQ(model.value, 0);
}

TEST_F(CommandProcessorTest, GroupsThatRecordNothingLeaveNoStepAndKeepTheRedoHistory)
{
    Model model;
    processor()->Execute(model.set(1));
    processor()->Execute(model.set(2));
    // Leaves one step to redo. Any push would discard it, so it shows whether the groups below
    // touch the stack.
    stack()->undo();
    ASSERT_TRUE(stack()->canRedo());

    int runs = 0;
    {
        ScopedUndoGroup empty("Delete");
    }
    {
        ScopedUndoGroup unrecorded("Move selected");
        ScopedUndoGroup inner("Inner");
        // Runs at once even inside a group, but records nothing, so both groups around it stay
        // empty.
        processor()->Execute(GenericFunctorCommand("Not undoable", [&runs] { ++runs; }, {}));
    }
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(stack()->count(), 2);
    EXPECT_EQ(stack()->index(), 1);
    ASSERT_TRUE(stack()->canRedo());
    stack()->redo();
    EXPECT_EQ(model.value, 2);

    // An empty inner group inside one that records: one step holding the one command.
    processor()->StartUndoGroup("Paste");
    processor()->StartUndoGroup("Inner");
    processor()->EndUndoGroup();
    processor()->Execute(model.set(3));
    processor()->EndUndoGroup();
    ASSERT_EQ(stack()->count(), 3);
    EXPECT_EQ(stack()->text(2), "Paste");
    // The empty inner group left no child of its own behind.
    EXPECT_EQ(stack()->command(2)->childCount(), 1);
    stack()->undo();
    EXPECT_EQ(model.value, 2);
}

TEST_F(CommandProcessorTest, ExceptionInGroupLeavesNoGroupOpen)
{
    Model model;
    // The undo function does nothing but is set, so the command counts as undoable and goes
    // through the stack and the open group.
    const GenericFunctorCommand failing("Fails", [] { throw std::runtime_error("edit failed"); }, [] {});
    EXPECT_THROW(
        {
            ScopedUndoGroup group("Delete");
            processor()->Execute(model.set(1));
            processor()->Execute(failing);
        },
        std::runtime_error);

    // The group closed with what ran before the failure; a new command is an entry of its own.
    ASSERT_EQ(stack()->count(), 1);
    EXPECT_EQ(stack()->text(0), "Delete");
    processor()->Execute(model.set(2, "After"));
    ASSERT_EQ(stack()->count(), 2);
    EXPECT_EQ(stack()->text(1), "After");
    // Undoes "After" from 2 to 1; the next undo takes "Delete" from 1 to 0.
    stack()->undo();
    stack()->undo();
    EXPECT_EQ(model.value, 0);
}

TEST_F(CommandProcessorTest, AGroupWhoseFirstCommandThrowsLeavesNoStepAndKeepsTheRedoHistory)
{
    Model model;
    processor()->Execute(model.set(1));
    processor()->Execute(model.set(2));
    stack()->undo();
    ASSERT_TRUE(stack()->canRedo());

    const GenericFunctorCommand failing("Fails", [] { throw std::runtime_error("edit failed"); }, [] {});
    EXPECT_THROW(
        {
            ScopedUndoGroup group("Delete");
            ScopedUndoGroup inner("Inner");
            processor()->Execute(failing);
        },
        std::runtime_error);
    // Count and index are as they were before the groups: both scopes were unwound without a push.
    EXPECT_EQ(stack()->count(), 2);
    EXPECT_EQ(stack()->index(), 1);
    ASSERT_TRUE(stack()->canRedo());
    stack()->redo();
    EXPECT_EQ(model.value, 2);

    // A group whose first command throws inside a larger group: the group waits on, and
    // the next command of the outer group opens it; the step holds what ran, once each.
    model.journal.clear();
    // Opened by hand rather than by a ScopedUndoGroup, and the exception is caught around the one
    // Execute, so the group is still open after the failure.
    processor()->StartUndoGroup("Paste");
    EXPECT_THROW(processor()->Execute(failing), std::runtime_error);
    processor()->Execute(model.set(3));
    processor()->Execute(model.set(4));
    processor()->EndUndoGroup();
    ASSERT_EQ(stack()->count(), 3);
    EXPECT_EQ(stack()->text(2), "Paste");
    // The two children are set(3) and set(4); the command that threw is not among them, or the
    // redo below would throw again.
    EXPECT_EQ(stack()->command(2)->childCount(), 2);
    EXPECT_EQ(model.journal, (std::vector<std::string>{"do 3", "do 4"}));
    stack()->undo();
    EXPECT_EQ(model.value, 2);
    stack()->redo();
    EXPECT_EQ(model.value, 4);
    EXPECT_EQ(model.journal, (std::vector<std::string>{"do 3", "do 4", "undo to 3", "undo to 2", "do 3", "do 4"}));
}

TEST_F(CommandProcessorTest, ExceptionsOfDoAndUndoPassThrough)
{
    int undoCalls = 0;
    const GenericFunctorCommand failingDo("Fails", [] { throw std::runtime_error("do"); }, [&] { ++undoCalls; });
    EXPECT_THROW(processor()->Execute(failingDo), std::runtime_error);
    EXPECT_EQ(stack()->count(), 0); // nothing recorded, nothing leaked

    // Captured by reference, so the clone on the stack sees the later change to false and the same
    // step can be undone at the second attempt.
    bool fail = true;
    const GenericFunctorCommand failingUndo("Undo fails", [] {}, [&] {
        if (fail)
            throw std::runtime_error("undo");
    });
    EXPECT_TRUE(processor()->Execute(failingUndo));
    // The exception leaves before the stack moves its index, so the step still counts as done and
    // can be undone again.
    EXPECT_THROW(stack()->undo(), std::runtime_error);
    EXPECT_EQ(stack()->index(), 1); // still done
    fail = false;
    stack()->undo();
    EXPECT_EQ(stack()->index(), 0);
}

TEST_F(CommandProcessorTest, CommandThatCannotBeClonedIsRefused)
{
    int runs = 0;
    const NoCloneCommand command(&runs);
    // An undoable command runs only as a recorded clone. Without a clone it must not run at all,
    // or the edit could not be undone.
    EXPECT_FALSE(processor()->Execute(command));
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(stack()->count(), 0);
}

TEST_F(CommandProcessorTest, CloneCopiesTextFlagAndFunctions)
{
    int done = 0;
    int undone = 0;
    GenericFunctorCommand command("Original", [&] { ++done; }, [&] { ++undone; });
    // Renamed before cloning, so the clone has to take over the current text and not the one from
    // construction.
    command.SetUndoText("Renamed");
    // The caller owns the clone, hence the unique_ptr.
    std::unique_ptr<ICommand> clone(command.Clone());
    ASSERT_TRUE(clone);
    EXPECT_TRUE(clone->IsUndoable());
    ASSERT_NE(clone->GetUndoCommand(), nullptr);
    EXPECT_EQ(clone->GetUndoCommand()->text(), "Renamed");
    // The clone's functions are copies, but they refer to the same counters, so its calls show in
    // done and undone.
    clone->GetUndoCommand()->redo();
    clone->GetUndoCommand()->undo();
    EXPECT_EQ(done, 1);
    EXPECT_EQ(undone, 1);

    // A command switched to not undoable runs directly and its stack calls do nothing.
    command.SetIsUndoable(false);
    std::unique_ptr<ICommand> plain(command.Clone());
    EXPECT_FALSE(plain->IsUndoable());
    EXPECT_EQ(plain->GetUndoCommand(), nullptr);
    EXPECT_TRUE(plain->Execute());
    command.redo();
    command.undo();
    // The two runs are the first clone's redo and the plain clone's Execute; the redo and undo
    // called on the original add nothing.
    EXPECT_EQ(done, 2);
    EXPECT_EQ(undone, 1);
}

TEST_F(CommandProcessorTest, CleanStateFollowsSaves)
{
    Model model;
    processor()->Execute(model.set(1));
    stack()->setClean();
    EXPECT_TRUE(stack()->isClean());
    processor()->Execute(model.set(2));
    EXPECT_FALSE(stack()->isClean());
    // Returns to the index marked by setClean, which is clean again although the second command
    // can still be redone.
    stack()->undo();
    EXPECT_TRUE(stack()->isClean());
}
