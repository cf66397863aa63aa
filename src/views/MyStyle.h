#pragma once

#include <QProxyStyle>

namespace orvale {

// The application style: the platform's default style, except that mnemonic
// underlines are always drawn and icons are never greyed or tinted (the program
// brings its own image for every icon state). Owned by the application once set.
class MyStyle : public QProxyStyle
{
    Q_OBJECT

public:
    MyStyle();

    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
    QPixmap generatedIconPixmap(QIcon::Mode iconMode, const QPixmap& pixmap, const QStyleOption* option) const override;
};

} // namespace orvale
