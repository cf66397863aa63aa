#pragma once

#include "src/data/Settings/UiTypes.h"
#include "src/views/Adapters/IAppThemeListener.h"

#include <QIcon>

#include <map>

namespace orvale {

class IconPropertyImpl;

// The images of one kind of icon button for both themes, read from the built-in
// resources ":/Resources/Icons/" + kind + theme + mode + state ("LockEntity_Dark_Active_On.png"),
// and the theme the button currently shows. A small value: the creator fills one with
// addFile and hands it to its button, which keeps a copy and forwards theme changes.
// Every image is shown as drawn for its mode: the button's own icon carries the chosen
// image for every mode, so the style never greys or tints it. UI thread only.
class IconRenderer : public IAppThemeListener
{
public:
    enum IconType : int
    {
        AddSurface = 0,
        DuplicateSurface = 1,
        AddSpeaker = 2,
        DuplicateSpeaker = 3,
        Undo = 4,
        Redo = 5,
        RemoveEntity = 6,
        LinkViews = 7,
        ZoomToFit = 8,
        ColorPicker = 9,
        TransparentEntity = 10,
        VisibleEntity = 11,
        MuteSpeaker = 12,
        LockEntity = 13,
        Hamburger = 14
    };

    IconRenderer();
    ~IconRenderer() override;
    IconRenderer(const IconRenderer&) = default;
    IconRenderer& operator=(const IconRenderer&) = default;

    // The resource path of one image; a value outside a table adds no stem.
    static QString resourcePath(IconType type, UiTypes::UiTheme theme, QIcon::Mode mode, QIcon::State state);

    // Loads one image into the icon of the theme under (mode, state). A missing or
    // unreadable file is logged and thrown as std::logic_error; nothing is stored then.
    void addFile(IconType type, const UiTypes::UiTheme& theme, QIcon::Mode mode, QIcon::State state);

    // Puts the current theme's image for (mode, state) on the button and fixes the
    // button's size to the (Normal, Off) image. Leaves the button as it is when a piece
    // is missing (null button, no icon for the theme).
    void drawIcon(IconPropertyImpl* button, QIcon::Mode mode, QIcon::State state) const;

    // True when both the light and the dark theme have images.
    bool hasDefinitions() const;

    // Stores the theme for later drawIcon calls; draws nothing.
    void onAppThemeChanged(const UiTypes::UiTheme& theme) override;

private:
    std::map<UiTypes::UiTheme, QIcon> m_icons;
    UiTypes::UiTheme m_theme = UiTypes::Day;
};

} // namespace orvale
