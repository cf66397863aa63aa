/*
 * Builds a fixed-size dialog in code, fills it with version text and opens a local licence
 * document when its link is clicked. The constructor registers the image resources, lets Form
 * create the widgets, then sets the document path and the texts. Two parts come later: the logo is
 * drawn in resizeEvent, and the link exists only once onAppThemeChanged has set its HTML, so the
 * theme must be delivered before there is anything to click.
 */
#include "src/views/AboutDialog.h"

#include "src/Utility/ApiChecker.h"
#include "src/Utility/WarningMessageBox.h"
#include "src/data/App/OrvaleApp.h"
#include "src/views/GridControl/MyPropertyButton.h"
#include "src/views/WindowLocationUtil.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QResizeEvent>
#include <QStandardPaths>
#include <QVBoxLayout>

// The shell's images live in a resource file of the static application library that
// nothing else references, so its initialiser is called here.
static void InitShellResources()
{
    // The macro declares a symbol of the global namespace and cannot be used inside another one,
    // so this function stands before orvale opens.
    Q_INIT_RESOURCE(Shell);
}

namespace orvale {

namespace {

constexpr int kWidth = 450;
constexpr int kHeight = 300;

} // namespace

// Holds plain pointers and owns nothing: the widgets are children of the dialog, which deletes
// them.
struct AboutDialog::Form
{
    QLabel* labelLogo = nullptr;
    QLabel* labelInfo = nullptr;
    QLabel* licenseLbl = nullptr;
    QLabel* emptyLabel = nullptr;
    MyPropertyButton* buttonOk = nullptr;

    void setupUi(QDialog* dialog)
    {
        if (dialog->objectName().isEmpty())
            dialog->setObjectName("orvale__AboutDialog");
        dialog->resize(kWidth, kHeight);
        dialog->setMinimumSize(kWidth, kHeight);
        // Equal minimum and maximum sizes are what keep the user from resizing the dialog.
        dialog->setMaximumSize(kWidth, kHeight);
        dialog->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        dialog->setWindowTitle(QString());

        auto* verticalLayout = new QVBoxLayout(dialog);
        verticalLayout->setObjectName("verticalLayout");

        auto* horizontalLayout2 = new QHBoxLayout();
        horizontalLayout2->setObjectName("horizontalLayout_2");
        // These four variables are reused for each inner layout: its current margins are read
        // first, so that only the chosen sides change.
        int left = 0, top = 0, right = 0, bottom = 0;
        horizontalLayout2->getContentsMargins(&left, &top, &right, &bottom);
        horizontalLayout2->setContentsMargins(0, 10, right, bottom);

        labelLogo = new QLabel(dialog);
        labelLogo->setObjectName("labelLogo");
        labelLogo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        labelLogo->setMinimumSize(100, 100);
        labelLogo->setMaximumSize(100, 100);
        labelLogo->setAlignment(Qt::AlignCenter);
        horizontalLayout2->addWidget(labelLogo, 0, Qt::AlignTop);

        auto* verticalLayout2 = new QVBoxLayout();
        verticalLayout2->setObjectName("verticalLayout_2");
        verticalLayout2->setSpacing(5);
        verticalLayout2->getContentsMargins(&left, &top, &right, &bottom);
        verticalLayout2->setContentsMargins(10, top, right, bottom);
        labelInfo = new QLabel(dialog);
        labelInfo->setObjectName("labelInfo");
        verticalLayout2->addWidget(labelInfo, 0, Qt::AlignTop);
        licenseLbl = new QLabel(AboutDialog::tr("Licence Terms"), dialog);
        licenseLbl->setObjectName("licenseLbl");
        licenseLbl->setTextFormat(Qt::AutoText);
        licenseLbl->setOpenExternalLinks(true);
        verticalLayout2->addWidget(licenseLbl, 0, Qt::AlignTop);
        emptyLabel = new QLabel(dialog);
        emptyLabel->setObjectName("emptyLabel");
        verticalLayout2->addWidget(emptyLabel);
        horizontalLayout2->addLayout(verticalLayout2);
        verticalLayout->addLayout(horizontalLayout2);

        auto* horizontalLayout = new QHBoxLayout();
        horizontalLayout->setObjectName("horizontalLayout");
        horizontalLayout->setSpacing(6);
        horizontalLayout->getContentsMargins(&left, &top, &right, &bottom);
        horizontalLayout->setContentsMargins(left, top, 6, bottom);
        buttonOk = new MyPropertyButton(dialog);
        buttonOk->setObjectName("buttonOk");
        buttonOk->setText(AboutDialog::tr("OK"));
        buttonOk->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
        buttonOk->setMinimumSize(120, 24);
        buttonOk->setMaximumSize(120, 24);
        buttonOk->setIconSize(QSize(16, 16));
        horizontalLayout->addWidget(buttonOk, 0, Qt::AlignRight);
        verticalLayout->addLayout(horizontalLayout);

        // Uses close() rather than accept(), so the button ends the dialog the same way as the
        // window's close button.
        QObject::connect(buttonOk, &QPushButton::clicked, dialog, &QDialog::close);
    }
};

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent), m_form(std::make_unique<Form>())
{
    // Has to run before resizeEvent loads the logo from its ":/" path, or the pixmap would be
    // null.
    InitShellResources();
    m_form->setupUi(this);
    setWindowTitle(tr("About Halvard"));
    // The file name goes through tr, so a translation can name a document of its own language.
    m_filePath = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QDir::separator() +
                 tr("EULA.pdf");

    m_form->licenseLbl->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse |
                                                Qt::LinksAccessibleByKeyboard);
    // Replaces the setting made in setupUi. With external opening on, QLabel would pass the href
    // to the desktop itself and not emit linkActivated, and the slot below would not run.
    m_form->licenseLbl->setOpenExternalLinks(false);
    connect(m_form->licenseLbl, &QLabel::linkActivated, this, &AboutDialog::onLicenseLinkActivated);

    m_form->labelInfo->setText(informationText());
}

