#pragma once

#include "src/views/GridControl/BoundPropertiesGrid.h"

#include <QPointer>
#include <QTimer>

class QLabel;

namespace orvale {

class MyPropertyButton;

// The one-row strip under the views of the speakers/analysis tab: the "Spl_ShowSplMap"
// and "Spl_AutoCalculate" switches, a status text shown while the acoustic engine
// calculates, and a "Recalculate" button for use while automatic calculation is off.
// Its events go to the grid's listener (the tab), its values come from the tab; it keeps
// only the visibility rules of its widgets and the status text. A timer asks the
// application's engine once a second, for the panel's whole life, whether it calculates.
//
// Created and owned by the speakers/analysis tab, which places getWidget(). UI thread
// only. A failure while binding, laying out or connecting is logged and rethrown as a
// plain std::exception.
class SplLiveMapControls : public BoundPropertiesGrid
{
public:
    SplLiveMapControls();
    ~SplLiveMapControls() override;

    void updateBoundPropertyValue(const QString& name, const QVariant& value) override;
    void onBoundPropertyChanged(BoundPropertyEvent event, const QString& name, const QVariant& value) override;

    // Whether the Recalculate button shows while the panel is shown.
    bool isRecalculateVisible() const;
    // True while a status text is shown.
    bool isSplCalculating() const;
    // Empties the text when not calculating; otherwise shows "SPL calculating" with no,
    // one, two and three dots on successive calls, then none again.
    void updateCalcEngineStatus(bool calculating);
    // Asks the application's engine whether it calculates (no application or engine: no)
    // and updates the status text.
    void pollCalcEngineStatus();

protected:
    void bindProperties() override;
    void setupUi() override;

private:
    void applyVisibilityRules(const QString& name, bool value);

    // Placed in the grid's frame; deleted by the destructor unless the frame went first.
    QPointer<MyPropertyButton> m_recalculateButton;
    // Made and owned by the grid.
    QPointer<QLabel> m_autoCalculateLabel;
    QPointer<QLabel> m_statusLabel;
    int m_dotCounter = 0;
    QTimer m_pollTimer;
};

} // namespace orvale
