/*
 * Builds the property panel of a beam loudspeaker array and keeps its layout in step with the
 * values. Properties are bound by field name first, then their widgets are fetched by that name
 * and placed in a grid. New values arrive through updateBoundPropertyValue or, from the editors,
 * through onBoundPropertyChanged; both hand the beam count and the beam shape to
 * followLayoutField, which shows or hides rows. Editor events also decide which beam is selected,
 * and that beam's frame is highlighted while two beams are in use. The row table filled during
 * layout links field names to the widgets to hide.
 */
#include "src/views/Tabs/Speaker/BeamSpeakerPropertiesControl.h"

#include "acoustics/math/MathUtil.h"
#include "src/Utility/ApiChecker.h"
#include "src/data/Logging/DuskwingLogger.h"
#include "src/views/GridControl/AppStyleFormatter.h"
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/GridControl/LineEditUnitType.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QWidget>

#include <stdexcept>

namespace orvale {

namespace {

const char* const SourceFile = "src/views/Tabs/Speaker/BeamSpeakerPropertiesControl";

constexpr int kMaxLength = 50;

using Id = PropertyFieldId::FieldId;

QString Name(Id id)
{
    return PropertyFieldId::ItemString(id);
}

// A free function has no class context of its own, so the context is spelled out. Without a
// translation the text itself comes back. Combo box options made here are later compared with the
// same calls.
QString Tr(const char* text)
{
    return QCoreApplication::translate("orvale::BeamSpeakerPropertiesControl", text);
}

// The field of beam 1 or its counterpart of beam 2 (the two runs have the same order).
Id BeamField(Id beamOneId, int beam)
{
    // The shift is the distance between the first fields of the two runs, so a field inserted in
    // one run needs its counterpart at the same place in the other. A beam number other than 2
    // leaves the id unchanged.
    return static_cast<Id>(beamOneId + (beam == 2 ? Id::Beam_AutoManual2 - Id::Beam_AutoManual1 : 0));
}

void CheckBeamNumber(int beam, const char* function)
{
    // The number is later used as beam - 1 to index the two frames, so 0 or 3 would fall outside
    // the array.
    if (beam == 1 || beam == 2)
        return;
    const std::logic_error error("Wrong number of beams specified");
    DuskwingLogger::instance()->logStdEx(error, SourceFile, function, __LINE__);
    throw error;
}

QWidget* NewBlock(int margins, QGridLayout** layout)
{
    // The block has no parent yet; the caller's addWidget gives it one. The layout belongs to the
    // block and is handed out only for filling.
    auto* block = new QWidget();
    block->setContentsMargins(0, 0, 0, 0);
    *layout = new QGridLayout(block);
    (*layout)->setContentsMargins(margins, margins, margins, margins);
    return block;
}

} // namespace

BeamSpeakerPropertiesControl::BeamSpeakerPropertiesControl()
    : BoundPropertiesGrid(QStringLiteral("BeamSpeakerPropertiesGridControl"))
{
    try {
        // Must run before setupUi, which looks up each editor by its bound name and throws when it
        // finds none.
        bindProperties();
        setupUi();
    } catch (const std::exception& e) {
        DuskwingLogger::instance()->logStdEx(e, SourceFile, "BeamSpeakerPropertiesControl", __LINE__);
        // The details go to the log; the creator of the panel receives a plain std::exception
        // without them.
        throw std::exception();
    }
}

BeamSpeakerPropertiesControl::~BeamSpeakerPropertiesControl() = default;

void BeamSpeakerPropertiesControl::bindProperties()
{
    bindPositionProperties();
    bindBeamProperties(1);
    bindBeamProperties(2);
}

void BeamSpeakerPropertiesControl::bindPositionProperties()
{
    // Checks the new property before the grid gets it, and returns it so that combo boxes can be
    // given their options and width.
    const auto bind = [this](BindableProperty* property) {
        CheckAlloc(property);
        bindProperty(property);
        return property;
    };
    const auto lineEdit = [&](Id id, LineEditUnitType unit, double min, double max, int decimals) {
        return bind(BindableProperty::createLineEdit(Name(id), unit, kMaxLength, min, max, decimals));
    };

    bind(BindableProperty::createMultiLineEdit(Name(Id::Beam_Comments), kMaxLength));
    BindableProperty* modules = bind(BindableProperty::createComboBox(Name(Id::Beam_Modules)));
    BindableProperty::setComboBoxOptions(modules, {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    modules->getWidget()->setMaximumWidth(60);
    BindableProperty* beams = bind(BindableProperty::createComboBox(Name(Id::Beam_Beams)));
    // The text "Dual (Dante)" is what onNumberOfBeamsChanged and onBeamManualChanged compare with,
    // so a change of wording has to be made in all three places.
    BindableProperty::setComboBoxOptions(beams, {Tr("Single"), Tr("Dual (Dante)")});
    beams->getWidget()->setMaximumWidth(120);
    lineEdit(Id::Cluster_Gain, LineEditUnitType::Decibel, -60.0, 60.0, 1);
    // From 0 to 10000 ms, that is 10 s, with three decimals, so the finest step is 0.001 ms.
    lineEdit(Id::Cluster_Delay, LineEditUnitType::Milliseconds, 0.0, 10000.0, 3);
    lineEdit(Id::Beam_PosX, LineEditUnitType::Distance, -1000.0, 1000.0, 1);
    lineEdit(Id::Beam_PosY, LineEditUnitType::Distance, -1000.0, 1000.0, 1);
    lineEdit(Id::Beam_TopPosition, LineEditUnitType::Distance, -1000.0, 1000.0, 1);
    lineEdit(Id::Beam_CenterPosition, LineEditUnitType::Distance, -1000.0, 1000.0, 1);
    lineEdit(Id::Beam_BottomPosition, LineEditUnitType::Distance, -1000.0, 1000.0, 1);
    // Angle limits are given in radians: half pi allows pitch from -90 to 90 degrees, and pi
    // allows yaw from -180 to 180 degrees.
    lineEdit(Id::Beam_PitchPosition, LineEditUnitType::Angle, -math::kHalfPi, math::kHalfPi, 1);
    lineEdit(Id::Beam_YawPosition, LineEditUnitType::Angle, -math::kPi, math::kPi, 1);
    // Off stands for the main beam and on for the second one; updateBoundPropertyValue and
    // checkBeamSelectionChanged both rely on this.
    bind(BindableProperty::createToggleSwitch(Name(Id::Beam_BeamSelection), Tr("Main"), Tr("2nd")));
}

void BeamSpeakerPropertiesControl::bindBeamProperties(int beam)
{
    CheckBeamNumber(beam, "bindBeamProperties");
    const auto bind = [this](BindableProperty* property) {
        CheckAlloc(property);
        bindProperty(property);
        return property;
    };
    // Callers name the field of beam 1 and get the bound name for the current beam:
    // Beam_AutoManual1 becomes Beam_AutoManual2 when beam is 2.
    const auto field = [beam](Id beamOneId) { return Name(BeamField(beamOneId, beam)); };
    const auto angle = [&](Id beamOneId) {
        bind(BindableProperty::createLineEdit(field(beamOneId), LineEditUnitType::Angle, kMaxLength, -math::kHalfPi,
                                              math::kHalfPi, 1));
    };
    const auto distance = [&](Id beamOneId) {
        bind(BindableProperty::createLineEdit(field(beamOneId), LineEditUnitType::Distance, kMaxLength, 1.4, 1000.0,
                                              1));
    };

    bind(BindableProperty::createToggleSwitch(field(Id::Beam_AutoManual1), Tr("Auto"), Tr("Manual")));
    bind(BindableProperty::createToggleSwitch(field(Id::Beam_EvenessMaxSpl1), Tr("Eveness"), Tr("Max SPL")));
    BindableProperty* algorithm = bind(BindableProperty::createComboBox(field(Id::Beam_Manual1)));
    // onBeamManualChanged tells the shapes apart by these exact texts; a new option needs a branch
    // there, or choosing it leaves the rows as they were.
    BindableProperty::setComboBoxOptions(algorithm, {Tr("Steer / Spread"), Tr("Flat Floor"), Tr("Raked Floor")});
    bind(BindableProperty::createLineEdit(field(Id::Beam_MainGain1), LineEditUnitType::Decibel, kMaxLength, -10.0,
                                          10.0, 1));
    angle(Id::Beam_TopRearAngle1);
    distance(Id::Beam_TopRearDistance1);
    angle(Id::Beam_BottomFrontAngle1);
    distance(Id::Beam_BottomFrontDistance1);
    angle(Id::Beam_SteeringAngle1);
    angle(Id::Beam_SpreadingAngle1);
    BindableProperty* smoothing = bind(BindableProperty::createToggleSwitch(field(Id::Beam_Smoothing1), "OFF", "ON"));
    // Smoothing starts switched on. It is set without a report, because a reported smoothing
    // change counts as a user's edit and would select this beam.
    smoothing->setBoundValue(true, false);
}

void BeamSpeakerPropertiesControl::setupUi()
{
    // No alignment flags, so a widget fills its whole grid cell.
    const Qt::Alignment none;
    const auto title = [this](const char* text) { return createLabel(Tr(text), -1); };

    // The outer grid has four columns. Rows 0, 4 and 8 hold empty labels as gaps between the three
    // sections.
    addWidget(createLabel(QString(), -1), 0, 0, 1, 4, none);
    addWidget(title("ARRAY POSITION"), 1, 0, 1, 4, none);
    addWidget(createLine(QFrame::HLine), 2, 0, 1, 4, none);
    addWidget(setupArrayPosition(), 3, 0, 1, 4, none);
    addWidget(createLabel(QString(), -1), 4, 0, 1, 4, none);
    addWidget(title("ARRAY CONFIGURATION"), 5, 0, 1, 4, none);
    addWidget(createLine(QFrame::HLine), 6, 0, 1, 4, none);
    addWidget(setupSpeakerConfiguration(), 7, 0, 1, 4, none);
    addWidget(createLabel(QString(), -1), 8, 0, 1, 1, none);
    addWidget(title("BEAM SHAPE"), 9, 0, 1, 1, none);
    addWidget(asWidget(Id::Beam_BeamSelection), 9, 1, 1, 3, none);
    addWidget(createLine(QFrame::HLine), 10, 0, 1, 4, none);

    QGridLayout* beamLayout = nullptr;
    QWidget* beamBlock = NewBlock(0, &beamLayout);
    beamLayout->addWidget(setupBeamProperties(1), 0, 0);
    // The gap between the beams stays 20 pixels wide even while the divider is hidden. The empty
    // label and the divider share this cell.
    beamLayout->setColumnMinimumWidth(1, 20);
    beamLayout->addWidget(createLabel(QString(), 5), 0, 1, Qt::AlignHCenter);
    m_beamDivider = createLine(QFrame::VLine);
    beamLayout->addWidget(m_beamDivider, 0, 1, Qt::AlignHCenter);
    beamLayout->addWidget(setupBeamProperties(2), 0, 2);
    addWidget(beamBlock, 11, 0, 1, 4, none);
    // The stretching last row takes up spare height, so the sections stay together at the top.
    addItem(new QSpacerItem(1, 1, QSizePolicy::Minimum, QSizePolicy::Expanding), 12, 0, 1, 1, none);

    // The switch stays hidden but bound: checkBeamSelectionChanged stores the selected beam in it
    // and reports the choice through it.
    asWidget(Id::Beam_BeamSelection)->hide();
    for (auto& entry : m_beamRows)
        if (entry.second.secondBeam)
            setRowVisible(entry.first, false);
    m_beamDivider->hide();
    // Needs both frames, so it comes after the two setupBeamProperties calls.
    identifySelectedBeam();
    for (Id id : {Id::Beam_AutoManual1, Id::Beam_AutoManual2, Id::Beam_EvenessMaxSpl1, Id::Beam_EvenessMaxSpl2})
        asWidget(id)->hide();
}

QWidget* BeamSpeakerPropertiesControl::setupArrayPosition()
{
    QGridLayout* layout = nullptr;
    QWidget* block = NewBlock(0, &layout);
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    // Fetches the bound editor, fixes its width and puts it in the grid; the position fields get
    // 95 pixels and the angles 75.
    const auto place = [&](Id id, int width, int row, int column) {
        QWidget* editor = asWidget(id);
        editor->setFixedWidth(width);
        layout->addWidget(editor, row, column);
    };

    // Columns come in label and editor pairs: X and Y, then the three heights, then pitch and yaw.
    // X and Y use the outer rows, which leaves the first pair empty in the middle row.
    layout->addWidget(createLabel(Tr("X:"), 15), 0, 0);
    place(Id::Beam_PosX, 95, 0, 1);
    layout->addWidget(createLabel(Tr("Z: TOP:"), -1), 0, 2, right);
    place(Id::Beam_TopPosition, 95, 0, 3);
    layout->addWidget(createLabel(Tr("Pitch:"), -1), 0, 4, right);
    place(Id::Beam_PitchPosition, 75, 0, 5);

    // The spacer label spans the middle row's label cells too; the row's labels and
    // fields are added after it, so they lie above it and take the clicks.
    layout->addWidget(createLabel(QString(), -1), 1, 0, 1, 5);
    layout->addWidget(createLabel(Tr("CTR:"), -1), 1, 2, right);
    place(Id::Beam_CenterPosition, 95, 1, 3);
    layout->addWidget(createLabel(Tr("Yaw:"), -1), 1, 4, right);
    place(Id::Beam_YawPosition, 75, 1, 5);

    layout->addWidget(createLabel(Tr("Y:"), 15), 2, 0);
    place(Id::Beam_PosY, 95, 2, 1);
    layout->addWidget(createLabel(Tr("BTM:"), -1), 2, 2, right);
    place(Id::Beam_BottomPosition, 95, 2, 3);
    return block;
}

QWidget* BeamSpeakerPropertiesControl::setupSpeakerConfiguration()
{
    QGridLayout* layout = nullptr;
    QWidget* block = NewBlock(1, &layout);

    QWidget* modules = asWidget(Id::Beam_Modules);
    modules->setFixedHeight(20);
    modules->setToolTip(Tr("Number of modules"));
    QWidget* beams = asWidget(Id::Beam_Beams);
    // The fixed size replaces the maximum width of 120 set when the box was bound.
    beams->setFixedSize(110, 20);
    beams->setToolTip(Tr("Number of beams"));
    QWidget* delay = asWidget(Id::Cluster_Delay);
    delay->setFixedWidth(95);
    QWidget* gain = asWidget(Id::Cluster_Gain);
    gain->setFixedWidth(95);
    QWidget* comments = asWidget(Id::Beam_Comments);
    comments->setFixedHeight(50);

    layout->addWidget(createLabel(Tr("Module(s):"), -1), 0, 0);
    layout->addWidget(modules, 0, 1);
    layout->addWidget(createLabel(Tr("Delay:"), -1), 0, 5);
    layout->addWidget(delay, 0, 6);
    layout->addWidget(createLabel(Tr("Beam(s):"), -1), 1, 0);
    layout->addWidget(beams, 1, 1);
    layout->addWidget(createLabel(Tr("Gain:"), -1), 1, 5);
    layout->addWidget(gain, 1, 6);
    layout->addWidget(createLabel(QString(), -1), 2, 0);
    layout->addWidget(createLabel(Tr("Comments:"), -1), 3, 0);
    // The comments editor spans columns 1 to 6, so it reaches under the delay and gain fields.
    layout->addWidget(comments, 3, 1, 1, 6);
    return block;
}

QWidget* BeamSpeakerPropertiesControl::setupBeamProperties(int beam)
{
    // Both beams are built by this one method with the same row numbers, so equal fields stand
    // side by side.
    CheckBeamNumber(beam, "setupBeamProperties");
    const bool second = beam == 2;
    auto* frame = new QFrame();
    frame->setObjectName(QStringLiteral("beamShapeWidget"));
    frame->setContentsMargins(0, 0, 0, 0);
    auto* layout = new QGridLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setColumnMinimumWidth(0, 96);
    layout->setColumnMinimumWidth(1, 96);
    // Remembered for identifySelectedBeam, which colours the frames; beam 1 is at index 0.
    m_beamFrames[beam - 1] = frame;

    // Gap labels are not entered in m_beamRows, so hiding a beam's rows does not touch them.
    const auto blank = [&](int row) { layout->addWidget(createLabel(QStringLiteral(" "), -1), row, 0); };
    // A widget across both columns, entered under its field name without label.
    const auto wide = [&](Id beamOneId, int row) {
        const Id id = BeamField(beamOneId, beam);
        QWidget* editor = asWidget(id);
        layout->addWidget(editor, row, 0, 1, 2);
        m_beamRows[Name(id)] = BeamRow{nullptr, editor, second};
        // Returned so that the caller can set height, width or tooltip.
        return editor;
    };
    // A label in column 0 and the editor in column 1, entered as one row.
    const auto labelled = [&](const QString& text, Id beamOneId, int width, int row) {
        const Id id = BeamField(beamOneId, beam);
        QLabel* label = createLabel(text, -1);
        QWidget* editor = asWidget(id);
        // A width of 0 leaves the editor at its natural size, as for the smoothing switch.
        if (width > 0)
            editor->setFixedWidth(width);
        layout->addWidget(label, row, 0);
        layout->addWidget(editor, row, 1);
        m_beamRows[Name(id)] = BeamRow{label, editor, second};
    };

    QLabel* title = createLabel(second ? QStringLiteral("2ND") : QStringLiteral("MAIN"), -1);
    layout->addWidget(title, 0, 0, 1, 2);
    // The title has no field, so it gets a key of its own, "Title1" or "Title2", and no editor.
    // With the entry it is hidden and shown along with the second beam.
    m_beamRows[QStringLiteral("Title") + QString::number(beam)] = BeamRow{title, nullptr, second};
    wide(Id::Beam_AutoManual1, 1)->setFixedHeight(30);
    wide(Id::Beam_EvenessMaxSpl1, 2)->setFixedHeight(30);
    QWidget* algorithm = wide(Id::Beam_Manual1, 3);
    algorithm->setFixedHeight(20);
    algorithm->setMaximumWidth(160);
    algorithm->setToolTip(Tr("Beam shape"));
    blank(4);
    labelled(Tr("Gain:"), Id::Beam_MainGain1, 95, 5);
    blank(6);
    labelled(Tr("Top Throw:"), Id::Beam_TopRearAngle1, 85, 7);
    // The empty label marks the distance as the second value of the throw named in the row above.
    labelled(QString(), Id::Beam_TopRearDistance1, 90, 8);
    blank(9);
    labelled(Tr("Bottom Throw:"), Id::Beam_BottomFrontAngle1, 85, 10);
    labelled(QString(), Id::Beam_BottomFrontDistance1, 90, 11);
    blank(12);
    labelled(Tr("Steering:"), Id::Beam_SteeringAngle1, 85, 13);
    labelled(Tr("Spreading:"), Id::Beam_SpreadingAngle1, 85, 14);
    blank(15);
    labelled(Tr("Smoothing:"), Id::Beam_Smoothing1, 0, 16);
    asWidget(BeamField(Id::Beam_Smoothing1, beam))->setToolTip(Tr("Turn on/off vocal smoothing"));
    layout->addItem(new QSpacerItem(1, 1, QSizePolicy::Minimum, QSizePolicy::Expanding), 17, 0);
    return frame;
}

// For fields that must exist: a property that is not bound, or one without a widget, is logged and
// thrown. Code that can do without the property calls findProperty instead.
QWidget* BeamSpeakerPropertiesControl::asWidget(const PropertyFieldId::FieldId& id) const
{
    BindableProperty* property = findProperty(Name(id));
    CheckAlloc(property);
    QWidget* widget = property->getWidget();
    CheckAlloc(widget);
    return widget;
}

void BeamSpeakerPropertiesControl::updateBoundPropertyValue(const QString& name, const QVariant& value)
{
    // The base class comes first, because onBeamManualChanged reads the shape back from the
    // property and would otherwise see the old one.
    BoundPropertiesGrid::updateBoundPropertyValue(name, value);
    if (!followLayoutField(name, value) && name == Name(Id::Beam_BeamSelection)) {
        // Sets the beam directly, without writing to the switch again, so a selection that comes
        // in this way is not reported back.
        m_selectedBeam = value.toBool() ? 2 : 1;
        identifySelectedBeam();
    }
}

void BeamSpeakerPropertiesControl::onBoundPropertyChanged(BoundPropertyEvent event, const QString& name,
                                                          const QVariant& value)
{
    // The new value must be in place before the rows are adapted, as in updateBoundPropertyValue.
    BoundPropertiesGrid::onBoundPropertyChanged(event, name, value);
    switch (event) {
    case BoundPropertyEvent::ValueChanged:
        // A change of beam count or shape adapts the rows, and a smoothing change selects its
        // beam. A report of the beam switch itself matches neither, so the one raised by
        // checkBeamSelectionChanged does not lead back there.
        if (!followLayoutField(name, value)
            && (name == Name(Id::Beam_Smoothing1) || name == Name(Id::Beam_Smoothing2)))
            checkBeamSelectionChanged(name);
        break;
    case BoundPropertyEvent::FocusGained:
        // Entering a field of either beam selects that beam; fields outside both runs leave the
        // selection alone.
        checkBeamSelectionChanged(name);
        break;
    case BoundPropertyEvent::Action:
        // Using the shape box selects its beam here, on the action, and not when its value
        // changes.
        if (name == Name(Id::Beam_Manual1) || name == Name(Id::Beam_Manual2))
            checkBeamSelectionChanged(name);
        break;
    default:
        break;
    }
}

// Returns true when the field governs the layout, so that callers skip their other checks. The
// shape handler gets just the beam number and reads the shape itself.
bool BeamSpeakerPropertiesControl::followLayoutField(const QString& name, const QVariant& value)
{
    if (name == Name(Id::Beam_Beams))
        onNumberOfBeamsChanged(value.toString());
    else if (name == Name(Id::Beam_Manual1))
        onBeamManualChanged(1);
    else if (name == Name(Id::Beam_Manual2))
        onBeamManualChanged(2);
    else
        return false;
    return true;
}

void BeamSpeakerPropertiesControl::onAppThemeChanged(const UiTypes::UiTheme& theme)
{
    // The base class takes the theme first, since identifySelectedBeam asks currentTheme() for its
    // colours.
    BoundPropertiesGrid::onAppThemeChanged(theme);
    identifySelectedBeam();
}

void BeamSpeakerPropertiesControl::onNumberOfBeamsChanged(const QString& text)
{
    // A repeated value must stop here: going on would show every row of the second beam again,
    // including those its shape had hidden.
    if (text == m_beamCountText)
        return;
    m_beamCountText = text;
    // Any other text counts as a single beam and hides the second one.
    m_dual = text == Tr("Dual (Dante)");
    for (auto& entry : m_beamRows)
        if (entry.second.secondBeam)
            setRowVisible(entry.first, m_dual);
    if (m_beamDivider != nullptr)
        m_beamDivider->setVisible(m_dual);
    // The loop above may have shown two of these switches together with the second beam's rows, so
    // they are hidden again.
    for (Id id : {Id::Beam_AutoManual1, Id::Beam_AutoManual2, Id::Beam_EvenessMaxSpl1, Id::Beam_EvenessMaxSpl2})
        asWidget(id)->hide();
}

void BeamSpeakerPropertiesControl::onBeamManualChanged(int beam)
{
    const QString algorithm = boundText(BeamField(Id::Beam_Manual1, beam));
    // Without this test a shape set for the second beam would bring back some of its rows while a
    // single beam is in use. The beam count therefore has to arrive before that shape.
    if (beam == 2 && boundText(Id::Beam_Beams) != Tr("Dual (Dante)"))
        return;

    bool steering = true;
    bool spreading = true;
    bool smoothing = true;
    if (algorithm == Tr("Steer / Spread")) {
        // all three shown
    } else if (algorithm == Tr("Flat Floor")) {
        // A flat floor keeps steering and smoothing but has no spreading row.
        spreading = false;
    } else if (algorithm == Tr("Raked Floor")) {
        steering = spreading = smoothing = false;
    } else {
        // An unknown or missing shape leaves the rows as they are.
        return;
    }
    setRowVisible(Name(BeamField(Id::Beam_SteeringAngle1, beam)), steering);
    setRowVisible(Name(BeamField(Id::Beam_SpreadingAngle1, beam)), spreading);
    setRowVisible(Name(BeamField(Id::Beam_Smoothing1, beam)), smoothing);
}

void BeamSpeakerPropertiesControl::identifySelectedBeam()
{
    const bool light = currentTheme() == UiTypes::Day;
    const QString plain = light ? QStringLiteral("#F8F8F8") : QStringLiteral("#141414");
    const QString highlighted = light ? QStringLiteral("#f3f3f3") : QStringLiteral("#242424");
    for (int index = 0; index < 2; ++index) {
        if (m_beamFrames[index] == nullptr)
            continue;
        // The highlight needs two beams. In dual mode with beam 2 selected, index 0 stays plain
        // and index 1 is highlighted; with a single beam both are plain.
        const bool selected = m_dual && m_selectedBeam == index + 1;
        // A frame that was never polished (its window not shown yet) does not pass a new
        // style sheet on to children that were polished already (rows shown meanwhile):
        // they would keep the old background.
        m_beamFrames[index]->ensurePolished();
        m_beamFrames[index]->setStyleSheet(AppStyleFormatter::create(
            QStringLiteral("QWidget"), {{QStringLiteral("background-color"), selected ? highlighted : plain}}));
    }
}

void BeamSpeakerPropertiesControl::checkBeamSelectionChanged(const QString& name)
{
    // Tests the id against the two runs of beam fields, so the order of the enum matters.
    // Beam_Smoothing2, the end of the second run, gives beam 2.
    const int id = PropertyFieldId::ItemId(name);
    int beam = 0;
    if (id >= Id::Beam_AutoManual1 && id <= Id::Beam_Smoothing1)
        beam = 1;
    else if (id >= Id::Beam_AutoManual2 && id <= Id::Beam_Smoothing2)
        beam = 2;
    else
        return;

    // Set before the switch reports, so that code run by the report already finds the new beam.
    m_selectedBeam = beam;
    // Reported every time, also for the beam already selected.
    if (BindableProperty* selection = findProperty(Name(Id::Beam_BeamSelection)))
        selection->setBoundValue(beam == 2, true);
    identifySelectedBeam();
}

void BeamSpeakerPropertiesControl::setRowVisible(const QString& key, bool visible)
{
    // A key without an entry is ignored. The title row has no editor and the wide rows have no
    // label, hence the two tests below.
    const auto it = m_beamRows.find(key);
    if (it == m_beamRows.end())
        return;
    if (it->second.label)
        it->second.label->setVisible(visible);
    if (it->second.editor)
        it->second.editor->setVisible(visible);
}

QString BeamSpeakerPropertiesControl::boundText(PropertyFieldId::FieldId id) const
{
    BindableProperty* property = findProperty(Name(id));
    // A property that is not bound gives an empty text instead of the exception asWidget would
    // throw.
    return property != nullptr ? property->boundValue().toString() : QString();
}

} // namespace orvale
