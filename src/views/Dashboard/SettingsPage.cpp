/*
 * Assembles a fixed-size dialog from two separately built panels and passes the theme on to them.
 * The constructor creates the panels, lets Form build empty frames, and then puts the widget of
 * each panel into its frame. The Close button and Escape both hide the dialog through setVisible,
 * where its placement is handled. The panels outlive a close, so showing the dialog again brings
 * back the same editors.
 */
#include "src/views/Dashboard/SettingsPage.h"

#include "src/Utility/ApiChecker.h"
#include "src/data/Logging/DuskwingLogger.h"
#include "src/views/Dashboard/ApplicationSettingsControl.h"
#include "src/views/Dashboard/ProjectPreferencesControl.h"
#include "src/views/GridControl/AppStyleFormatter.h"
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/WindowLocationUtil.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <stdexcept>

namespace orvale {

namespace {

constexpr int kWidth = 950;
constexpr int kHeight = 650;

QFrame* MakeFrame(QWidget* parent, const char* name, QSizePolicy::Policy horizontal, QSizePolicy::Policy vertical)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setSizePolicy(horizontal, vertical);
    frame->setFrameShape(QFrame::NoFrame);
    frame->setFrameShadow(QFrame::Sunken);
    return frame;
}

} // namespace

// Plain pointers to widgets that belong to the dialog through Qt's parent links; destroying the
// Form deletes none of them.
struct SettingsPage::Form
{
    QFrame* projectPreferencesFrame = nullptr;
    QFrame* appSettingsFrame = nullptr;
    QFrame* okButtonFrame = nullptr;
    QPushButton* buttonOk = nullptr;

    void setupUi(QDialog* dialog)
    {
        dialog->setObjectName("orvale__SettingsPage");
        dialog->resize(kWidth, kHeight);
        dialog->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // Equal minimum and maximum sizes pin the window at 950 by 650, whatever its contents ask
        // for.
        dialog->setMinimumSize(kWidth, kHeight);
        dialog->setMaximumSize(kWidth, kHeight);
        auto* verticalLayout = new QVBoxLayout(dialog);
        verticalLayout->setObjectName("verticalLayout");

        auto* horizontalLayout = new QHBoxLayout();
        horizontalLayout->setObjectName("horizontalLayout");
        projectPreferencesFrame =
            MakeFrame(dialog, "projectPreferencesFrame", QSizePolicy::Expanding, QSizePolicy::Preferred);
        // The fixed policy holds this frame to its preferred width, at least 260, while the
        // expanding frame to its left takes the rest.
        appSettingsFrame = MakeFrame(dialog, "appSettingsFrame", QSizePolicy::Fixed, QSizePolicy::Preferred);
        appSettingsFrame->setMinimumWidth(260);
        horizontalLayout->addWidget(projectPreferencesFrame);
        horizontalLayout->addWidget(appSettingsFrame);
        verticalLayout->addLayout(horizontalLayout);

        okButtonFrame = MakeFrame(dialog, "okButtonFrame", QSizePolicy::Preferred, QSizePolicy::Fixed);
        auto* horizontalLayout4 = new QHBoxLayout(okButtonFrame);
        horizontalLayout4->setObjectName("horizontalLayout_4");
        horizontalLayout4->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        buttonOk = new QPushButton(SettingsPage::tr("Close"), okButtonFrame);
        buttonOk->setObjectName("buttonOk");
        buttonOk->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // Push buttons in a QDialog are auto-default unless told otherwise, and Return in a field
        // could then press Close.
        buttonOk->setAutoDefault(false);
        buttonOk->setDefault(false);
        horizontalLayout4->addWidget(buttonOk);
        horizontalLayout4->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        verticalLayout->addWidget(okButtonFrame);

        // A placeholder title: the constructor sets the real one after this call.
        dialog->setWindowTitle(SettingsPage::tr("Form"));
    }
};

