/*
 * Tests the theme adapter through its process-wide instance: when it picks up theme changes, whom
 * it notifies and in what order, the style sheet it builds and the fonts it registers. Listeners
 * write their id and the theme into one journal, which the tests compare with the expected
 * sequence. Because the instance outlives each test, the fixture removes its listeners afterwards.
 */
#include "src/views/Adapters/AppThemeAdapter.h"
#include "support/LogCapture.h"
#include "support/UiTestFixture.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace orvale;
using orvale::test::LogCapture;

namespace {

// Records each notification in one shared journal, so that the order across
// listeners shows.
class ThemeListener : public IAppThemeListener
{
public:
    ThemeListener(int id, std::vector<std::pair<int, UiTypes::UiTheme>>& journal) : m_id(id), m_journal(journal) {}
    void onAppThemeChanged(UiTypes::UiTheme const& theme) override
    {
        m_journal.emplace_back(m_id, theme);
        // Runs after the entry is written, so a listener that removes itself here still appears in
        // the journal for that round.
        if (onCall)
            onCall();
    }
    std::function<void()> onCall;

private:
    int m_id;
    std::vector<std::pair<int, UiTypes::UiTheme>>& m_journal;
};

class AppThemeAdapterTest : public test::UiTestFixture
{
protected:
    void TearDown() override
    {
        // The listeners are members of the fixture and die with it, so the adapter must not keep
        // their addresses. Removing one that was not added is harmless.
        for (ThemeListener* l : {&a, &b, &c})
            AppThemeAdapter::instance()->removeListener(l);
        test::UiTestFixture::TearDown();
    }

    // Declared before the listeners, which hold a reference to it, so it is destroyed after them.
    std::vector<std::pair<int, UiTypes::UiTheme>> journal;
    ThemeListener a{1, journal};
    ThemeListener b{2, journal};
    ThemeListener c{3, journal};
};

} // namespace

// Runs first in this program (and alone under ctest): the adapter is not configured yet.
TEST_F(AppThemeAdapterTest, ThemeChangesBeforeConfigureArePickedUpByConfigure)
{
    auto* adapter = AppThemeAdapter::instance();
    adapter->addListener(&a);
    EXPECT_EQ(adapter->currentTheme(), UiTypes::Day);
    ui()->setTheme(UiTypes::Night);
    // The adapter does not follow the settings yet: the change to Night reaches neither the
    // listener nor currentTheme until configure, which then notifies exactly once.
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(adapter->currentTheme(), UiTypes::Day);
    adapter->configure(qApp);
    EXPECT_EQ(adapter->currentTheme(), UiTypes::Night);
    EXPECT_EQ(journal, (std::vector<std::pair<int, UiTypes::UiTheme>>{{1, UiTypes::Night}}));
}

