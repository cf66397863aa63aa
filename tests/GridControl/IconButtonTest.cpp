/*
 * Checks icon buttons and tabs against the image files in the resources: which file a button shows
 * for its look, value and theme, and what clicks and test-tool texts report. The tests register
 * images in an IconRenderer by kind, theme, mode and state, hand it to a BindableProperty factory
 * and reach the widget through getWidget(). Pictures are compared as pixels, so both sides go
 * through the same format conversion. Steps that act on one button build on each other, and a
 * listener or log capture has to be in place before the action it is to witness.
 */
#include "EditorTestSupport.h"
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/GridControl/IconPropertyImpl.h"
#include "src/views/GridControl/IconRenderer.h"
#include "src/views/GridControl/TabPropertyImpl.h"
#include "support/LogCapture.h"
#include "support/UiTestFixture.h"

#include <QDirIterator>
#include <QImage>
#include <QSet>

#include <memory>

using namespace orvale;
using orvale::test::EventRecorder;
using orvale::test::LogCapture;
using Event = BoundPropertyEvent;

namespace {

class IconButtonTest : public test::UiTestFixture
{
};

const char* const kFolder = ":/Resources/Icons/";

// The image a file holds, in the format a button's icon gives back.
QImage fileImage(const QString& name)
{
    // A name that does not load gives a null image, which differs from any picture a button shows,
    // so a mistyped file name makes the comparison fail.
    return QImage(kFolder + name).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage shownImage(const IconPropertyImpl& button)
{
    // The pixmap is asked for with QIcon's default Normal and Off whatever look the button is in.
    // The file of another look, such as Active On, can therefore match only if the button's icon
    // hands out that image for the defaults.
    return button.icon().pixmap(button.iconSize()).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

IconRenderer toggleRenderer(IconRenderer::IconType type)
{
    // Registers 2 themes x 2 states x 4 modes = 16 images. addFile throws for a missing file, so
    // this suits only kinds that have the full set, as the list toggles do.
    IconRenderer renderer;
    for (auto theme : {UiTypes::Day, UiTypes::Night})
        for (auto state : {QIcon::On, QIcon::Off})
            for (auto mode : {QIcon::Normal, QIcon::Active, QIcon::Selected, QIcon::Disabled})
                renderer.addFile(type, theme, mode, state);
    return renderer;
}

std::unique_ptr<BindableProperty> lockButton()
{
    return std::unique_ptr<BindableProperty>(BindableProperty::createIconButton(
        "7;Entity_Lock", toggleRenderer(IconRenderer::LockEntity), true, QKeySequence()));
}

IconPropertyImpl* iconOf(const BindableProperty& p)
{
    // Gives null if the property's widget is of another class, so pass it only properties made by
    // createIconButton.
    return qobject_cast<IconPropertyImpl*>(p.getWidget());
}

} // namespace

TEST_F(IconButtonTest, EveryIconFileIsThereAndDistinctWithinItsKindAndTheme)
{
    // Nothing reads this object; it is built for its effect alone and has to come before the
    // listing, which needs the icon resources in place.
    IconRenderer ensureResources;
    QStringList names;
    for (QDirIterator it(kFolder); it.hasNext();) {
        it.next();
        if (it.fileName().contains(QLatin1String("_Light_")) || it.fileName().contains(QLatin1String("_Dark_")))
            names << it.fileName();
    }
    // 15 kinds x 2 themes x (Normal, Active, Disabled) Off = 90, the colour picker's
    // Selected Off x 2 = 2, the link button's three On images x 2 = 6, and the four list
    // toggles' Selected On and Off and three On images x 2 themes = 40.
    EXPECT_EQ(names.size(), 138);
    QSet<QString> stems;
    // Sections 0 to 1 keep kind and theme: LockEntity_Light_Normal_On.png gives LockEntity_Light.
    // The set keeps one entry for the files that share it.
    for (const QString& n : names)
        stems.insert(n.section('_', 0, 1));
    for (const QString& stem : stems) {
        QList<QImage> images;
        for (const QString& n : names)
            if (n.startsWith(stem + '_'))
                images << fileImage(n);
        for (int i = 0; i < images.size(); ++i)
            for (int j = i + 1; j < images.size(); ++j)
                EXPECT_NE(images[i], images[j]) << stem.toStdString() << " images " << i << " and " << j;
    }
}

TEST_F(IconButtonTest, AddFileRefusesMissingImagesAndKeepsWhatItHad)
{
    LogCapture log;
    IconRenderer renderer;
    renderer.addFile(IconRenderer::AddSurface, UiTypes::Day, QIcon::Normal, QIcon::Off);
    try {
        renderer.addFile(IconRenderer::AddSurface, UiTypes::Day, QIcon::Selected, QIcon::Off);
        FAIL() << "no throw";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), ":/Resources/Icons/AddSurface_Light_Selected_Off.png Icon filename specified was not found");
    }
    // 15 matches no kind, so the path is built without a kind name and asks for
    // Light_Normal_Off.png, as the logged message below shows.
    EXPECT_THROW(renderer.addFile(static_cast<IconRenderer::IconType>(15), UiTypes::Day, QIcon::Normal, QIcon::Off),
                 std::logic_error);
    EXPECT_TRUE(log.contains(":/Resources/Icons/Light_Normal_Off.png Icon filename specified was not found"));
    EXPECT_FALSE(renderer.hasDefinitions()); // light only
}

