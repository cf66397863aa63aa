#pragma once

#include <QString>

namespace orvale {

// The recorded placement of one top-level window, keyed by its Qt object name.
class WindowSettings
{
public:
    WindowSettings() = default;
    virtual ~WindowSettings() = default;
    WindowSettings(const WindowSettings&) = default;
    WindowSettings& operator=(const WindowSettings&) = default;

    void setObjectName(const QString& name) { m_objectName = name; }
    QString objectName() const { return m_objectName; }

    void setScreenNumber(int screen) { m_screenNumber = screen; }
    int screenNumber() const { return m_screenNumber; }

    // Geometry of the screen when the placement was recorded: "left;top;width;height".
    void setScreenConfig(const QString& config) { m_screenConfig = config; }
    QString screenConfig() const { return m_screenConfig; }

    void setX(int x) { m_x = x; }
    int x() const { return m_x; }

    void setY(int y) { m_y = y; }
    int y() const { return m_y; }

    void setIsMaximized(bool maximized) { m_maximized = maximized; }
    bool isMaximized() const { return m_maximized; }

private:
    QString m_objectName;
    int m_screenNumber = 0;
    QString m_screenConfig;
    int m_x = -1;
    int m_y = -1;
    bool m_maximized = true;
};

} // namespace orvale