TEST_F(AppThemeAdapterTest, ThemeSwitchRebuildsTheSheetAndNotifiesInOrderOnce)
{
    auto* adapter = AppThemeAdapter::instance();
    adapter->configure(qApp);
    adapter->configure(qApp); // a second configure keeps one connection
    // Adds 2, 1, 3, then 1 again and a null. With 3 removed below, 2 and 1 remain, so the expected
    // journal shows the order of adding, not of ids, and no second entry for the duplicate.
    for (ThemeListener* l : {&b, &a, &c, &a, static_cast<ThemeListener*>(nullptr)})
        adapter->addListener(l);
    adapter->removeListener(&c);
    // The address serves only as a pointer value that was never registered; it must be compared,
    // not dereferenced.
    adapter->removeListener(reinterpret_cast<IAppThemeListener*>(&journal)); // unknown: nothing changes
    journal.clear();

    ui()->setTheme(UiTypes::Night);
    EXPECT_EQ(journal, (std::vector<std::pair<int, UiTypes::UiTheme>>{{2, UiTypes::Night}, {1, UiTypes::Night}}));
    const QString dark = qApp->styleSheet();
    EXPECT_TRUE(dark.contains("QWidget { background-color: #141414; color: #aaaaaa; }"));
    EXPECT_TRUE(dark.contains("QLineEdit { border: none; border-bottom: 0.5px solid #777777; color: #FFFFFF; "
                              "selection-background-color: #aaaaaa; selection-color: #000000; }"));
    EXPECT_TRUE(dark.contains("QSplitter::handle:vertical { background-color: #000000; border: none; "
                              "image: url(:/Resources/Icons/splitter_vert_dark.png); margin: 1px; "
                              "max-width: 25px; width: 25px; }"));
    // Counts opening braces, one per rule, so adding or dropping a rule in the sheet means
    // changing this number.
    EXPECT_EQ(dark.count('{'), 42);

    journal.clear();
    ui()->setTheme(UiTypes::Day);
    EXPECT_EQ(journal, (std::vector<std::pair<int, UiTypes::UiTheme>>{{2, UiTypes::Day}, {1, UiTypes::Day}}));
    EXPECT_TRUE(qApp->styleSheet().contains("QWidget { background-color: #F8F8F8; color: #575757; }"));
    EXPECT_TRUE(qApp->styleSheet().contains("QToolTip { background-color: #F8F8F8; color: #242424; font-size: 12px; }"));

    // Repeating the theme leaves the sheet alone.
    qApp->setStyleSheet(QString());
    journal.clear();
    // The sheet was emptied above so that a rebuild would show. Both listeners are called, yet the
    // sheet stays empty.
    adapter->fireEventListener();
    EXPECT_EQ(journal.size(), 2u);
    EXPECT_TRUE(qApp->styleSheet().isEmpty());
}

TEST_F(AppThemeAdapterTest, AListenerMayRemoveListenersWhileBeingNotified)
{
    auto* adapter = AppThemeAdapter::instance();
    adapter->configure(qApp);
    adapter->addListener(&a);
    adapter->addListener(&b);
    adapter->addListener(&c);
    // The listener removes itself in the middle of the round. The first change must still reach
    // all three, so the removal skips nobody; the second reaches only 2 and 3.
    a.onCall = [&] { adapter->removeListener(&a); };
    journal.clear();
    ui()->setTheme(UiTypes::Night);
    EXPECT_EQ(journal.size(), 3u);
    journal.clear();
    ui()->setTheme(UiTypes::Day);
    EXPECT_EQ(journal, (std::vector<std::pair<int, UiTypes::UiTheme>>{{2, UiTypes::Day}, {3, UiTypes::Day}}));
}

TEST_F(AppThemeAdapterTest, NullApplicationIsRefused)
{
    LogCapture log;
    EXPECT_THROW(AppThemeAdapter::instance()->configure(nullptr), std::logic_error);
    // The expected text includes the source path and the function name, so moving or renaming
    // configure changes it.
    EXPECT_TRUE(log.contains("Exception AppThemeAdapter received a null reference occurred @ "
                             "'../../src/views/Adapters/AppThemeAdapter::configure()"));
}

TEST_F(AppThemeAdapterTest, BuiltInFontsAreRegisteredUnderBothFamilyNames)
{
    AppThemeAdapter::instance()->configure(qApp);
    const QStringList families = QFontDatabase().families();
    EXPECT_TRUE(families.contains("Montserrat"));
    EXPECT_TRUE(families.contains("Montserrat Bold"));

    // QFontInfo describes the font actually matched, not the one asked for, so a silent substitute
    // would show up as another family.
    const QFontInfo regular(QFont(QStringLiteral("Montserrat")));
    EXPECT_EQ(regular.family(), "Montserrat");
    EXPECT_EQ(regular.weight(), QFont::Normal);
    // Asked for by family alone (style sheets) and with the bold weight (fonts).
    for (int weight : {-1, int(QFont::Bold)}) {
        // A weight of -1 leaves it unspecified, as does -1 for the size; the bold face must be
        // found by its family name alone.
        const QFontInfo bold(QFont(QStringLiteral("Montserrat Bold"), -1, weight));
        EXPECT_EQ(bold.family(), "Montserrat Bold");
        EXPECT_EQ(bold.styleName(), "Bold");
    }
    // The application font, as every widget gets it.
    QWidget widget;
    // The widget has no font of its own, so it reports what it inherits from the application.
    EXPECT_EQ(QFontInfo(widget.font()).family(), "Montserrat");
}
