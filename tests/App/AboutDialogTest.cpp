// The about box under the program's own application object: the information text with
// the engine's version, the fixed size, the link colour per theme, and the licence link
// with and without the licence document in the application data folder.
#include "support/SettingsTestFolder.h"
#include "support/UrlCatcher.h"

#include "src/views/AboutDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

using namespace orvale;

namespace {

class AboutDialogTest : public test::SettingsTestFolder
{
protected:
    void SetUp() override
    {
        test::SettingsTestFolder::SetUp();
        QDesktopServices::setUrlHandler("file", &m_catcher, "open");
    }

    void TearDown() override
    {
        QDesktopServices::unsetUrlHandler("file");
        test::SettingsTestFolder::TearDown();
    }

    // Activates the licence link; returns the text of the warning box it raised (closing
    // it), or an empty text when none came up within 30 s.
    static QString activateLink(AboutDialog& dialog)
    {
        auto* link = dialog.findChild<QLabel*>("licenseLbl");
        EXPECT_NE(link, nullptr);
        if (link == nullptr)
            return QString();
        QString warning;
        QElapsedTimer clock;
        clock.start();
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            {
                warning = box->text() + "|" + box->windowTitle();
                box->button(QMessageBox::Ok)->click();
                poll.stop();
            }
            else if (clock.elapsed() > 30000)
            {
                poll.stop();
            }
        });
        poll.start();
        emit link->linkActivated("anything");
        poll.stop();
        return warning;
    }

    test::UrlCatcher m_catcher;
};

TEST(AboutDialogVersionTest, EnginePairReadsAsFourNumbers)
{
    EXPECT_EQ(AboutDialog::engineVersionText({1, 2}), "1.0.2.0");
    EXPECT_EQ(AboutDialog::engineVersionText({3, 14}), "3.0.14.0");
}

TEST_F(AboutDialogTest, InformationTextNamesTheEngineVersion)
{
    AboutDialog dialog;
    const QStringList lines = dialog.findChild<QLabel*>("labelInfo")->text().split('\n');
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], "Halvard");
    EXPECT_TRUE(lines[1].startsWith("Version ")) << lines[1].toStdString();
    EXPECT_EQ(lines[2], "Engine 1.0.2.0");
    EXPECT_TRUE(lines[3].contains("Orvale Audio")) << lines[3].toStdString();
}

TEST_F(AboutDialogTest, FixedSizeAndThemedLink)
{
    AboutDialog dialog;
    EXPECT_EQ(dialog.objectName(), "orvale__AboutDialog");
    EXPECT_EQ(dialog.windowTitle(), "About Halvard");
    EXPECT_EQ(dialog.minimumSize(), QSize(450, 300));
    EXPECT_EQ(dialog.maximumSize(), QSize(450, 300));
    EXPECT_EQ(dialog.sizeHint(), QSize(450, 300));

    auto* link = dialog.findChild<QLabel*>("licenseLbl");
    dialog.onAppThemeChanged(UiTypes::Day);
    EXPECT_TRUE(link->text().contains("#0000FF")) << link->text().toStdString();
    EXPECT_TRUE(link->text().contains("License Terms"));
    dialog.onAppThemeChanged(UiTypes::Night);
    EXPECT_TRUE(link->text().contains("#FFFFFF")) << link->text().toStdString();
    EXPECT_FALSE(link->openExternalLinks());
}

TEST_F(AboutDialogTest, LinkOpensTheInstalledLicenceOrWarns)
{
    AboutDialog dialog;
    dialog.onAppThemeChanged(UiTypes::Day);
    EXPECT_EQ(QFileInfo(dialog.licencePath()).absolutePath(), QFileInfo(folder()).absoluteFilePath());

    EXPECT_EQ(activateLink(dialog), "No such file|WARNING");
    EXPECT_TRUE(m_catcher.urls.isEmpty());

    // Installed the way the run script installs it, from the project's resources.
    const QString source = QString(HALVARD_SOURCE_DIR) + "/resources/" + QFileInfo(dialog.licencePath()).fileName();
    ASSERT_TRUE(QFile::exists(source)) << source.toStdString();
    ASSERT_TRUE(QDir().mkpath(folder()));
    ASSERT_TRUE(QFile::copy(source, dialog.licencePath()));
    EXPECT_EQ(activateLink(dialog), "");
    ASSERT_EQ(m_catcher.urls.size(), 1);
    EXPECT_EQ(m_catcher.urls[0], QUrl::fromLocalFile(dialog.licencePath()));

    // Where no program opens PDF files (as on the offscreen platform), the box says so.
    QDesktopServices::unsetUrlHandler("file");
    EXPECT_EQ(activateLink(dialog), "\"" + QDir::toNativeSeparators(dialog.licencePath()) +
                                        "\" could not be opened: no program to show it was found.|WARNING");
}

} // namespace
