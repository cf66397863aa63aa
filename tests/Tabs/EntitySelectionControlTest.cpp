/*
 * Drives an EntitySelectionControl and its editor panel in a shown window and checks what comes
 * out of them. Clicks, key strokes and direct calls go in; the adapter collects property changes
 * and selections through the listener interfaces, while a signal spy collects the selected count.
 * The recorders fill up across a whole test, so they are cleared just before a step whose own
 * reports are to be examined. Steps within a test build on each other: which entity is active or
 * was active before decides where a panel value goes.
 */
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/GridControl/IconPropertyImpl.h"
#include "src/views/GridControl/LineEditPropertyImpl.h"
#include "src/views/GridControl/MyLineEdit.h"
#include "src/views/Tabs/BaseComponents/EntityNameTableWidgetItem.h"
#include "src/views/Tabs/BaseComponents/EntitySelectionControl.h"
#include "src/views/Tabs/BaseComponents/EntitySelectionData.h"
#include "src/views/Tabs/BaseComponents/IEntityChangeListener.h"
#include "src/views/Tabs/BaseComponents/IEntitySelectionListener.h"
#include "support/AllEditorsPanel.h"
#include "support/LogCapture.h"
#include "support/UiTestFixture.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace orvale;
using orvale::test::AllEditorsPanel;
using orvale::test::LogCapture;
using Id = EntitySelectionControl::Id;

namespace {

// One callback's arguments, copied so that a test can check them after the call has returned.
struct Change
{
    Id id;
    QString name;
    PropertyValueType type;
    QVariant value;
};

// Takes both listener roles in one object and keeps the reports in arrival order, so tests can
// check the order as well as the content.
class Adapter : public IEntityChangeListener, public IEntitySelectionListener
{
public:
    void onSelectedPropertyChanged(unsigned long long id, const QString& name, const PropertyValueType& type,
                                   const QVariant& value) override
    {
        changes.push_back({id, name, type, value});
    }
    void onSelectedPropertyFocusChanged(unsigned long long id, const QString& name, bool focus) override
    {
        // The focus flag is stored as a Bool value so that focus reports fit the same record, but
        // in their own vector, where they cannot disturb the counts expected of changes.
        focusChanges.push_back({id, name, PropertyValueType::Bool, focus});
    }
    void onItemsSelected(const std::list<unsigned long long>& ids) override { selections.push_back(ids); }

    std::vector<Change> changes;
    std::vector<Change> focusChanges;
    // One entry per callback, each holding the full list of selected ids, so an empty list is a
    // report that nothing is selected, unlike having no entry at all.
    std::vector<std::list<Id>> selections;
};

// A venue list with entities 7 and 9 (9 locked), its panel and the adapter, in a shown
// window so that focus and mouse clicks behave as for a user.
class EntityListTest : public test::UiTestFixture
{
protected:
    void SetUp() override
    {
        test::UiTestFixture::SetUp();
        list = new EntitySelectionControl(TabUtil::VenueTab, "VenueTab", &window);
        auto* layout = new QHBoxLayout(&window);
        layout->addWidget(list);
        layout->addWidget(panel.getWidget());
        list->setBoundProperties(&panel);
        list->setEntityChangeListener(&adapter);
        list->setEntitySelectionListener(&adapter);
        // The spy is attached before the rows are added, so a test starts with two recorded
        // signals, one for each row.
        spy = std::make_unique<QSignalSpy>(list, &EntitySelectionControl::entitiesSelected);
        // The two rows differ in the fifth argument: false leaves 7 unlocked, true makes 9 locked
        // from the start.
        list->addEntity(7, "Floor", false, true, false, QColor("#336699"), false);
        list->addEntity(9, "Balcony", false, true, true, QColor("#996633"), false);
        window.resize(900, 400);
        window.show();
        QApplication::setActiveWindow(&window);
        // Keyboard focus needs an active window, so a window that never becomes active ends the
        // set-up here instead of causing confusing failures later.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    void TearDown() override
    {
        // The frame must leave the window before the window is destroyed, since a QWidget deletes
        // its children.
        window.layout()->removeWidget(panel.getWidget());
        panel.getWidget()->setParent(nullptr); // the panel owns its frame
        // The list is a child of the window, which is destroyed after the panel and adapter
        // because it is declared first. Deleting the list here ends it while both objects it was
        // given still exist.
        delete list;
        test::UiTestFixture::TearDown();
    }

    void clickRow(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Column 1 holds the name; column 0 is covered by the colour picker widget. visualRect
        // gives viewport coordinates, which is why the click is sent to the viewport and not to
        // the list itself.
        const QRect cell = list->visualRect(list->model()->index(row, 1));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, cell.center());
    }

