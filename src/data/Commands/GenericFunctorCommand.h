#pragma once

#include "src/data/Commands/BaseCommand.h"

#include <QString>

#include <functional>

namespace orvale {

// A command made of an undo text, a do function and an undo function. It is
// undoable exactly when the undo function is set.
class GenericFunctorCommand : public BaseCommand
{
public:
    using Function = std::function<void()>;

    GenericFunctorCommand(const QString& undoText, Function doFunction, Function undoFunction);

    ICommand* Clone() const override;

protected:
    // Calls the do function when set; true in every case.
    bool DoExecute() const override;
    // Calls the undo function when set.
    void DoUndo() const override;

private:
    QString m_undoText;
    Function m_do;
    Function m_undo;
};

} // namespace orvale