TEST_F(IconButtonTest, DrawIconNeedsImagesOfTheCurrentTheme)
{
    IconPropertyImpl button("Button");
    const QSize before = button.size();
    IconRenderer().drawIcon(&button, QIcon::Normal, QIcon::Off);
    EXPECT_TRUE(button.icon().isNull());
    EXPECT_EQ(button.size(), before);

    IconRenderer lightOnly;
    lightOnly.addFile(IconRenderer::Undo, UiTypes::Day, QIcon::Normal, QIcon::Off);
    // The renderer has a Day image only, so under Night it draws nothing rather than fall back to
    // the light image.
    lightOnly.onAppThemeChanged(UiTypes::Night);
    lightOnly.drawIcon(&button, QIcon::Normal, QIcon::Off);
    EXPECT_TRUE(button.icon().isNull());

    lightOnly.onAppThemeChanged(UiTypes::Day); // a new renderer draws light until told otherwise
    lightOnly.drawIcon(&button, QIcon::Normal, QIcon::Off);
    EXPECT_EQ(shownImage(button), fileImage("Undo_Light_Normal_Off.png"));
    EXPECT_EQ(button.size(), QSize(32, 32));
}

// The image shown for each look of a checkable list toggle, compared pixel by pixel
// with the file it must come from; the button keeps the (Normal, Off) image's size.
TEST_F(IconButtonTest, ToggleShowsTheImageOfItsLookAndValue)
{
    auto property = lockButton();
    IconPropertyImpl* button = iconOf(*property);
    EventRecorder recorder;
    property->setPropertyEventListener(&recorder);
    struct Case
    {
        const char* what;
        std::function<void()> act;
        const char* file;
    };
    // The steps share one button and rely on this order, since each starts from the look the last
    // one left. Hovering and then selecting shows Selected On; deselecting returns to Active On
    // because the hover still holds. Disabling with clear also turns the value off, which is why
    // the files end in Off until the click turns it on again.
    const std::vector<Case> cases = {
        {"model value on", [&] { property->setBoundValue(true, false); }, "LockEntity_Light_Normal_On.png"},
        {"hovered", [&] { QEvent e(QEvent::Enter); QApplication::sendEvent(button, &e); }, "LockEntity_Light_Active_On.png"},
        {"selected wins over hovered", [&] { button->setSelected(true); }, "LockEntity_Light_Selected_On.png"},
        {"deselected while hovered", [&] { button->setSelected(false); }, "LockEntity_Light_Active_On.png"},
        {"left", [&] { QEvent e(QEvent::Leave); QApplication::sendEvent(button, &e); }, "LockEntity_Light_Normal_On.png"},
        {"dark theme", [&] { property->onAppThemeChanged(UiTypes::Night); }, "LockEntity_Dark_Normal_On.png"},
        {"disabled and cleared", [&] { property->setBoundPropertyEnabled(false, true); }, "LockEntity_Dark_Disabled_Off.png"},
        {"selected while disabled", [&] { button->setSelected(true); }, "LockEntity_Dark_Selected_Off.png"},
        {"enabled, not selected", [&] { button->setSelected(false); property->setBoundPropertyEnabled(true, false); },
         "LockEntity_Dark_Normal_Off.png"},
        {"clicked", [&] { button->click(); }, "LockEntity_Dark_Normal_On.png"},
    };
    for (const Case& c : cases) {
        c.act();
        EXPECT_EQ(shownImage(*button), fileImage(c.file)) << c.what;
        EXPECT_EQ(button->size(), QSize(20, 20)) << c.what;
    }
    // Tab reaches the button, but a mouse click does not move the focus to it.
    EXPECT_EQ(button->focusPolicy(), Qt::TabFocus);
    ASSERT_EQ(recorder.kinds(), std::vector<Event>{Event::ValueChanged}); // the click alone
    EXPECT_EQ(recorder.reports[0].value, QVariant(true));
    EXPECT_EQ(recorder.reports[0].name, "7;Entity_Lock");
}

