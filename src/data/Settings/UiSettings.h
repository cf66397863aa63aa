#pragma once

#include "src/data/Settings/UiTypes.h"

#include <QObject>

namespace orvale {

// User-interface part of the application settings: toolbar position and theme.
// A setter that changes the value emits the value's signal, then settingsChanged.
class UiSettings : public QObject
{
    Q_OBJECT
    Q_PROPERTY(orvale::UiTypes::ToolbarPosition toolbarPosition READ getToolbarPosition WRITE setToolbarPosition
                   NOTIFY toolbarPositionChanged)
    Q_PROPERTY(orvale::UiTypes::UiTheme theme READ getTheme WRITE setTheme NOTIFY themeChanged)

public:
    explicit UiSettings(QObject* parent = nullptr);

public slots:
    UiTypes::ToolbarPosition getToolbarPosition() const { return m_toolbarPosition; }
    void setToolbarPosition(UiTypes::ToolbarPosition position);

    UiTypes::UiTheme getTheme() const { return m_theme; }
    void setTheme(UiTypes::UiTheme theme);

signals:
    void toolbarPositionChanged();
    void themeChanged();
    void settingsChanged();

private:
    UiTypes::ToolbarPosition m_toolbarPosition = UiTypes::Top;
    UiTypes::UiTheme m_theme = UiTypes::Day;
};

} // namespace orvale
