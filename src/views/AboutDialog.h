#pragma once

#include "src/views/Adapters/IAppThemeListener.h"

#include <QDialog>
#include <QString>

#include <memory>
#include <utility>

namespace orvale {

// The about box: logo, application name and version, the engine library's version, the
// rights notice and a "License Terms" link that opens "EULA.pdf" from the application
// data folder (a warning box when it is missing). Fixed at 450 x 300; its placement is
// remembered. Follows the theme in the link colour only. Owned by the main window;
// UI thread only.
class AboutDialog : public QDialog, public IAppThemeListener
{
    Q_OBJECT

public:
    explicit AboutDialog(QWidget* parent = nullptr);
    ~AboutDialog() override;

    void setVisible(bool visible) override;
    QSize sizeHint() const override;

    // Rebuilds the link in the theme's colour.
    void onAppThemeChanged(UiTypes::UiTheme const& theme) override;

    // The engine's version pair (first, second) as the four-part text "first.0.second.0".
    static QString engineVersionText(const std::pair<int, int>& version);

    // The full path of the licence document.
    QString licencePath() const { return m_filePath; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void onLicenseLinkActivated(const QString& link);

private:
    QString informationText() const;

    struct Form;
    std::unique_ptr<Form> m_form;
    QString m_filePath;
};

} // namespace orvale
