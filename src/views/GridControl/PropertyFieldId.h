#pragma once

#include <QString>

#include <cstdint>

namespace orvale {

// The fixed vocabulary of bound-property names: each name is the bound name (and Qt
// object name) of the editor that edits it, and the key under which a property panel
// finds that editor. Panels build editors under ItemString(id); adapters that receive
// a change by name dispatch on ItemId(name). Constant data only: any thread may call.
class PropertyFieldId
{
public:
    enum FieldId : std::int32_t
    {
        None = 0,
        Entity_Name,
        Entity_Color,
        Entity_Transparency,
        Entity_Visibility,
        Entity_Lock,
        Entity_Mute,
        Quad_P0X,
        Quad_P0Y,
        Quad_P0Z,
        Quad_FrontWidth,
        Quad_BackWidth,
        Quad_BackDepth,
        Quad_BackHeight,
        Quad_ListenerHeight,
        Quad_ListenerHeightEnabled,
        Quad_Rotation,
        Quad_P1X,
        Quad_P1Y,
        Quad_P1Z,
        Quad_P2X,
        Quad_P2Y,
        Quad_P2Z,
        Quad_P3X,
        Quad_P3Y,
        Quad_P3Z,
        Quad_P4X,
        Quad_P4Y,
        Quad_P4Z,
        Beam_Comments,
        Beam_Modules,
        Beam_Beams,
        Beam_PosX,
        Beam_PosY,
        Beam_TopPosition,
        Beam_CenterPosition,
        Beam_BottomPosition,
        Beam_YawPosition,
        Beam_PitchPosition,
        Beam_BeamSelection,
        Cluster_Gain,
        Cluster_Delay,
        Beam_AutoManual1,
        Beam_EvenessMaxSpl1,
        Beam_Manual1,
        Beam_MainGain1,
        Beam_TopRearDistance1,
        Beam_TopRearAngle1,
        Beam_BottomFrontDistance1,
        Beam_BottomFrontAngle1,
        Beam_SteeringAngle1,
        Beam_SpreadingAngle1,
        Beam_Smoothing1,
        Beam_AutoManual2,
        Beam_EvenessMaxSpl2,
        Beam_Manual2,
        Beam_MainGain2,
        Beam_TopRearDistance2,
        Beam_TopRearAngle2,
        Beam_BottomFrontDistance2,
        Beam_BottomFrontAngle2,
        Beam_SteeringAngle2,
        Beam_SpreadingAngle2,
        Beam_Smoothing2,
        Spl_Mode,
        Spl_Freq,
        Spl_Min_dB,
        Spl_Max_dB,
        Spl_Adjust_Spl_Range,
        Spl_Auto_Adjust,
        Spl_Relative_Or_Absolute,
        Spl_Res,
        Spl_ShowSplMap,
        Spl_AutoCalculate,
        Spl_RecalculateButton,
        Toolbar_AddEntity,
        Toolbar_DuplicateEntity,
        Toolbar_Undo,
        Toolbar_Redo,
        Toolbar_DeleteEntity,
        Toolbar_ThrowLines,
        Toolbar_SliderPlan,
        Toolbar_SliderSide,
        Toolbar_LinkViews,
        Toolbar_ZoomToFit
    };

    // The name of the id; an empty (not null) string, logged, for an id outside the table.
    static QString ItemString(FieldId id);
    // The id of the name (whole text, case-sensitive); -1, logged, for a name outside
    // the table. Entity-list names ("42;Entity_Lock") must be split at ';' first.
    static FieldId ItemId(const QString& name);
};

} // namespace orvale
