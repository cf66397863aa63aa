/*
 * Splits running a command by one flag: undoable commands act only through the undo stack's redo
 * and undo, others only through Execute, so neither route runs the other's work.
 */
#include "src/data/Commands/BaseCommand.h"

namespace orvale {

BaseCommand::BaseCommand(const QString& undoText, bool undoable) : QUndoCommand(undoText), m_undoable(undoable)
{
}

bool BaseCommand::IsUndoable() const
{
    return m_undoable;
}

bool BaseCommand::Execute() const
{
    if (m_undoable)
        return false;
    return DoExecute();
}

QUndoCommand* BaseCommand::GetUndoCommand() const
{
    if (!m_undoable)
        return nullptr;
    // Hands out this object itself, not a copy, so a stack that takes it must be given a heap
    // instance.
    return const_cast<BaseCommand*>(this);
}

ICommand* BaseCommand::Clone() const
{
    return nullptr;
}

void BaseCommand::undo()
{
    if (m_undoable)
        DoUndo();
}

void BaseCommand::redo()
{
    if (m_undoable)
        DoExecute();
}

void BaseCommand::DoUndo() const
{
}

void BaseCommand::SetIsUndoable(bool undoable)
{
    m_undoable = undoable;
}

void BaseCommand::SetUndoText(const QString& text)
{
    setText(text);
}

void BaseCommand::CloneBase(const BaseCommand& other)
{
    setText(other.text());
    m_undoable = other.m_undoable;
}

} // namespace orvale
