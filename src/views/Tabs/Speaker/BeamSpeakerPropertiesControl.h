#pragma once

#include "src/views/GridControl/BoundPropertiesGrid.h"
#include "src/views/GridControl/PropertyFieldId.h"

#include <QPointer>
#include <QString>

#include <map>

class QFrame;
class QLabel;

namespace orvale {

// The "ARRAY PROPERTIES" panel of the speakers/analysis tab: position, heights, yaw and
// pitch of the one selected beam-steering array, its module and beam counts, cluster gain
// and delay and comments, and per beam the algorithm, gain, top and bottom throw, steering,
// spreading and smoothing, bound under the "Beam_" and "Cluster_" field names. The entity
// list fills it and passes its edits on to the speaker adapter.
//
// Its own logic is presentation only: the second beam's column shows only for "Dual
// (Dante)", a beam's steering, spreading and smoothing rows follow its algorithm, and the
// beam the user works in (the selected beam) is highlighted and reported through the
// hidden "Beam_BeamSelection" switch.
//
// Created and owned by the speakers/analysis tab, which places getWidget(). UI thread
// only. A failure while binding or laying out is logged and rethrown as a plain
// std::exception.
class BeamSpeakerPropertiesControl : public BoundPropertiesGrid
{
public:
    BeamSpeakerPropertiesControl();
    ~BeamSpeakerPropertiesControl() override;

    void onBoundPropertyChanged(BoundPropertyEvent event, const QString& name, const QVariant& value) override;
    void onAppThemeChanged(const UiTypes::UiTheme& theme) override;
    void updateBoundPropertyValue(const QString& name, const QVariant& value) override;

    // The editor widget of a bound field; an unbound one throws through CheckAlloc.
    QWidget* asWidget(const PropertyFieldId::FieldId& id) const;

    // 1 or 2.
    int selectedBeam() const { return m_selectedBeam; }
    bool isDual() const { return m_dual; }

    // Switches between single and dual mode; a text equal to the last one does nothing.
    void onNumberOfBeamsChanged(const QString& text);
    // Shows or hides the beam's steering, spreading and smoothing rows for its algorithm.
    void onBeamManualChanged(int beam);
    // Gives the beam frames their background for the selected beam and the theme.
    void identifySelectedBeam();
    // Makes the beam whose column holds the named field the selected one and reports it.
    void checkBeamSelectionChanged(const QString& name);

protected:
    void bindProperties() override;
    void setupUi() override;

    void bindPositionProperties();
    // Beam 1 or 2; any other number logs and throws "Wrong number of beams specified".
    void bindBeamProperties(int beam);
    QWidget* setupArrayPosition();
    QWidget* setupSpeakerConfiguration();
    // Beam 1 or 2, as bindBeamProperties; stores the column as the beam's frame.
    QWidget* setupBeamProperties(int beam);

private:
    // One row of a beam column: its label and its editor (either may be absent) and
    // whether it belongs to the second beam.
    struct BeamRow
    {
        QPointer<QWidget> label;
        QPointer<QWidget> editor;
        bool secondBeam = false;
    };

    // Lays the panel out anew for a new beam count or beam algorithm, whether the user
    // chose it or the adapter showed it; false for any other field.
    bool followLayoutField(const QString& name, const QVariant& value);
    void setRowVisible(const QString& key, bool visible);
    QString boundText(PropertyFieldId::FieldId id) const;

    QFrame* m_beamDivider = nullptr;
    QFrame* m_beamFrames[2] = {nullptr, nullptr};
    int m_selectedBeam = 1;
    bool m_dual = false;
    QString m_beamCountText;
    // Keyed by the editor's field name, or "Title" and the beam number for a title.
    std::map<QString, BeamRow> m_beamRows;
};

} // namespace orvale
