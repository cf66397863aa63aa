/*
 * Answers the shortcut-underline hint itself and hands every other hint to the proxied base style.
 */
#include "src/views/MyStyle.h"

namespace orvale {

MyStyle::MyStyle()
    : QProxyStyle()
{
}

int MyStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                       QStyleHintReturn* returnData) const
{
    if (hint == QStyle::SH_UnderlineShortcut)
        return 1;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

QPixmap MyStyle::generatedIconPixmap(QIcon::Mode /*iconMode*/, const QPixmap& pixmap,
                                     const QStyleOption* /*option*/) const
{
    // Qt calls this for icon states without their own image, so a disabled icon then looks like
    // the normal one.
    return pixmap;
}

} // namespace orvale
