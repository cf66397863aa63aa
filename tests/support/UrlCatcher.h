#pragma once

// Takes the place of the desktop's handler for local files (the browser, the PDF
// viewer): install it with QDesktopServices::setUrlHandler("file", &catcher, "open")
// and it keeps the URLs the program asked to open.

#include <QList>
#include <QObject>
#include <QUrl>

namespace orvale::test {

class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> urls;

public slots:
    void open(const QUrl& url) { urls.push_back(url); }
};

} // namespace orvale::test
