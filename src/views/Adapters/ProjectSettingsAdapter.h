#pragma once

#include "src/views/Adapters/AdapterBase.h"
#include "src/views/GridControl/IBindablePropertyEventListener.h"

namespace orvale {

class BoundPropertiesGrid;

// Binds a project preferences panel to the current project's settings: every committed
// edit goes into ProjectSettings, and after every change of the settings all eight
// values go back into the panel and the air model goes to the engine's acoustic
// environment. The grid is not owned. UI thread only.
class ProjectSettingsAdapter : public AdapterBase, public IBindablePropertyEventListener
{
    Q_OBJECT

public:
    // Throws when grid is null.
    ProjectSettingsAdapter(BoundPropertiesGrid* grid, QObject* parent);

    void onBoundPropertyChanged(BoundPropertyEvent event, const QString& name, const QVariant& value) override;

private slots:
    void initPropertyValues();

private:
    BoundPropertiesGrid* m_grid = nullptr;
};

} // namespace orvale