    static void settle()
    {
        // Handling one event can post others, so several rounds are run to let such follow-ups
        // through as well.
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }

    QWidget window;
    AllEditorsPanel panel;
    EntitySelectionControl* list = nullptr;
    Adapter adapter;
    std::unique_ptr<QSignalSpy> spy;
};

QImage shown(BindableProperty* p)
{
    // The property must be an icon button; the cast result is used unchecked.
    auto* b = qobject_cast<IconPropertyImpl*>(p->getWidget());
    // Takes the pixels the button shows at its own icon size. QImages of different formats compare
    // as unequal, so this and file() convert to the same one.
    return b->icon().pixmap(b->iconSize()).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage file(const char* name)
{
    return QImage(QString(":/Resources/Icons/") + name).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

// Looks rows up by id and by position, and shows that removing a row moves the later ones up while
// an unknown id is ignored.
TEST_F(EntityListTest, RowsAreAddedFoundAndRemoved)
{
    EXPECT_EQ(list->objectName(), "VenueTabEntitySelectionControl");
    EXPECT_EQ(list->rowCount(), 2);
    EXPECT_EQ(list->findRowIndex(9), 1);
    EXPECT_EQ(list->findRowIndex(8), -1);
    // There is neither a row 5 nor an entity 5, so the lookup gives null.
    EXPECT_EQ(list->findRowData(5), nullptr);
    // Each row added reports the selection as it stands: nothing selected.
    ASSERT_EQ(spy->count(), 2);
    EXPECT_EQ(spy->at(0).at(0).toInt(), 0);
    EXPECT_EQ(spy->at(1).at(0).toInt(), 0);
    EXPECT_EQ(list->findRowData(Id(7))->getLockedWidget()->objectName(), "7;Entity_LockContainerWidget");
    EXPECT_EQ(list->cellWidget(0, 0), list->findRowData(Id(7))->getColorPickerWidget());

    // Removing 8 changes nothing, as no row has that id. Removing 7 then moves 9 from row 1 to row
    // 0.
    list->removeEntity(8);
    list->removeEntity(7);
    EXPECT_EQ(list->rowCount(), 1);
    EXPECT_EQ(list->findRowIndex(9), 0);
    EXPECT_EQ(list->item(0, 1)->text(), "Balcony");
    // Adding and removing rows is not reported as a property change.
    EXPECT_TRUE(adapter.changes.empty());
}

// Whoever follows the count (the tabs' delete and send buttons) sees the selection as
// it stands after every row added or removed, not only after a click.
TEST_F(EntityListTest, TheSelectedCountFollowsRowsAddedAndRemoved)
{
    // Gives -1 when nothing was emitted since the last clear, so that a lacking signal cannot pass
    // for a count of 0.
    const auto reported = [this] { return spy->isEmpty() ? -1 : spy->last().at(0).toInt(); };
    clickRow(0);
    ASSERT_EQ(reported(), 1);

    // The new row is not selected, yet the count is emitted again and stays 1 for entity 7.
    list->addEntity(11, "Stage", false, true, false, QColor("#669933"), false);
    EXPECT_EQ(reported(), 1);
    EXPECT_EQ(list->selectedCount(), 1);

    spy->clear();
    list->removeEntity(9); // not selected: nothing to report
    EXPECT_TRUE(spy->isEmpty());
    list->removeEntity(7);
    EXPECT_EQ(reported(), 0);
    EXPECT_EQ(list->selectedCount(), 0);

    list->setSelectedEntities({11});
    spy->clear();
    list->clearSelected();
    EXPECT_EQ(reported(), 0);
    spy->clear();
    list->clearSelected(); // already empty
    EXPECT_TRUE(spy->isEmpty());
    // The spy was empty before this call, so the 0 read next must come from adding the row.
    list->addEntity(12, "Gallery", false, true, false, QColor("#996699"), false);
    EXPECT_EQ(reported(), 0);
}

// Follows the selection from one entity to two and back to one. Only a single selected entity is
// active, and the panel is enabled only if that entity is also unlocked.
TEST_F(EntityListTest, UserSelectionSetsActiveAndPreviousIdsAndThePanel)
{
    clickRow(0);
    EXPECT_EQ(list->activeId(), 7u);
    EXPECT_EQ(list->previousId(), EntitySelectionControl::kNoId);
    EXPECT_TRUE(panel.findProperty("Quad_P0X")->getWidget()->isEnabled());
    EXPECT_EQ(spy->last().at(0).toInt(), 1);
    ASSERT_EQ(adapter.selections.size(), 1u);
    EXPECT_EQ(adapter.selections[0], std::list<Id>{7});

    // Control adds row 1 to the selection. With two entities selected none is active, 7 becomes
    // the previous one, and the panel is both disabled and cleared.
    clickRow(1, Qt::ControlModifier);
    EXPECT_EQ(list->activeId(), EntitySelectionControl::kNoId);
    EXPECT_EQ(list->previousId(), 7u);
    EXPECT_FALSE(panel.findProperty("Quad_P0X")->getWidget()->isEnabled());
    EXPECT_EQ(panel.findProperty("Quad_Color")->boundValue(), QVariant(QColor(Qt::white))); // cleared
    EXPECT_EQ(spy->last().at(0).toInt(), 2);
    EXPECT_EQ(adapter.selections.back(), (std::list<Id>{7, 9}));

    clickRow(1);
    EXPECT_EQ(list->activeId(), 9u);
    EXPECT_FALSE(panel.findProperty("Quad_P0X")->getWidget()->isEnabled()); // 9 is locked
}

// Follows a panel value to its receiver: the active entity if there is one, otherwise the previous
// one, and otherwise nobody.
TEST_F(EntityListTest, PanelValuesGoToTheActiveOrElseThePreviousEntity)
{
    clickRow(0);
    // Leaves no active entity but keeps 7 as the previous one, so the two panel values set below
    // are reported for 7.
    list->clearSelected();
    EXPECT_TRUE(adapter.changes.empty()); // clearing the panel reports nothing
    EXPECT_EQ(list->activeId(), EntitySelectionControl::kNoId);
    EXPECT_EQ(list->previousId(), 7u);
    panel.findProperty("Spl_Bandwidth")->setBoundValue(3, true); // an integer is reported as a string
    panel.findProperty("Quad_Color")->setBoundValue(QColor(Qt::red), true);
    ASSERT_EQ(adapter.changes.size(), 2u);
    EXPECT_EQ(adapter.changes[0].id, 7u);
    EXPECT_EQ(adapter.changes[0].name, "Spl_Bandwidth");
    EXPECT_EQ(adapter.changes[0].type, PropertyValueType::String);
    EXPECT_EQ(adapter.changes[1].type, PropertyValueType::Color);

    LogCapture log;
    adapter.selections.clear();
    // Id 123 has no row: it is logged, and row 1 is still selected for 9. The signal carries 2,
    // the number of ids asked for, and no entity becomes active. The selection listener hears
    // nothing, since the selection was set by a call and not by the user.
    list->setSelectedEntities({9, 123});
    EXPECT_TRUE(log.contains("Index not found in entity model"));
    EXPECT_EQ(list->activeId(), EntitySelectionControl::kNoId);
    EXPECT_EQ(spy->last().at(0).toInt(), 2);
    EXPECT_TRUE(list->selectionModel()->isRowSelected(1, QModelIndex()));
    EXPECT_TRUE(adapter.selections.empty());
    settle();
    panel.findProperty("Spl_Bandwidth")->setBoundValue(4, true); // nobody to report to
    EXPECT_EQ(adapter.changes.size(), 2u);
}

// An edit still open in the panel belongs to the entity it was typed for, also when
// the adapter moves the selection.
TEST_F(EntityListTest, AnOpenPanelEditIsCommittedToTheEntityActiveBefore)
{
    list->setSelectedEntities({7});
    settle();
    auto* edit = qobject_cast<LineEditPropertyImpl*>(panel.findProperty("Quad_P0X")->getWidget());
    edit->setBoundPropertyFocus(true);
    // Without focus the key stroke below would not be an open edit, and the test would prove
    // nothing.
    ASSERT_TRUE(edit->boundPropertyFocus());
    // No Return follows, so the text is still uncommitted when the selection moves.
    QTest::keyClicks(edit->getLineEditRef(), "5");
    // Drops reports made so far, so that the first entry afterwards is the commit caused by
    // changing the selection.
    adapter.changes.clear();
    list->setSelectedEntities({9});
    ASSERT_FALSE(adapter.changes.empty());
    EXPECT_EQ(adapter.changes[0].id, 7u);
    EXPECT_EQ(adapter.changes[0].name, "Quad_P0X");
    EXPECT_EQ(list->activeId(), 9u);
}

// Covers the lock in both directions: set when the row is added, by a click on the row's button,
// and by an update from the model, with the effect on the row's buttons, its icons and the panel.
TEST_F(EntityListTest, LockingARowDisablesItsButtonsAndReportsNameThenLock)
{
    EntitySelectionData* row9 = list->findRowData(Id(9));
    for (BindableProperty* b : {row9->transparencyButton(), row9->colorButton(), row9->visibilityButton(), row9->muteButton()})
        EXPECT_FALSE(b->getWidget()->isEnabled());
    // The lock button has to stay usable on a locked row, or the user could not unlock it.
    EXPECT_TRUE(row9->lockButton()->getWidget()->isEnabled());
    EXPECT_FALSE(row9->getNameWidget()->flags() & Qt::ItemIsEditable);
    // The icon file follows theme, button state and value: the disabled button of a visible entity
    // uses Disabled_On, while the enabled lock button of the same row uses Normal_On.
    EXPECT_EQ(shown(row9->visibilityButton()), file("VisibleEntity_Dark_Disabled_On.png"));
    EXPECT_EQ(shown(row9->lockButton()), file("LockEntity_Dark_Normal_On.png"));

    list->setSelectedEntities({7});
    settle();
    EntitySelectionData* row7 = list->findRowData(Id(7));
    // Puts a known value in the panel, to show below that locking disables the panel but keeps its
    // contents, unlike selecting a second entity, which clears them.
    panel.updateBoundPropertyValue("Quad_Kind", "Wall");
    EXPECT_EQ(shown(row7->lockButton()), file("LockEntity_Dark_Selected_Off.png"));
    adapter.changes.clear();
    qobject_cast<IconPropertyImpl*>(row7->lockButton()->getWidget())->click();
    // One click gives two reports, and their order is fixed: the name first, then the new lock
    // state.
    ASSERT_EQ(adapter.changes.size(), 2u);
    EXPECT_EQ(adapter.changes[0].name, "Entity_Name");
    EXPECT_EQ(adapter.changes[0].value, QVariant("Floor"));
    EXPECT_EQ(adapter.changes[1].name, "Entity_Lock");
    EXPECT_EQ(adapter.changes[1].type, PropertyValueType::Bool);
    EXPECT_EQ(adapter.changes[1].value, QVariant(true));
    EXPECT_FALSE(row7->colorButton()->getWidget()->isEnabled());
    EXPECT_FALSE(panel.findProperty("Quad_P0X")->getWidget()->isEnabled());
    EXPECT_EQ(panel.findProperty("Quad_Kind")->boundValue(), QVariant("Wall")); // not cleared

    adapter.changes.clear();
    // Setting the value it already has succeeds but reports nothing.
    EXPECT_TRUE(list->updatePropertyValue(7, "Entity_Lock", true)); // already locked
    EXPECT_TRUE(adapter.changes.empty());
    // Unlocking through the model reports only the name; the lock state came from the caller and
    // is not sent back. Row buttons and panel become usable again.
    EXPECT_TRUE(list->updatePropertyValue(7, "Entity_Lock", false));
    ASSERT_EQ(adapter.changes.size(), 1u);
    EXPECT_EQ(adapter.changes[0].name, "Entity_Name");
    EXPECT_TRUE(row7->colorButton()->getWidget()->isEnabled());
    EXPECT_TRUE(panel.findProperty("Quad_P0X")->getWidget()->isEnabled());
}

// A name set through the edit role is cut to 50 characters, and an empty or blank one is refused
// without a report. The display role and model updates are tried afterwards.
TEST_F(EntityListTest, NameRules)
{
    const QString sixty(60, QChar('a'));
    // (edit-role text, name kept, reported)
    struct Case
    {
        QString text;
        QString name;
        bool reported;
    };
    // The cases share one row and depend on their order: the 60 letters are cut to 50, and the two
    // refused texts must then leave those 50 in place until "Stage" replaces them.
    for (const Case& c : std::vector<Case>{{sixty, QString(50, QChar('a')), true},
                                           {"", QString(50, QChar('a')), false},
                                           {"    ", QString(50, QChar('a')), false},
                                           {"Stage", "Stage", true}}) {
        adapter.changes.clear();
        list->item(0, 1)->setData(Qt::EditRole, c.text);
        EXPECT_EQ(list->findRowData(Id(7))->name(), c.name) << c.text.toStdString();
        EXPECT_EQ(adapter.changes.size(), c.reported ? 1u : 0u) << c.text.toStdString();
        if (c.reported) {
            EXPECT_EQ(adapter.changes[0].value, QVariant(c.name));
        }
    }
    // The display role does not apply the limit, so all 60 characters are kept.
    list->item(0, 1)->setData(Qt::DisplayRole, sixty);
    EXPECT_EQ(list->findRowData(Id(7))->name(), sixty);

    adapter.changes.clear();
    EXPECT_TRUE(list->updatePropertyValue(7, "Entity_Name", "Pit"));
    ASSERT_EQ(adapter.changes.size(), 1u);
    EXPECT_EQ(adapter.changes[0].value, QVariant("Pit"));
}

// A name typed after a double-click, without Return, reaches the row and the adapter once
// when the list is asked to commit it (as the window asks before saving), and the cell's
// editor closes; with no name being typed the request does nothing.
TEST_F(EntityListTest, ANameBeingTypedIsCommittedOnRequestAsReturnWould)
{
    list->commitNameEdit();
    clickRow(0);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                       list->visualRect(list->model()->index(0, 1)).center());
    settle();
    // A QPointer turns null if the editor is deleted, so the check after the commit works whether
    // the editor was destroyed or only hidden.
    const QPointer<QWidget> editor = QApplication::focusWidget();
    ASSERT_NE(editor, nullptr);
    // Makes sure the focused widget is the cell's editor, which an item view places in its
    // viewport, before keys are sent to it.
    ASSERT_EQ(editor->parentWidget(), list->viewport());
    // Selects the present text so that "Stage" replaces "Floor" instead of being added to it.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, "Stage");
    adapter.changes.clear();

    list->commitNameEdit();
    ASSERT_EQ(adapter.changes.size(), 1u);
    EXPECT_EQ(adapter.changes[0].id, Id(7));
    EXPECT_EQ(adapter.changes[0].name, "Entity_Name");
    EXPECT_EQ(adapter.changes[0].type, PropertyValueType::String);
    EXPECT_EQ(adapter.changes[0].value, QVariant("Stage"));
    EXPECT_EQ(list->findRowData(Id(7))->name(), "Stage");
    EXPECT_TRUE(editor.isNull() || editor->isHidden());
    // The editor is already closed, so a second request must not report the name again.
    list->commitNameEdit();
    EXPECT_EQ(adapter.changes.size(), 1u);
}

// Checks how model updates are routed by id and property name, and what a theme change does to the
// selection and the icons.
TEST_F(EntityListTest, ModelUpdatesAndThemes)
{
    LogCapture log;
    // The update is accepted although 9 is not active, but the panel must not show it, since the
    // panel stands for the active entity only.
    EXPECT_TRUE(list->updatePropertyValue(9, "Quad_P0X", 3.0)); // not the active entity
    EXPECT_NE(panel.findProperty("Quad_P0X")->boundValue(), QVariant(3.0));
    EXPECT_FALSE(list->updatePropertyValue(8, "Entity_Name", "x"));
    EXPECT_TRUE(log.contains("Entity not found for update"));
    // Without an id the name is looked up directly, and an unknown one is refused and logged.
    EXPECT_FALSE(list->updatePropertyValue("Quad_Missing", 1));
    EXPECT_TRUE(log.contains("Adapter requesting an update to a property (Quad_Missing) that does not exist"));
    // Row properties change at once, even though 9 is neither selected nor unlocked.
    EXPECT_TRUE(list->updatePropertyValue(9, "Entity_Color", QColor(Qt::green)));
    EXPECT_EQ(list->findRowData(Id(9))->color(), QColor(Qt::green));

    clickRow(0);
    EXPECT_TRUE(list->updatePropertyValue(7, "Quad_P0X", 3.0));
    EXPECT_EQ(panel.findProperty("Quad_P0X")->boundValue(), QVariant(3.0));

    adapter.selections.clear();
    // The theme change drops the selection, which the listener receives as one empty list. Row 7
    // therefore shows the Normal icon from the Light set, not the Selected one.
    list->onAppThemeChanged(UiTypes::Day);
    ASSERT_EQ(adapter.selections.size(), 1u);
    EXPECT_TRUE(adapter.selections[0].empty());
    EXPECT_EQ(shown(list->findRowData(Id(7))->lockButton()), file("LockEntity_Light_Normal_Off.png"));
    EXPECT_EQ(list->findRowData(Id(7))->getLockedWidget()->styleSheet(), "QWidget{ background-color: #F8F8F8; }");

    // A row button name that names no row is refused before anything is reported.
    adapter.changes.clear();
    // Row button names have the form "id;property". Here "x" is not a number and 8 is not in the
    // list, so neither name leads to a row.
    list->onBoundPropertyChanged(BoundPropertyEvent::ValueChanged, "x;Entity_Lock", true);
    list->onBoundPropertyChanged(BoundPropertyEvent::ValueChanged, "8;Entity_Lock", true);
    EXPECT_TRUE(adapter.changes.empty());
}
