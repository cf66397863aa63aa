#pragma once

#include "src/views/Adapters/AdapterBase.h"

namespace orvale {

class MainWindow;

// Relays the project document's changes to the main window: a new file name or
// modified flag refreshes the title, a changed recent-file list the recent entries.
// Does not own the window; the window owns the adapter. UI thread only.
class ProjectDefinitionAdapter : public AdapterBase
{
    Q_OBJECT

public:
    // Throws std::logic_error (logged) without a window.
    ProjectDefinitionAdapter(MainWindow* window, QObject* parent);

    void initPropertyValues();
    void updateRecentFilesList();

private:
    MainWindow* m_window;
};

} // namespace orvale
