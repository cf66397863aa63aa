#pragma once

#include "src/views/Adapters/AdapterBase.h"
#include "src/views/GridControl/IBindablePropertyEventListener.h"

namespace orvale {

class BoundPropertiesGrid;

// Binds an application settings panel to the stored unit and UI settings: a switch the
// user flips writes its setting, and every change of a setting, from anywhere, goes back
// into the panel. The grid is not owned. UI thread only.
class AppSettingsAdapter : public AdapterBase, public IBindablePropertyEventListener
{
    Q_OBJECT

public:
    // Throws when grid is null.
    AppSettingsAdapter(BoundPropertiesGrid* grid, QObject* parent);

    void onBoundPropertyChanged(BoundPropertyEvent event, const QString& name, const QVariant& value) override;

private slots:
    void handleTempUnitsChanged();
    void handleMeasurementUnitsChanged();
    void handleAppThemeChanged();
    void handleToolbarLocationChanged();

private:
    BoundPropertiesGrid* m_grid = nullptr;
};

} // namespace orvale
