#pragma once

#include "src/views/GridControl/BoundPropertiesGrid.h"

#include <vector>

namespace orvale {

class BindableProperty;

// The "SURFACE PROPERTIES" panel of the venue tab: the geometry of the one selected
// surface (position P0, front and back edge, rotation, corners P1 to P4, ear height and
// its line switch), bound under the "Quad_" field names. It knows no surface: the venue
// tab's entity list fills it, enables it and passes its edits on to the venue adapter.
// Its one rule of its own: the corner points are editable only while the rotation is a
// whole multiple of 90 degrees.
//
// Created and owned by the venue tab, which places getWidget(). UI thread only. A failure
// while binding or laying out is logged and rethrown as a plain std::exception.
class SurfacePropertiesControl : public BoundPropertiesGrid
{
public:
    SurfacePropertiesControl();
    ~SurfacePropertiesControl() override;

    void onBoundPropertyChanged(BoundPropertyEvent event, const QString& name, const QVariant& value) override;
    void updateBoundPropertyValue(const QString& name, const QVariant& value) override;
    // Enables or disables every editor; enabled, the corners follow the point rule with
    // the rotation the panel shows.
    void setPropertiesEnabled(bool enabled, bool clear) override;

    // The point rule: while the panel is enabled, enables the twelve corner editors when
    // the rotation (radians) lies within 1e-5 of a multiple of pi/2, and disables them
    // (read-only, values kept) otherwise. A disabled panel keeps them disabled.
    void enablePoints(double rotation);
    bool areP1ThroughP4Enabled() const;

protected:
    void bindProperties() override;
    void setupUi() override;

private:
    // The editor widget bound under the name; a missing one throws through CheckAlloc.
    QWidget* editor(const QString& name) const;

    // Quad_P1X .. Quad_P4Z in field order; owned by the grid.
    std::vector<BindableProperty*> m_pointEditors;
    // Whether the panel as a whole is enabled (setPropertiesEnabled).
    bool m_enabled = true;
};

} // namespace orvale
