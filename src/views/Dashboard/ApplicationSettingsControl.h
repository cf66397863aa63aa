#pragma once

#include "src/views/GridControl/BoundPropertiesGrid.h"

class QLabel;

namespace orvale {

// The application settings panel: switches for the measurement units, the temperature
// units and the colour theme. The toolbar position is bound and kept in step with the
// setting but not shown. Its AppSettingsAdapter pushes the stored settings in and writes
// the user's choices back. The frame (getWidget()) is placed by the owner. UI thread
// only. Construction failures are logged and rethrown as a plain std::exception.
class ApplicationSettingsControl : public BoundPropertiesGrid
{
public:
    ApplicationSettingsControl();

    void onAppThemeChanged(const UiTypes::UiTheme& theme) override;

protected:
    void bindProperties() override;
    void setupUi() override;

private:
    QLabel* m_title = nullptr;
};

} // namespace orvale
