/*
 * Translates between field ids and their text names through one constant table, scanned in both
 * directions. The table is checked while compiling: each row must hold the id equal to its index,
 * and the number of rows must match the enum. Both lookups stop at the end row, whose name is
 * null, and an input that matches no row is logged and answered with a fallback value instead of
 * an exception.
 */
#include "src/views/GridControl/PropertyFieldId.h"

#include "src/data/Logging/DuskwingLogger.h"

namespace orvale {

namespace {

// The id is a plain integer rather than a FieldId, so that the end row can hold -1 without a cast.
// The name points to a string literal and is null only in the end row, which is how the loops find
// the end.
struct FieldRow
{
    std::int32_t id;
    const char* name;
};

// Row n holds id n; the last row ends the table.
constexpr FieldRow kFields[] = {
    {PropertyFieldId::None, "None"},
    {PropertyFieldId::Entity_Name, "Entity_Name"},
    {PropertyFieldId::Entity_Color, "Entity_Color"},
    {PropertyFieldId::Entity_Transparency, "Entity_Transparency"},
    {PropertyFieldId::Entity_Visibility, "Entity_Visibility"},
    {PropertyFieldId::Entity_Lock, "Entity_Lock"},
    {PropertyFieldId::Entity_Mute, "Entity_Mute"},
    {PropertyFieldId::Quad_P0X, "Quad_P0X"},
    {PropertyFieldId::Quad_P0Y, "Quad_P0Y"},
    {PropertyFieldId::Quad_P0Z, "Quad_P0Z"},
    {PropertyFieldId::Quad_FrontWidth, "Quad_FrontWidth"},
    {PropertyFieldId::Quad_BackWidth, "Quad_BackWidth"},
    {PropertyFieldId::Quad_BackDepth, "Quad_BackDepth"},
    {PropertyFieldId::Quad_BackHeight, "Quad_BackHeight"},
    {PropertyFieldId::Quad_ListenerHeight, "Quad_ListenerHeight"},
    {PropertyFieldId::Quad_ListenerHeightEnabled, "Quad_ListenerHeightEnabled"},
    {PropertyFieldId::Quad_Rotation, "Quad_Rotation"},
    {PropertyFieldId::Quad_P1X, "Quad_P1X"},
    {PropertyFieldId::Quad_P1Y, "Quad_P1Y"},
    {PropertyFieldId::Quad_P1Z, "Quad_P1Z"},
    {PropertyFieldId::Quad_P2X, "Quad_P2X"},
    {PropertyFieldId::Quad_P2Y, "Quad_P2Y"},
    {PropertyFieldId::Quad_P2Z, "Quad_P2Z"},
    {PropertyFieldId::Quad_P3X, "Quad_P3X"},
    {PropertyFieldId::Quad_P3Y, "Quad_P3Y"},
    {PropertyFieldId::Quad_P3Z, "Quad_P3Z"},
    {PropertyFieldId::Quad_P4X, "Quad_P4X"},
    {PropertyFieldId::Quad_P4Y, "Quad_P4Y"},
    {PropertyFieldId::Quad_P4Z, "Quad_P4Z"},
    {PropertyFieldId::Beam_Comments, "Beam_Comments"},
    {PropertyFieldId::Beam_Modules, "Beam_Modules"},
    {PropertyFieldId::Beam_Beams, "Beam_Beams"},
    {PropertyFieldId::Beam_PosX, "Beam_PosX"},
    {PropertyFieldId::Beam_PosY, "Beam_PosY"},
    {PropertyFieldId::Beam_TopPosition, "Beam_TopPosition"},
    {PropertyFieldId::Beam_CenterPosition, "Beam_CenterPosition"},
    {PropertyFieldId::Beam_BottomPosition, "Beam_BottomPosition"},
    {PropertyFieldId::Beam_YawPosition, "Beam_YawPosition"},
    {PropertyFieldId::Beam_PitchPosition, "Beam_PitchPosition"},
    {PropertyFieldId::Beam_BeamSelection, "Beam_BeamSelection"},
    {PropertyFieldId::Cluster_Gain, "Cluster_Gain"},
    {PropertyFieldId::Cluster_Delay, "Cluster_Delay"},
    {PropertyFieldId::Beam_AutoManual1, "Beam_AutoManual1"},
    {PropertyFieldId::Beam_EvenessMaxSpl1, "Beam_EvenessMaxSpl1"},
    {PropertyFieldId::Beam_Manual1, "Beam_Manual1"},
    {PropertyFieldId::Beam_MainGain1, "Beam_MainGain1"},
    {PropertyFieldId::Beam_TopRearDistance1, "Beam_TopRearDistance1"},
    {PropertyFieldId::Beam_TopRearAngle1, "Beam_TopRearAngle1"},
    {PropertyFieldId::Beam_BottomFrontDistance1, "Beam_BottomFrontDistance1"},
    {PropertyFieldId::Beam_BottomFrontAngle1, "Beam_BottomFrontAngle1"},
    {PropertyFieldId::Beam_SteeringAngle1, "Beam_SteeringAngle1"},
    {PropertyFieldId::Beam_SpreadingAngle1, "Beam_SpreadingAngle1"},
    {PropertyFieldId::Beam_Smoothing1, "Beam_Smoothing1"},
    {PropertyFieldId::Beam_AutoManual2, "Beam_AutoManual2"},
    {PropertyFieldId::Beam_EvenessMaxSpl2, "Beam_EvenessMaxSpl2"},
    {PropertyFieldId::Beam_Manual2, "Beam_Manual2"},
    {PropertyFieldId::Beam_MainGain2, "Beam_MainGain2"},
    {PropertyFieldId::Beam_TopRearDistance2, "Beam_TopRearDistance2"},
    {PropertyFieldId::Beam_TopRearAngle2, "Beam_TopRearAngle2"},
    {PropertyFieldId::Beam_BottomFrontDistance2, "Beam_BottomFrontDistance2"},
    {PropertyFieldId::Beam_BottomFrontAngle2, "Beam_BottomFrontAngle2"},
    {PropertyFieldId::Beam_SteeringAngle2, "Beam_SteeringAngle2"},
    {PropertyFieldId::Beam_SpreadingAngle2, "Beam_SpreadingAngle2"},
    {PropertyFieldId::Beam_Smoothing2, "Beam_Smoothing2"},
    {PropertyFieldId::Spl_Mode, "Spl_Mode"},
    {PropertyFieldId::Spl_Freq, "Spl_Freq"},
    {PropertyFieldId::Spl_Min_dB, "Spl_Min_dB"},
    {PropertyFieldId::Spl_Max_dB, "Spl_Max_dB"},
    {PropertyFieldId::Spl_Adjust_Spl_Range, "Spl_Adjust_Spl_Range"},
    {PropertyFieldId::Spl_Auto_Adjust, "Spl_Auto_Adjust"},
    {PropertyFieldId::Spl_Relative_Or_Absolute, "Spl_Relative_Or_Absolute"},
    {PropertyFieldId::Spl_Res, "Spl_Res"},
    {PropertyFieldId::Spl_ShowSplMap, "Spl_ShowSplMap"},
    {PropertyFieldId::Spl_AutoCalculate, "Spl_AutoCalculate"},
    {PropertyFieldId::Spl_RecalculateButton, "Spl_RecalculateButton"},
    {PropertyFieldId::Toolbar_AddEntity, "Toolbar_AddEntity"},
    {PropertyFieldId::Toolbar_DuplicateEntity, "Toolbar_DuplicateEntity"},
    {PropertyFieldId::Toolbar_Undo, "Toolbar_Undo"},
    {PropertyFieldId::Toolbar_Redo, "Toolbar_Redo"},
    {PropertyFieldId::Toolbar_DeleteEntity, "Toolbar_DeleteEntity"},
    {PropertyFieldId::Toolbar_ThrowLines, "Toolbar_ThrowLines"},
    {PropertyFieldId::Toolbar_SliderPlan, "Toolbar_SliderPlan"},
    {PropertyFieldId::Toolbar_SliderSide, "Toolbar_SliderSide"},
    {PropertyFieldId::Toolbar_LinkViews, "Toolbar_LinkViews"},
    {PropertyFieldId::Toolbar_ZoomToFit, "Toolbar_ZoomToFit"},
    {-1, nullptr},
};

// Walks the table up to the end row and compares each id with its index; Entity_Lock, for example,
// has the value 5 and must be in row 5. Being constexpr, it runs inside the static_assert below
// and costs nothing at run time.
constexpr bool RowsAreInIdOrder()
{
    for (std::int32_t i = 0; kFields[i].name != nullptr; ++i) {
        if (kFields[i].id != i)
            return false;
    }
    return true;
}
// Fails the build when a row is swapped, duplicated or left out in the middle, since the rows
// after a gap no longer match their index.
static_assert(RowsAreInIdOrder(), "field rows must hold their own id");
// The order check alone would accept a table that simply stops too early, so the length is checked
// too. Toolbar_ZoomToFit is 84: ids 0 to 84 need 85 rows, and the end row makes 86, which is 84 +
// 2. The expression must name the last enumerator, so change it when an id is added after that
// one.
static_assert(sizeof(kFields) / sizeof(kFields[0]) == PropertyFieldId::Toolbar_ZoomToFit + 2,
              "one row per id plus the end row");

} // namespace

// None is an ordinary row and gives "None" without a log entry. The -1 that ItemId returns for an
// unknown name is not found here, because the loop ends before it compares the end row's id.
QString PropertyFieldId::ItemString(FieldId id)
{
    for (const FieldRow* row = kFields; row->name != nullptr; ++row) {
        if (row->id == id)
            return QString::fromLatin1(row->name);
    }
    DuskwingLogger::instance()->log(LogLevel::Error,
                                    QStringLiteral("Error: unknown beam speaker item %1").arg(static_cast<int>(id)));
    return QStringLiteral("");
}

// The reverse lookup compares the name with each row in turn, so its cost grows with the table. An
// unknown name stays distinct from the name "None", which gives id 0.
PropertyFieldId::FieldId PropertyFieldId::ItemId(const QString& name)
{
    for (const FieldRow* row = kFields; row->name != nullptr; ++row) {
        if (name == QLatin1String(row->name))
            return static_cast<FieldId>(row->id);
    }
    DuskwingLogger::instance()->log(LogLevel::Error, QStringLiteral("Error: unknown beam speaker item name %1").arg(name));
    // No enumerator has the value -1, but the enum's fixed underlying type makes it a valid
    // FieldId, so callers can compare against it or let a switch fall to its default.
    return static_cast<FieldId>(-1);
}

} // namespace orvale
