/*
 * Builds a one-row strip with a switch for showing the SPL map, a switch for automatic
 * calculation, a status text and a recalculate button. Switch changes and button clicks run
 * through onBoundPropertyChanged, and values set from outside through updateBoundPropertyValue;
 * both adjust which widgets are visible before handing on to BoundPropertiesGrid. Separately, a
 * timer asks the acoustics engine whether jobs are running and writes the answer into the status
 * text, which also serves as the record of whether a calculation is in progress.
 */
#include "src/views/Tabs/Speaker/SplLiveMapControls.h"

#include "src/Utility/ApiChecker.h"
#include "src/data/App/OrvaleApp.h"
#include "src/data/Logging/DuskwingLogger.h"
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/GridControl/MyPropertyButton.h"
#include "src/views/GridControl/PropertyFieldId.h"

#include <QCoreApplication>
#include <QLabel>
#include <QSpacerItem>
#include <QWidget>

#include <memory>
#include <stdexcept>

namespace orvale {

namespace {

const char* const SourceFile = "../../src/views/Tabs/Speaker/SplLiveMapControls";

// Also the pace of the status animation: one step per poll, so its four steps repeat every 4
// seconds.
constexpr int kPollIntervalMs = 1000;

QString Tr(const char* text)
{
    return QCoreApplication::translate("orvale::SplLiveMapControls", text);
}

QString ShowMapName()
{
    return PropertyFieldId::ItemString(PropertyFieldId::Spl_ShowSplMap);
}

// The gaps and the status text keep their width while there is room and give it up when
// the panel is narrow, so neither the changing status nor the gaps widen the view column
// (and squeeze the array panel beside it) on a small screen.
QLabel* GiveWay(QLabel* label)
{
    // An explicit minimum overrides the label's own size hint in the layout. It has to be above 0,
    // because Qt treats 0 as no minimum set.
    label->setMinimumWidth(1);
    return label;
}

QString AutoCalculateName()
{
    return PropertyFieldId::ItemString(PropertyFieldId::Spl_AutoCalculate);
}

QString RecalculateName()
{
    return PropertyFieldId::ItemString(PropertyFieldId::Spl_RecalculateButton);
}

} // namespace

SplLiveMapControls::SplLiveMapControls() : BoundPropertiesGrid(QStringLiteral("SplLiveMapControls"))
{
    try {
        m_recalculateButton = BindableProperty::createButton(RecalculateName(), Tr("Recalculate"), false);
        m_autoCalculateLabel = createLabel(Tr("Auto-calculate:"), -1);
        m_statusLabel = GiveWay(createLabel(QString(), -1));
        m_statusLabel->setObjectName(QStringLiteral("CalcEngineStatusLabel"));
        m_dotCounter = 0;
        // Must come before setupUi(), which looks up both switches by name and checks that they
        // exist.
        bindProperties();
        setupUi();
        m_pollTimer.setInterval(kPollIntervalMs);
        // The grid's widget is the context object, so the connection ends with it and the lambda
        // is not called afterwards.
        QObject::connect(&m_pollTimer, &QTimer::timeout, getWidget(), [this] { pollCalcEngineStatus(); });
        m_pollTimer.start();
    } catch (const std::exception& e) {
        DuskwingLogger::instance()->logStdEx(e, SourceFile, "SplLiveMapControls", __LINE__);
        // The destructor does not run when the constructor throws. A button without a parent has
        // no other owner yet and is deleted here; one already placed in the widget tree is left to
        // its parent.
        if (m_recalculateButton && m_recalculateButton->parent() == nullptr)
            delete m_recalculateButton.data();
        throw std::exception();
    }
}

SplLiveMapControls::~SplLiveMapControls()
{
    m_pollTimer.stop();
    delete m_recalculateButton.data();
}

void SplLiveMapControls::bindProperties()
{
    for (const QString& name : {ShowMapName(), AutoCalculateName()}) {
        BindableProperty* property = BindableProperty::createToggleSwitch(name, "OFF", "ON");
        CheckAlloc(property);
        bindProperty(property);
    }
    // With the map on and auto-calculate off the visibility rules hide nothing, so the new widgets
    // match these values from the start.
    findProperty(ShowMapName())->setBoundValue(true, false);
    findProperty(AutoCalculateName())->setBoundValue(false, false);
}

void SplLiveMapControls::setupUi()
{
    CheckAlloc(m_recalculateButton.data());
    CheckAlloc(m_autoCalculateLabel.data());
    CheckAlloc(m_statusLabel.data());
    BindableProperty* showMap = findProperty(ShowMapName());
    BindableProperty* autoCalculate = findProperty(AutoCalculateName());
    CheckAlloc(showMap);
    CheckAlloc(autoCalculate);

    const Qt::Alignment none;
    addWidget(createLabel(QStringLiteral("Show SPL Map:"), -1), 0, 0, 1, 1, none);
    showMap->getWidget()->setToolTip(Tr("Show/hide the SPL map"));
    addWidget(showMap->getWidget(), 0, 1, 1, 1, none);
    addWidget(GiveWay(createLabel(QString(14, QLatin1Char(' ')), -1)), 0, 2, 1, 1, none);
    addWidget(m_autoCalculateLabel, 0, 3, 1, 1, none);
    autoCalculate->getWidget()->setToolTip(Tr("Automatically calculate SPL as objects in the venue change"));
    addWidget(autoCalculate->getWidget(), 0, 4, 1, 1, none);
    addWidget(GiveWay(createLabel(QString(16, QLatin1Char(' ')), -1)), 0, 5, 1, 1, none);
    // Spans columns 6 and 7, sharing the spacer's column, so the text can grow into the spare
    // width while the button stays at the right end.
    addWidget(m_statusLabel, 0, 6, 1, 2, none);
    addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 7, 1, 1, none);
    m_recalculateButton->setFixedSize(160, 24);
    m_recalculateButton->setToolTip(Tr("Recalculate the SPL map"));
    addWidget(m_recalculateButton.data(), 0, 8, 1, 1, none);

