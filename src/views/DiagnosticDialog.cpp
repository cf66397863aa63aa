/*
 * Shows log lines as they arrive, newest at the top, in a list of limited length that can be
 * paused, copied and cleared. Showing the dialog connects it to the logger's signal and hiding it
 * disconnects, so lines logged in between are missed, while rows already listed stay. The pause
 * state has no field of its own: it is the caption of the pause button, written by
 * enablePausedControls and read by handleRxLogEvent and btnPauseClicked.
 */
#include "src/views/DiagnosticDialog.h"

#include "src/data/Logging/DuskwingLogger.h"

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QSpacerItem>
#include <QStringList>
#include <QVBoxLayout>

namespace orvale {

namespace {

// These captions are compared after translation, so they need different translations. If both read
// the same, pressing the button would never stop the list.
const char* const kPauseText = "Pause";
const char* const kResumeText = "Resume";

} // namespace

struct DiagnosticDialog::Form
{
    QGroupBox* groupBox = nullptr;
    QListWidget* lstLogMessages = nullptr;
    QPushButton* btnPause = nullptr;
    QPushButton* btnCopy = nullptr;
    QPushButton* btnClear = nullptr;
    QPushButton* btnClose = nullptr;

    void setupUi(QDialog* dialog)
    {
        if (dialog->objectName().isEmpty())
            dialog->setObjectName("orvale__DiagnosticDialog");
        dialog->resize(864, 537);
        dialog->setWindowTitle(DiagnosticDialog::tr("Diagnostics"));

        auto* verticalLayout2 = new QVBoxLayout(dialog);
        verticalLayout2->setObjectName("verticalLayout_2");

        groupBox = new QGroupBox(DiagnosticDialog::tr("Log Messages"), dialog);
        groupBox->setObjectName("groupBox");
        QFont groupFont = groupBox->font();
        groupFont.setBold(true);
        groupFont.setWeight(75);
        groupBox->setFont(groupFont);
        groupBox->setFlat(false);
        groupBox->setCheckable(false);
        auto* horizontalLayout = new QHBoxLayout(groupBox);
        horizontalLayout->setObjectName("horizontalLayout");

        lstLogMessages = new QListWidget(groupBox);
        lstLogMessages->setObjectName("lstLogMessages");
        // Children inherit the group box's bold font, so the list sets its own font at normal
        // weight. The style hint asks for another fixed-width font where Courier New is not
        // installed.
        QFont listFont("Courier New", 12);
        listFont.setStyleHint(QFont::Monospace);
        listFont.setWeight(50);
        lstLogMessages->setFont(listFont);
        horizontalLayout->addWidget(lstLogMessages);

        auto* verticalLayout = new QVBoxLayout();
        verticalLayout->setObjectName("verticalLayout");
        btnPause = makeButton(groupBox, "btnPause", DiagnosticDialog::tr(kPauseText));
        btnCopy = makeButton(groupBox, "btnCopy", DiagnosticDialog::tr("Copy"));
        btnClear = makeButton(groupBox, "btnClear", DiagnosticDialog::tr("Clear"));
        verticalLayout->addWidget(btnPause);
        verticalLayout->addWidget(btnCopy);
        verticalLayout->addWidget(btnClear);
        // Takes the spare height below the buttons, so they stay at the top beside the list.
        verticalLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
        horizontalLayout->addLayout(verticalLayout);
        verticalLayout2->addWidget(groupBox);

        auto* horizontalLayout2 = new QHBoxLayout();
        horizontalLayout2->setObjectName("horizontalLayout_2");
        horizontalLayout2->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        btnClose = makeButton(dialog, "btnClose", DiagnosticDialog::tr("Close"));
        QFont closeFont("Montserrat Bold");
        closeFont.setWeight(75);
        btnClose->setFont(closeFont);
        horizontalLayout2->addWidget(btnClose);
        horizontalLayout2->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        verticalLayout2->addLayout(horizontalLayout2);
    }

