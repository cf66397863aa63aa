/*
 * Keeps the window's title and recent-file entries current by connecting three signals of the
 * project singleton in the constructor. The slots pass no data on: they tell the window to refresh
 * itself.
 */
#include "src/views/Adapters/ProjectDefinitionAdapter.h"

#include "src/data/Logging/DuskwingLogger.h"
#include "src/data/Project/ProjectDefinition.h"
#include "src/views/MainWindow.h"

#include <stdexcept>

namespace orvale {

ProjectDefinitionAdapter::ProjectDefinitionAdapter(MainWindow* window, QObject* parent)
    : AdapterBase(parent)
    , m_window(window)
{
    // The check comes before the connections, so a failed construction leaves no slot that could
    // run with a null window.
    if (m_window == nullptr) {
        const std::logic_error error("ProjectDefinitionAdapter expected MainWindow reference");
        DuskwingLogger::instance()->logStdEx(error, "../../src/views/Adapters/ProjectDefinitionAdapter.cpp",
                                             "ProjectDefinitionAdapter", 26);
        throw error;
    }
    ProjectDefinition* project = ProjectDefinition::instance();
    connect(project, &ProjectDefinition::fileNameChanged, this, &ProjectDefinitionAdapter::initPropertyValues);
    connect(project, &ProjectDefinition::fileModifiedChanged, this, &ProjectDefinitionAdapter::initPropertyValues);
    connect(project, &ProjectDefinition::recentFilesChanged, this, &ProjectDefinitionAdapter::updateRecentFilesList);
    // The signals report changes alone, so the title for the state the project already has is set
    // once here.
    m_window->updateTitleText();
}

void ProjectDefinitionAdapter::initPropertyValues()
{
    m_window->updateTitleText();
}

void ProjectDefinitionAdapter::updateRecentFilesList()
{
    m_window->updateRecentFileActions();
}

} // namespace orvale