    // A click takes the same path as the switches, as an Action event with an empty value.
    QObject::connect(m_recalculateButton.data(), &QPushButton::clicked, getWidget(),
                     [this] { onBoundPropertyChanged(BoundPropertyEvent::Action, RecalculateName(), QVariant()); });
}

void SplLiveMapControls::updateBoundPropertyValue(const QString& name, const QVariant& value)
{
    applyVisibilityRules(name, value.toBool());
    BoundPropertiesGrid::updateBoundPropertyValue(name, value);
}

void SplLiveMapControls::onBoundPropertyChanged(BoundPropertyEvent event, const QString& name, const QVariant& value)
{
    // Other events carry no switch state; an empty QVariant would read as false here.
    if (event == BoundPropertyEvent::ValueChanged)
        applyVisibilityRules(name, value.toBool());
    BoundPropertiesGrid::onBoundPropertyChanged(event, name, value);
}

// Takes the new value as an argument because it runs before the base class handles the change.
// Names other than the two switches change nothing.
void SplLiveMapControls::applyVisibilityRules(const QString& name, bool value)
{
    if (name == ShowMapName()) {
        BindableProperty* autoCalculate = findProperty(AutoCalculateName());
        // Showing the map must not bring back the button while auto-calculate is on: with value
        // true and autoOn true, the label, switch and status appear but the button stays hidden.
        const bool autoOn = autoCalculate != nullptr && autoCalculate->boundValue().toBool();
        if (autoCalculate != nullptr && autoCalculate->getWidget() != nullptr)
            autoCalculate->getWidget()->setVisible(value);
        if (m_recalculateButton)
            m_recalculateButton->setVisible(value && !autoOn);
        if (m_autoCalculateLabel)
            m_autoCalculateLabel->setVisible(value);
        if (m_statusLabel)
            m_statusLabel->setVisible(value);
    } else if (name == AutoCalculateName()) {
        if (m_recalculateButton)
            m_recalculateButton->setVisible(!value);
    }
}

bool SplLiveMapControls::isRecalculateVisible() const
{
    // Asks relative to the strip's own widget, so the answer holds even while the strip or its
    // page is not on screen.
    return m_recalculateButton && m_recalculateButton->isVisibleTo(getWidget());
}

bool SplLiveMapControls::isSplCalculating() const
{
    // Relies on updateCalcEngineStatus() leaving the text empty exactly when idle; any idle
    // message put there would count as calculating.
    return m_statusLabel && !m_statusLabel->text().isEmpty();
}

void SplLiveMapControls::updateCalcEngineStatus(bool calculating)
{
    if (!m_statusLabel)
        return;
    if (!calculating) {
        m_dotCounter = 0;
        m_statusLabel->setText(QString());
        return;
    }
    // The counter runs one ahead of the dots: from 0 it becomes 1 and shows none, then 2, 3 and 4
    // show one, two and three, and 4 % 4 + 1 returns to 1. Going idle resets it, so each
    // calculation starts without dots.
    m_dotCounter = m_dotCounter % 4 + 1; // 1, 2, 3, 4, 1, ...
    m_statusLabel->setText(Tr("SPL calculating") + QString(m_dotCounter - 1, QLatin1Char('.')));
}

void SplLiveMapControls::pollCalcEngineStatus()
{
    bool calculating = false;
    if (OrvaleApp* app = OrvaleApp::Get()) {
        // The local shared_ptr keeps the engine alive during the query. Without an application or
        // engine the status is idle.
        const std::shared_ptr<acoustics::IOrvaleAcoustics> engine = app->engine;
        calculating = engine && engine->AnyJobsRunning();
    }
    updateCalcEngineStatus(calculating);
}

} // namespace orvale