    static QPushButton* makeButton(QWidget* parent, const char* name, const QString& text)
    {
        auto* button = new QPushButton(text, parent);
        button->setObjectName(name);
        button->setCursor(Qt::PointingHandCursor);
        return button;
    }
};

DiagnosticDialog::DiagnosticDialog(QWidget* parent) : QDialog(parent), m_form(std::make_unique<Form>())
{
    m_form->setupUi(this);
    m_maxRowCount = 5000;
    // The application ends with its main window, even while this window is open.
    setAttribute(Qt::WA_QuitOnClose, false);
    // Starts in the running state, with Copy and Clear disabled.
    enablePausedControls(false);
    connect(m_form->btnClear, &QPushButton::clicked, this, &DiagnosticDialog::btnClearClicked);
    connect(m_form->btnClose, &QPushButton::clicked, this, &DiagnosticDialog::btnCloseClicked);
    connect(m_form->btnCopy, &QPushButton::clicked, this, &DiagnosticDialog::btnCopyClicked);
    connect(m_form->btnPause, &QPushButton::clicked, this, &DiagnosticDialog::btnPauseClicked);
}

// Form is complete here, as unique_ptr needs. Qt removes a remaining logger connection when the
// dialog is destroyed.
DiagnosticDialog::~DiagnosticDialog() = default;

void DiagnosticDialog::setVisible(bool visible)
{
    DuskwingLogger* logger = DuskwingLogger::instance();
    if (visible)
    {
        logger->setEventListener();
        // Unique: a repeated show request must not deliver every line twice.
        connect(logger, &DuskwingLogger::logEventRx, this, &DiagnosticDialog::handleRxLogEvent,
                static_cast<Qt::ConnectionType>(Qt::AutoConnection | Qt::UniqueConnection));
    }
    else
    {
        // Disconnecting when there is no connection changes nothing, so repeated hide calls do no
        // harm. A pause set earlier stays in force at the next show.
        disconnect(logger, &DuskwingLogger::logEventRx, this, &DiagnosticDialog::handleRxLogEvent);
    }
    QDialog::setVisible(visible);
}

void DiagnosticDialog::handleRxLogEvent(QString msg)
{
    // The pause state is read on delivery: a line written just before Pause was pressed
    // but delivered after it is dropped too.
    if (m_form->btnPause->text() != tr(kPauseText))
        return;
    // Each call adds one row and removes at most one, so the limit holds. With 5000 rows listed,
    // the insert makes 5001, and index 5000 is then the last and oldest row. takeItem gives up
    // ownership, hence the delete.
    m_form->lstLogMessages->insertItem(0, msg);
    if (m_form->lstLogMessages->count() > m_maxRowCount)
        delete m_form->lstLogMessages->takeItem(m_maxRowCount);
}

void DiagnosticDialog::btnPauseClicked()
{
    // Works as a toggle: while the caption reads Pause the list is running, so true is passed and
    // the caption becomes Resume; the next click passes false.
    enablePausedControls(m_form->btnPause->text() == tr(kPauseText));
}

void DiagnosticDialog::btnCopyClicked()
{
    // Copies in list order, newest first, with line breaks between rows and none after the last.
    // The button is enabled only while paused, when no new rows arrive. An empty list yields an
    // empty text.
    QStringList rows;
    rows.reserve(m_form->lstLogMessages->count());
    for (int i = 0; i < m_form->lstLogMessages->count(); ++i)
        rows.push_back(m_form->lstLogMessages->item(i)->text());
    QApplication::clipboard()->setText(rows.join('\n'));
}

void DiagnosticDialog::btnClearClicked()
{
    // Deletes the rows for good; the pause state is not touched, so the list stays empty until
    // Resume is pressed.
    m_form->lstLogMessages->clear();
}

void DiagnosticDialog::btnCloseClicked()
{
    // Goes through the override above, so closing also disconnects from the logger. The dialog
    // object and its rows are kept.
    setVisible(false);
}

void DiagnosticDialog::enablePausedControls(bool isEnabled)
{
    // The argument is true for paused. Setting the caption is what switches the state, so other
    // code should not change this text directly; the two buttons follow it here to stay in step.
    m_form->btnPause->setText(isEnabled ? tr(kResumeText) : tr(kPauseText));
    m_form->btnClear->setEnabled(isEnabled);
    m_form->btnCopy->setEnabled(isEnabled);
}

} // namespace orvale
