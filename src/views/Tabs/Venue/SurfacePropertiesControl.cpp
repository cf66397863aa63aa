/*
 * Builds the panel that edits a four-cornered surface and decides when its corner coordinates may
 * be typed in. Construction binds a property for each field, remembers the twelve corner
 * properties and then lays the editors out in a grid. After that, a new rotation from either the
 * panel or outside goes to the base grid first and then to enablePoints, which opens the corners
 * only near multiples of 90 degrees. The enabled state stored by setPropertiesEnabled takes part
 * in that decision, so a rotation change cannot reopen a disabled panel.
 */
#include "src/views/Tabs/Venue/SurfacePropertiesControl.h"

#include "acoustics/math/MathUtil.h"
#include "src/Utility/ApiChecker.h"
#include "src/data/Logging/DuskwingLogger.h"
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/GridControl/LineEditUnitType.h"
#include "src/views/GridControl/PropertyFieldId.h"

#include <QCoreApplication>
#include <QLabel>
#include <QSpacerItem>
#include <QWidget>

#include <cmath>
#include <stdexcept>

namespace orvale {

namespace {

const char* const SourceFile = "src/views/Tabs/Venue/SurfacePropertiesControl";

// How close to a multiple of 90 degrees the rotation must be for the corners to be editable.
constexpr double kRightAngleTolerance = 1e-5;
// Not exactly 2 pi: the field shows the limit as 360.00 degrees.
constexpr double kMaxRotation = 6.28319;
constexpr int kMaxLength = 50;
constexpr int kDecimals = 2;
// Columns 0 to 6: labels use 0, editors 1, 3 and 5, and the gaps between editors 2 and 4. Blank
// rows and separator lines span the full count.
constexpr int kColumns = 7;

QString Name(PropertyFieldId::FieldId id)
{
    return PropertyFieldId::ItemString(id);
}

QString Tr(const char* text)
{
    return QCoreApplication::translate("orvale::SurfacePropertiesControl", text);
}

// One line edit to bind, with limits that are passed on unchanged. For an angle they are in
// radians, as kMaxRotation shows.
struct LineEditSpec
{
    PropertyFieldId::FieldId id;
    LineEditUnitType unit;
    double min;
    double max;
};

} // namespace

// Binding has to come first because setupUi fetches the widgets of the bound properties. Any
// std::exception from either step is logged with its details and replaced by a plain one.
SurfacePropertiesControl::SurfacePropertiesControl() : BoundPropertiesGrid(QStringLiteral("SurfacePropertiesControl"))
{
    try {
        bindProperties();
        setupUi();
    } catch (const std::exception& e) {
        DuskwingLogger::instance()->logStdEx(e, SourceFile, "SurfacePropertiesControl", __LINE__);
        throw std::exception();
    }
}

SurfacePropertiesControl::~SurfacePropertiesControl() = default;

// Each id from Quad_P0X to Quad_P4Z must end up bound here, since setupUi walks that whole range
// and throws at the first gap.
void SurfacePropertiesControl::bindProperties()
{
    const auto lineEdit = [this](const LineEditSpec& spec) {
        BindableProperty* property =
            BindableProperty::createLineEdit(Name(spec.id), spec.unit, kMaxLength, spec.min, spec.max, kDecimals);
        CheckAlloc(property);
        bindProperty(property);
    };

    // Field ids 7 to 28, in order.
    const LineEditSpec leading[] = {
        {PropertyFieldId::Quad_P0X, LineEditUnitType::Distance, -1000.0, 1000.0},
        {PropertyFieldId::Quad_P0Y, LineEditUnitType::Distance, -1000.0, 1000.0},
        {PropertyFieldId::Quad_P0Z, LineEditUnitType::Distance, -1000.0, 1000.0},
        {PropertyFieldId::Quad_FrontWidth, LineEditUnitType::Distance, 0.0, 300.0},
        {PropertyFieldId::Quad_BackWidth, LineEditUnitType::Distance, 0.0, 300.0},
        {PropertyFieldId::Quad_BackDepth, LineEditUnitType::Distance, 0.0, 300.0},
        {PropertyFieldId::Quad_BackHeight, LineEditUnitType::Distance, -100.0, 100.0},
        {PropertyFieldId::Quad_ListenerHeight, LineEditUnitType::Distance, 0.0, 10.0}};
    for (const LineEditSpec& spec : leading)
        lineEdit(spec);

    BindableProperty* earLine =
        BindableProperty::createToggleSwitch(Name(PropertyFieldId::Quad_ListenerHeightEnabled), "OFF", "ON");
    CheckAlloc(earLine);
    bindProperty(earLine);
    earLine->setBoundValue(true, false);

    lineEdit({PropertyFieldId::Quad_Rotation, LineEditUnitType::Angle, -kMaxRotation, kMaxRotation});
    // Relies on the corner ids being consecutive: four points with three coordinates each give 12
    // line edits, all with the same limits.
    for (int id = PropertyFieldId::Quad_P1X; id <= PropertyFieldId::Quad_P4Z; ++id)
        lineEdit({static_cast<PropertyFieldId::FieldId>(id), LineEditUnitType::Distance, -1000.0, 1000.0});

    // The corner properties are kept in a list so enablePoints can switch them without looking up
    // names. Clearing it first prevents duplicates if binding runs again.
    m_pointEditors.clear();
    for (int id = PropertyFieldId::Quad_P1X; id <= PropertyFieldId::Quad_P4Z; ++id) {
        BindableProperty* property = findProperty(Name(static_cast<PropertyFieldId::FieldId>(id)));
        CheckAlloc(property);
        m_pointEditors.push_back(property);
    }
}

// Fills rows 0 to 26 from top to bottom. The row numbers are fixed, so inserting a row means
// renumbering those after it.
void SurfacePropertiesControl::setupUi()
{
    // An empty alignment lets a widget fill its grid cell, while the column headers are centred
    // explicitly.
    const Qt::Alignment none;
    const auto blankRow = [&](int row) { addWidget(createLabel(QString(), 80), row, 0, 1, kColumns, none); };
    const auto lineRow = [&](int row) { addWidget(createLine(QFrame::HLine), row, 0, 1, kColumns, none); };
    const auto headers = [&](int row, const char* a, const char* b, const char* c) {
        addWidget(createLabel(QString::fromLatin1(a), -1), row, 1, 1, 1, Qt::AlignHCenter);
        addWidget(createLabel(QString::fromLatin1(b), -1), row, 3, 1, 1, Qt::AlignHCenter);
        addWidget(createLabel(QString::fromLatin1(c), -1), row, 5, 1, 1, Qt::AlignHCenter);
    };
    // A row label, then up to three editors in columns 1, 3 and 5 with gap labels between.
    const auto fieldRow = [&](int row, QLabel* label, std::initializer_list<PropertyFieldId::FieldId> ids,
                              const QString& gap) {
        addWidget(label, row, 0, 1, 1, none);
        int column = 1;
        for (PropertyFieldId::FieldId id : ids) {
            // No gap precedes the first editor. For the second one column is 3, so the gap goes
            // into column 2, and for the third it goes into column 4.
            if (column > 1)
                addWidget(createLabel(gap, 10), row, column - 1, 1, 1, none);
            addWidget(editor(Name(id)), row, column, 1, 1, none);
            column += 2;
        }
    };

    blankRow(0);
    headers(1, "X", "Y", "Z");
    fieldRow(2, createLabel(QStringLiteral("P0:"), 80),
             {PropertyFieldId::Quad_P0X, PropertyFieldId::Quad_P0Y, PropertyFieldId::Quad_P0Z}, QString());
    blankRow(3);
    lineRow(4);
    blankRow(5);
    headers(6, "Width", "Depth", "Height");
    blankRow(7);
    // The single editor lands in column 1, under the "Width" header; the front edge has no depth
    // or height field.
    fieldRow(8, createLabel(QStringLiteral("Front:"), -1), {PropertyFieldId::Quad_FrontWidth}, QString());
    fieldRow(9, createLabel(QStringLiteral("Back:"), 80),
             {PropertyFieldId::Quad_BackWidth, PropertyFieldId::Quad_BackDepth, PropertyFieldId::Quad_BackHeight},
             QStringLiteral(" "));
    blankRow(10);
    lineRow(11);
    blankRow(12);
    fieldRow(13, createLabel(QStringLiteral("Rotation:"), 80), {PropertyFieldId::Quad_Rotation}, QString());
    blankRow(14);
    lineRow(15);
    blankRow(16);
    headers(17, "X", "Y", "Z");
    const char* const pointLabels[] = {"P1:", "P2:", "P3:", "P4:"};
    for (int point = 0; point < 4; ++point) {
        // Three consecutive ids belong to each point. For point 2, labelled "P3:", they are
        // Quad_P1X + 6 to Quad_P1X + 8, placed in row 20.
        const int first = PropertyFieldId::Quad_P1X + 3 * point;
        fieldRow(18 + point, createLabel(QString::fromLatin1(pointLabels[point]), 80),
                 {static_cast<PropertyFieldId::FieldId>(first), static_cast<PropertyFieldId::FieldId>(first + 1),
                  static_cast<PropertyFieldId::FieldId>(first + 2)},
                 QStringLiteral(" "));
    }
    blankRow(22);
    lineRow(23);
    blankRow(24);
    addWidget(createLabel(QStringLiteral("Ear Height:"), 80), 25, 0, 1, 1, none);
    addWidget(editor(Name(PropertyFieldId::Quad_ListenerHeight)), 25, 1, 1, 1, none);
    addWidget(editor(Name(PropertyFieldId::Quad_ListenerHeightEnabled)), 25, 3, 1, 1, none);
    // The last row absorbs spare height, so the rows above stay together instead of spreading over
    // a tall panel.
    addItem(new QSpacerItem(1, 1, QSizePolicy::Minimum, QSizePolicy::Expanding), 26, 0, 1, 1, none);

    // Every line edit has the same fixed size; the switch keeps its own.
    for (int id = PropertyFieldId::Quad_P0X; id <= PropertyFieldId::Quad_P4Z; ++id)
        if (id != PropertyFieldId::Quad_ListenerHeightEnabled)
            editor(Name(static_cast<PropertyFieldId::FieldId>(id)))->setFixedSize(95, 20);

    BindableProperty* earLine = findProperty(Name(PropertyFieldId::Quad_ListenerHeightEnabled));
    CheckAlloc(earLine);
    earLine->getWidget()->setToolTip(Tr("Show/hide ear height line"));
}

// Only a completed value change of the rotation affects the corners; other events and fields just
// pass through to the base class.
void SurfacePropertiesControl::onBoundPropertyChanged(BoundPropertyEvent event, const QString& name,
                                                      const QVariant& value)
{
    BoundPropertiesGrid::onBoundPropertyChanged(event, name, value);
    if (event == BoundPropertyEvent::ValueChanged && name == Name(PropertyFieldId::Quad_Rotation))
        enablePoints(value.toDouble());
}

// Loading a value from outside needs the same corner update, so that selecting a rotated surface
// locks its corners without any user edit.
void SurfacePropertiesControl::updateBoundPropertyValue(const QString& name, const QVariant& value)
{
    BoundPropertiesGrid::updateBoundPropertyValue(name, value);
    if (name == Name(PropertyFieldId::Quad_Rotation))
        enablePoints(value.toDouble());
}

void SurfacePropertiesControl::setPropertiesEnabled(bool enabled, bool clear)
{
    // Stored before enablePoints runs, because that method reads it.
    m_enabled = enabled;
    // Must precede enablePoints, so that the corner state derived from the rotation is the one
    // applied last.
    BoundPropertiesGrid::setPropertiesEnabled(enabled, clear);
    // The corners of an enabled panel still follow the rotation it shows.
    if (!enabled)
        return;
    // The rotation is read after the base call and so reflects any clearing done there. A value
    // that is not a number converts to 0.0, which counts as a right angle.
    if (BindableProperty* rotation = findProperty(Name(PropertyFieldId::Quad_Rotation)))
        enablePoints(rotation->boundValue().toDouble());
}

void SurfacePropertiesControl::enablePoints(double rotation)
{
    // The remainder keeps the sign of the rotation, so -90 degrees counts as 90.
    const double a = std::fabs(std::fmod(rotation, math::kHalfPi));
    // Two tests are needed because rounding can put a right angle just above or just below a
    // multiple. A rotation of 1.570796 leaves a remainder about 3e-7 short of a quarter turn and
    // passes the second test; the limit 6.28319 leaves about 5e-6 and passes the first. At 45
    // degrees both fail.
    const bool rightAngle = a < kRightAngleTolerance || math::kHalfPi - a < kRightAngleTolerance;
    // A disabled panel (a locked surface, or none) keeps every editor disabled.
    const bool editable = m_enabled && rightAngle;
    for (BindableProperty* property : m_pointEditors)
        property->setBoundPropertyEnabled(editable, false);
}

// One corner field stands for all twelve, as enablePoints switches them together. Qt also reports
// a widget as disabled while a parent is, so the answer covers that case too. Unlike editor(), a
// missing property or widget gives false instead of throwing.
bool SurfacePropertiesControl::areP1ThroughP4Enabled() const
{
    BindableProperty* first = findProperty(Name(PropertyFieldId::Quad_P1X));
    return first != nullptr && first->getWidget() != nullptr && first->getWidget()->isEnabled();
}

// Checks both the property and its widget, so callers in setupUi can use the result without a null
// test of their own.
QWidget* SurfacePropertiesControl::editor(const QString& name) const
{
    BindableProperty* property = findProperty(name);
    CheckAlloc(property);
    QWidget* widget = property->getWidget();
    CheckAlloc(widget);
    return widget;
}

} // namespace orvale
