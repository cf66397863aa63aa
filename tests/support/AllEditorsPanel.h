/*
 * Builds the panel in two passes: one binds eight editors under fixed names, the other walks a
 * shared table of names and labels and places each bound editor beside its label. The table and
 * the binding calls must use the same names, as the layout looks editors up by name.
 */
#pragma once

// A property panel holding one editor of every kind, laid out as a real panel does:
// label in column 0, editor in column 1. For the grid and entity-list tests.

#include "src/views/GridControl/BindableProperty.h"
#include "src/views/GridControl/BoundPropertiesGrid.h"
#include "src/views/GridControl/IconRenderer.h"

#include <QLabel>

namespace orvale::test {

class AllEditorsPanel : public BoundPropertiesGrid
{
public:
    AllEditorsPanel() : BoundPropertiesGrid(QStringLiteral("AllEditorsPanel"))
    {
        // Binding comes first because setupUi() fetches the editors by name. Called from a
        // constructor, both calls resolve to this class's overrides, never to those of a class
        // derived from it.
        bindProperties();
        setupUi();
    }

    // Bound name and label of every editor, in layout order.
    static const std::vector<std::pair<QString, QString>>& rows()
    {
        // Built on the first call and kept until the program ends, so callers may hold the
        // reference.
        static const std::vector<std::pair<QString, QString>> r = {
            {"Quad_Color", "Colour"},       {"Entity_Lock", "Lock"},       {"Quad_P0X", "X"},
            {"Quad_Notes", "Notes"},        {"Quad_Kind", "Kind"},         {"Spl_Bandwidth", "Bandwidth"},
            {"Spl_ShowSplMap", "SPL map"},  {"Tab_Venue", "Tab"}};
        return r;
    }

protected:
    void bindProperties() override
    {
        bindProperty(BindableProperty::createColorPickerButton("Quad_Color"));
        IconRenderer lock;
        // Two themes, two states and four modes make 16 addFile calls, all for the same icon.
        for (auto theme : {UiTypes::Day, UiTypes::Night})
            for (auto state : {QIcon::On, QIcon::Off})
                for (auto mode : {QIcon::Normal, QIcon::Active, QIcon::Selected, QIcon::Disabled})
                    lock.addFile(IconRenderer::LockEntity, theme, mode, state);
        bindProperty(BindableProperty::createIconButton("Entity_Lock", lock, true, QKeySequence()));
        bindProperty(BindableProperty::createLineEdit("Quad_P0X", LineEditUnitType::Distance, 12, -100.0, 100.0, 2));
        bindProperty(BindableProperty::createMultiLineEdit("Quad_Notes", 200));
        BindableProperty* combo = BindableProperty::createComboBox("Quad_Kind");
        BindableProperty::setComboBoxOptions(combo, {"Floor", "Wall", "Ceiling"});
        bindProperty(combo);
        bindProperty(BindableProperty::createSlider("Spl_Bandwidth", 0, 10));
        bindProperty(BindableProperty::createToggleSwitch("Spl_ShowSplMap", "OFF", "ON"));
        bindProperty(BindableProperty::createTabButton("Tab_Venue", "VENUE", IconRenderer(), QKeySequence()));
    }

    void setupUi() override
    {
        int row = 0;
        // The position in rows() is the grid row: Quad_Color lands in row 0, Tab_Venue in row 7.
        for (const auto& entry : rows()) {
            addWidget(createLabel(entry.second, 90), row, 0, 1, 1, Qt::AlignLeft | Qt::AlignVCenter);
            addWidget(findProperty(entry.first)->getWidget(), row, 1, 1, 1, Qt::AlignLeft | Qt::AlignVCenter);
            ++row;
        }
    }
};

} // namespace orvale::test
