#pragma once

#include "src/views/GridControl/BoundPropertiesGrid.h"

#include <QString>

#include <vector>

class QLabel;

namespace orvale {

class BindableProperty;
class MyPropertyButton;

// The project preferences panel: the report texts (venue, designer, version, notes),
// the air model (air absorption, temperature, humidity) and the default ear height of
// new surfaces, with a "Restore Defaults" button for the four numbers. Holds no project
// state: its ProjectSettingsAdapter pushes the project's values in and writes the edits
// back. The frame (getWidget()) is placed by the owner. UI thread only. Construction
// failures are logged and rethrown as a plain std::exception.
class ProjectPreferencesControl : public BoundPropertiesGrid
{
public:
    ProjectPreferencesControl();
    ~ProjectPreferencesControl() override;

    void onBoundPropertyChanged(BoundPropertyEvent event, const QString& name, const QVariant& value) override;
    void onAppThemeChanged(const UiTypes::UiTheme& theme) override;

    // Takes the focus away from every text and number field (so a field being typed into
    // commits), unless the air-absorption switch has the focus.
    void clearTextFieldFocus();

protected:
    void bindProperties() override;
    void setupUi() override;

private:
    void restoreDefaults();

    MyPropertyButton* m_resetButton = nullptr;
    QLabel* m_title = nullptr;
    std::vector<BindableProperty*> m_focusList;
};

} // namespace orvale