// Defined here because unique_ptr needs the complete Form to delete it, and the header only
// declares that type.
AboutDialog::~AboutDialog() = default;

void AboutDialog::setVisible(bool visible)
{
    QDialog::setVisible(visible);
    // Runs after the base call, so the helper meets the dialog already shown or hidden.
    WindowLocationUtil::onSetVisible(this, visible);
}

QSize AboutDialog::sizeHint() const
{
    return QSize(kWidth, kHeight);
}

void AboutDialog::resizeEvent(QResizeEvent* event)
{
    const QPixmap logo(tr(":/Resources/Icons/HalvardApp.png"));
    // The label is fixed at 100 x 100 and the aspect ratio is kept, so a 200 x 100 image would
    // become 100 x 50.
    m_form->labelLogo->setPixmap(
        logo.scaled(m_form->labelLogo->width(), m_form->labelLogo->height(), Qt::KeepAspectRatio,
                    Qt::FastTransformation));
    // The logo is set even without an event; only the base handler needs one.
    if (event != nullptr)
        QDialog::resizeEvent(event);
}

void AboutDialog::onAppThemeChanged(UiTypes::UiTheme const& theme)
{
    CheckAlloc(m_form->licenseLbl);
    const QString colour = theme == UiTypes::Day ? "#0000FF" : "#FFFFFF";
    // Both texts go into one arg call, so a percent sign in the translated text is not taken for a
    // place marker. The href is just a token, since the slot ignores it.
    m_form->licenseLbl->setText(
        QString("<a href=\"licence\" style=\"color:%1;\">%2</a>").arg(colour, tr("License Terms")));
}

QString AboutDialog::engineVersionText(const std::pair<int, int>& version)
{
    return QString("%1.0.%2.0").arg(version.first).arg(version.second);
}

void AboutDialog::onLicenseLinkActivated(const QString& /*link*/)
{
    // Checked at each click, so a document added while the dialog is open is found.
    if (QFile::exists(m_filePath))
    {
        openLocalFileOrWarn(m_filePath, tr("WARNING"));
        return;
    }
    showWarningMessageBox(tr("No such file"), tr("WARNING"));
}

QString AboutDialog::informationText() const
{
    QString version = QCoreApplication::applicationVersion();
#ifdef HALVARD_VERSION
    // The platform supplies no version outside an application bundle: use the build's.
    if (version.isEmpty())
        version = QStringLiteral(HALVARD_VERSION);
#endif
    QString engine;
    if (OrvaleApp* app = OrvaleApp::Get())
    {
        // The local shared pointer keeps the engine alive during the call. Without an application
        // or an engine the text stays empty and the line shows just its label.
        if (const std::shared_ptr<acoustics::IOrvaleAcoustics> lib = app->engine)
            engine = engineVersionText(lib->GetLibVersion());
    }
    const QStringList lines = {
        tr("Halvard"),
        tr("Version") + " " + version,
        tr("Engine") + " " + engine,
        tr("Copyright \u00A9 2026 Orvale Audio."),
        tr("All rights reserved."),
    };
    return lines.join('\n');
}

} // namespace orvale