SettingsPage::SettingsPage(QWidget* parent) : QDialog(parent)
{
    try {
        m_form = std::make_unique<Form>();
        CheckAlloc(m_form);
        m_appControl = std::make_unique<ApplicationSettingsControl>();
        CheckAlloc(m_appControl);
        m_projectControl = std::make_unique<ProjectPreferencesControl>();
        CheckAlloc(m_projectControl);
        m_form->setupUi(this);

        // The common base type lets one loop place both panels. Adding a panel's widget to the
        // layout also makes it a child of the frame.
        const std::pair<QFrame*, BoundPropertiesGrid*> panels[] = {
            {m_form->projectPreferencesFrame, m_projectControl.get()}, {m_form->appSettingsFrame, m_appControl.get()}};
        for (const auto& panel : panels) {
            auto* layout = new QHBoxLayout(panel.first);
            CheckAlloc(layout);
            layout->addWidget(panel.second->getWidget());
        }

        // Changing the flags of a visible window hides it in Qt, so this is done here, before the
        // first show.
        setWindowFlags((windowFlags() | Qt::WindowCloseButtonHint) & ~Qt::WindowContextHelpButtonHint);
        setWindowTitle(tr("Settings"));
        setWindowModality(Qt::NonModal);
        setModal(false);
        m_form->buttonOk->setFixedSize(75, 30);
        connect(m_form->buttonOk, &QPushButton::clicked, this, &QDialog::close);
    } catch (const std::exception& e) {
        DuskwingLogger::instance()->logStdEx(e, __FILE__, "SettingsPage", __LINE__);
        throw std::exception();
    }
}

// Defined here because unique_ptr needs the complete types to delete them. The panels go first,
// while the frames around their widgets still exist; the frames are deleted later, by the base
// class destructor.
SettingsPage::~SettingsPage()
{
    m_appControl.reset();
    m_projectControl.reset();
    m_form.reset();
}

// Not inline in the header, because converting to the base pointer needs the full definition of
// ProjectPreferencesControl, which is only declared there.
BoundPropertiesGrid* SettingsPage::getProjectControl() const
{
    return m_projectControl.get();
}

void SettingsPage::setVisible(bool visible)
{
    // The visibility changes first, so the placement code and the focus request work on a window
    // already in its new state. The venue field takes the focus at each show, whichever field had
    // it before.
    QDialog::setVisible(visible);
    WindowLocationUtil::onSetVisible(this, visible);
    if (visible && m_projectControl)
        if (BindableProperty* venue = m_projectControl->findProperty(QStringLiteral("ProjectVenue")))
            venue->setBoundPropertyFocus(true);
}

QSize SettingsPage::sizeHint() const
{
    return QSize(kWidth, kHeight);
}

void SettingsPage::keyPressEvent(QKeyEvent* event)
{
    if (event == nullptr)
        return;
    // A focused child sees a key first, so this receives what the child did not accept: a space
    // typed into a text field stays there, and a focused button handles Space itself.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void SettingsPage::onAppThemeChanged(const UiTypes::UiTheme& theme)
{
    // The radius of 15 is half the button height of 30, which rounds the ends fully; change the
    // two together.
    m_form->buttonOk->setStyleSheet(
        AppStyleFormatter::create("QPushButton", {{"border-radius", "15px"}}) +
        AppStyleFormatter::create("QPushButton:pressed", {{"border-style", "offset"}, {"border-width", "4px"}}));
    m_form->buttonOk->setFixedSize(75, 30);
    const QString frameStyle = AppStyleFormatter::create(
        QString(), {{"background-color", theme == UiTypes::Day ? "#FFFFFF" : "#000000"}, {"border", "none"}});
    m_form->appSettingsFrame->setStyleSheet(frameStyle);
    m_form->projectPreferencesFrame->setStyleSheet(frameStyle);
    m_appControl->onAppThemeChanged(theme);
    m_projectControl->onAppThemeChanged(theme);
}

} // namespace orvale