TEST_F(IconButtonTest, ValuesAndTestToolTextsOfIconButtons)
{
    auto property = lockButton();
    IconPropertyImpl* button = iconOf(*property);
    EventRecorder recorder;
    property->setPropertyEventListener(&recorder);
    LogCapture log;
    // An int is refused although QVariant could convert it to bool: the value stays false and the
    // mismatch is logged.
    property->setBoundValue(1, true);
    EXPECT_EQ(property->boundValue(), QVariant(false));
    EXPECT_TRUE(log.contains("Boolean is the expected type for this property"));

    // (text, value before, clicks expected, value after)
    struct Case
    {
        const char* text;
        bool before;
        bool clicked;
        bool after;
    };
    // The text is matched without regard to case, and the button is clicked only if its value
    // differs: ON with the value already on clicks nothing and reports nothing. A text that is
    // neither label changes nothing and is logged.
    for (const Case& c : std::vector<Case>{{"on", false, true, true},
                                           {"ON", true, false, true},
                                           {"Off", true, true, false},
                                           {"off", false, false, false},
                                           {"maybe", false, false, false}}) {
        property->setBoundValue(c.before, false);
        recorder.reports.clear();
        button->squish_set_display_value(c.text);
        EXPECT_EQ(recorder.reports.size(), c.clicked ? 1u : 0u) << c.text;
        EXPECT_EQ(property->boundValue(), QVariant(c.after)) << c.text;
        EXPECT_EQ(button->squish_display_value(), QVariant(c.after ? "ON" : "OFF")) << c.text;
    }
    EXPECT_TRUE(log.contains("Label specified does not match label of OFF/ON"));

    IconRenderer undo;
    for (auto theme : {UiTypes::Day, UiTypes::Night})
        for (auto mode : {QIcon::Normal, QIcon::Active, QIcon::Disabled})
            undo.addFile(IconRenderer::Undo, theme, mode, QIcon::Off);
    std::unique_ptr<BindableProperty> action(BindableProperty::createIconButton("Undo", undo, false, QKeySequence("Ctrl+Z")));
    action->setPropertyEventListener(&recorder);
    // The recorder is shared with the lock button, so it is emptied first. Both texts then bring
    // one report each, the second with false.
    recorder.reports.clear();
    auto* actionButton = iconOf(*action);
    actionButton->squish_set_display_value("on");
    actionButton->squish_set_display_value("off");
    ASSERT_EQ(recorder.reports.size(), 2u);
    EXPECT_EQ(recorder.reports[1].value, QVariant(false));
    EXPECT_EQ(actionButton->shortcut(), QKeySequence("Ctrl+Z"));
}

TEST_F(IconButtonTest, TextTabsReportTwiceAndFollowTheTheme)
{
    // A renderer without images makes a text tab, which is checkable and carries its state in the
    // style sheet.
    std::unique_ptr<BindableProperty> property(
        BindableProperty::createTabButton("Tab_Venue", "VENUE", IconRenderer(), QKeySequence()));
    auto* tab = qobject_cast<TabPropertyImpl*>(property->getWidget());
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(property->boundType(), BindablePropertyType::Tab);
    EXPECT_TRUE(tab->isCheckable());
    EXPECT_TRUE(tab->styleSheet().contains("text-decoration: none"));
    EventRecorder recorder;
    property->setPropertyEventListener(&recorder);
    tab->click();
    // One click brings two reports with the same new value, so a listener has to bear the repeat.
    ASSERT_EQ(recorder.reports.size(), 2u);
    EXPECT_EQ(recorder.reports[0].value, QVariant(true));
    EXPECT_EQ(recorder.reports[1].value, QVariant(true));
    EXPECT_TRUE(tab->styleSheet().contains("text-decoration: underline"));
    EXPECT_TRUE(tab->styleSheet().contains("\"Montserrat Bold\""));
    EXPECT_EQ(tab->squish_display_value(), QVariant(true));

    property->onAppThemeChanged(UiTypes::Night);
    EXPECT_TRUE(tab->styleSheet().contains("background-color: #000000"));
    EXPECT_TRUE(tab->styleSheet().contains("color: #F8F8F8"));
    EXPECT_TRUE(tab->styleSheet().contains("text-decoration: underline"));

    // Images for one theme are not enough: the tab stays a checkable text tab.
    IconRenderer lightOnly;
    lightOnly.addFile(IconRenderer::Hamburger, UiTypes::Day, QIcon::Normal, QIcon::Off);
    std::unique_ptr<BindableProperty> half(BindableProperty::createTabButton("Tab_Menu", "MENU", lightOnly, QKeySequence()));
    EXPECT_TRUE(qobject_cast<TabPropertyImpl*>(half->getWidget())->isCheckable());

    // With an image for both themes the tab shows its icon and is not checkable. After the switch
    // to Night it has to show the dark file.
    IconRenderer both;
    for (auto theme : {UiTypes::Day, UiTypes::Night})
        both.addFile(IconRenderer::Hamburger, theme, QIcon::Normal, QIcon::Off);
    std::unique_ptr<BindableProperty> menu(BindableProperty::createTabButton("Tab_Menu", "", both, QKeySequence()));
    auto* menuTab = qobject_cast<TabPropertyImpl*>(menu->getWidget());
    EXPECT_FALSE(menuTab->isCheckable());
    menu->onAppThemeChanged(UiTypes::Night);
    EXPECT_EQ(shownImage(*menuTab), fileImage("Hamburger_Dark_Normal_Off.png"));
}
