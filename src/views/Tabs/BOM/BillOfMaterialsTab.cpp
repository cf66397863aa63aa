/*
 * Lays out the report page, shows a BOMTableModel in its table and hands both buttons to a
 * BillOfMaterialsAdapter. Form::setupUi() builds the widget tree first; the constructor then
 * attaches the model, sets up columns and buttons, and creates the adapter last, because it is
 * given the finished table. A button click goes straight to a slot of the adapter. The theme's
 * colours are not set while building: onAppThemeChanged() writes them, so they appear with its
 * first call.
 */
#include "src/views/Tabs/BOM/BillOfMaterialsTab.h"

#include "src/Utility/ApiChecker.h"
#include "src/data/BOMTableModel.h"
#include "src/data/Logging/DuskwingLogger.h"
#include "src/views/Adapters/BillOfMaterialsAdapter.h"
#include "src/views/GridControl/AppStyleFormatter.h"
#include "src/views/GridControl/MyPropertyButton.h"
#include "src/views/Tabs/TabUtil.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QSpacerItem>
#include <QTableView>
#include <QVBoxLayout>

#include <stdexcept>

namespace orvale {

namespace {

// Given to the logger as the source of an error in place of __FILE__, so the text does not vary
// with the build directory.
const char* const SourceFile = "src/views/Tabs/BOM/BillOfMaterialsTab";

QString Tr(const char* text)
{
    return QCoreApplication::translate("orvale::BillOfMaterialsTab", text);
}

using Rule = std::map<QString, QString>;

// Shared by both buttons so that their focus outlines stay alike. Rule is a std::map, so the pairs
// are held sorted by key and not in written order: "outline" comes before "outline-style".
QString FocusRule(bool light)
{
    return AppStyleFormatter::create("QPushButton:focus",
                                     Rule{{"border", "none"},
                                          {"outline", light ? "1px solid #000000" : "1px solid #FFFFFF"},
                                          {"outline-radius", "10px"},
                                          {"outline-style", "outset"}});
}

} // namespace

// The page's widgets and layouts; the widgets belong to the page through their parents.
struct BillOfMaterialsTab::Form
{
    QGridLayout* gridLayout = nullptr;
    QFrame* bomContentFrame = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    QFrame* optionsFrame = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    MyPropertyButton* buttonCopy = nullptr;
    MyPropertyButton* buttonPreview = nullptr;
    QTableView* tableBomInfo = nullptr;

    // Gives each widget a parent, so Qt deletes the whole tree with the page and destroying Form
    // frees only the pointers. The page holds bomContentFrame, which stacks optionsFrame above the
    // table. The pointers are null until this has run.
    void setupUi(QWidget* page)
    {
        page->setObjectName(QStringLiteral("orvale__BillOfMaterialsTab"));
        page->resize(900, 842);
        page->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        page->setWindowTitle(Tr("Form"));

        gridLayout = new QGridLayout(page);
        gridLayout->setObjectName(QStringLiteral("gridLayout"));
        gridLayout->setSpacing(0);
        gridLayout->setContentsMargins(0, 0, 0, 0);

        bomContentFrame = new QFrame(page);
        bomContentFrame->setObjectName(QStringLiteral("bomContentFrame"));
        verticalLayout = new QVBoxLayout(bomContentFrame);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(25);
        verticalLayout->setContentsMargins(25, 20, 25, 5);

        optionsFrame = new QFrame(bomContentFrame);
        optionsFrame->setObjectName(QStringLiteral("optionsFrame"));
        optionsFrame->setFrameShape(QFrame::Box);
        optionsFrame->setFrameShadow(QFrame::Raised);
        horizontalLayout = new QHBoxLayout(optionsFrame);
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setSpacing(0);
        horizontalLayout->setContentsMargins(0, 0, 0, 0);
        horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        buttonCopy = new MyPropertyButton(optionsFrame);
        buttonCopy->setObjectName(QStringLiteral("buttonCopy"));
        horizontalLayout->addWidget(buttonCopy);
        // The layout's own spacing is 0, so this spacer alone makes the 20-pixel gap between the
        // buttons.
        horizontalLayout->addItem(new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Minimum));
        buttonPreview = new MyPropertyButton(optionsFrame);
        buttonPreview->setObjectName(QStringLiteral("buttonPreview"));
        horizontalLayout->addWidget(buttonPreview);
        verticalLayout->addWidget(optionsFrame);

        tableBomInfo = new QTableView(bomContentFrame);
        tableBomInfo->setObjectName(QStringLiteral("tableBomInfo"));
        tableBomInfo->setMinimumSize(0, 629);
        tableBomInfo->setFrameShape(QFrame::Box);
        tableBomInfo->setFrameShadow(QFrame::Raised);
        verticalLayout->addWidget(tableBomInfo);
        verticalLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

        gridLayout->addWidget(bomContentFrame, 0, 0, 1, 1);

        // The table is last in the order, but the constructor sets it to Qt::NoFocus, so the Tab
        // key does not stop there.
        QWidget::setTabOrder(buttonCopy, buttonPreview);
        QWidget::setTabOrder(buttonPreview, tableBomInfo);
    }
};

BillOfMaterialsTab::BillOfMaterialsTab(QWidget* parent) : QWidget(parent), m_form(std::make_unique<Form>())
{
    try
    {
        m_form->setupUi(this);
        // Replaces the object name that Form::setupUi() gave the page; code that searches by name
        // must use this one.
        setObjectName(QStringLiteral("tabButtonBom"));
        CheckAlloc(m_form->bomContentFrame);

        // A view does not own its model, so the page is made the parent. The model must be set
        // before the header calls below, because header sections exist only once there is a model,
        // and it needs at least four columns, 0 to 3.
        m_model = new BOMTableModel(this);
        QTableView* table = m_form->tableBomInfo;
        table->setModel(m_model);
        table->setColumnWidth(0, 420);
        table->setColumnWidth(1, 249);
        QHeaderView* header = table->horizontalHeader();
        // Columns 0 and 1 start with 669 pixels (420 + 249), column 3 fits its contents and column
        // 2 gets the rest: in a table 850 pixels wide, 181 less the width of column 3.
        header->setSectionResizeMode(2, QHeaderView::Stretch);
        header->setSectionResizeMode(3, QHeaderView::ResizeToContents);
        header->setDefaultAlignment(Qt::AlignCenter);
        header->setObjectName(QStringLiteral("tableBomInfoHeader"));
        table->verticalHeader()->hide();
        table->setSelectionMode(QAbstractItemView::NoSelection);
        table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        table->setFocusPolicy(Qt::NoFocus);

        m_form->buttonCopy->setFixedSize(160, 24);
        m_form->buttonCopy->setText(Tr("Copy to Clipboard"));
        m_form->buttonCopy->setToolTip(Tr("Copy report data to the clipboard in the CSV format"));
        m_form->buttonPreview->setFixedSize(160, 24);
        m_form->buttonPreview->setText(Tr("Preview"));
        m_form->buttonPreview->setToolTip(Tr("Preview as HTML"));

        TabUtil::flattenBorder(m_form->optionsFrame);
        TabUtil::flattenBorder(m_form->tableBomInfo);

        m_adapter = new BillOfMaterialsAdapter(table);
        CheckAlloc(m_adapter);

        connect(m_form->buttonCopy, &QPushButton::clicked, m_adapter, &BillOfMaterialsAdapter::buttonCopyClicked);
        connect(m_form->buttonPreview, &QPushButton::clicked, m_adapter,
                &BillOfMaterialsAdapter::buttonPreviewClicked);
    }
    catch (const std::exception& e)
    {
        DuskwingLogger::instance()->logStdEx(e, SourceFile, "BillOfMaterialsTab", __LINE__);
        // The bare throw keeps the exception's type. The widgets and the model made so far are
        // children of the page and go when its QWidget part is destroyed.
        throw;
    }
}

// Defined here, where Form is complete, because std::unique_ptr needs the full type to delete it.
BillOfMaterialsTab::~BillOfMaterialsTab()
{
    // The adapter goes first, while the table it was given still exists; the table is deleted
    // later, by the QWidget destructor.
    delete m_adapter;
    m_form.reset();
}

void BillOfMaterialsTab::onAppThemeChanged(const UiTypes::UiTheme& theme)
{
    const bool light = theme == UiTypes::Day;

    // The 12-pixel radius is half of the fixed button height of 24, which gives fully round ends;
    // change the two together. Hovering reverses the contrast: in the light theme #000000 on
    // #e0e0e0 becomes #F8F8F8 on #242424.
    m_form->buttonCopy->setStyleSheet(
        AppStyleFormatter::create("QPushButton", Rule{{"background-color", light ? "#e0e0e0" : "#3b3b3b"},
                                                      {"border-radius", "12px"},
                                                      {"color", light ? "#000000" : "#F8F8F8"}}) +
        AppStyleFormatter::create("QPushButton:hover", Rule{{"background-color", light ? "#242424" : "#F8F8F8"},
                                                            {"color", light ? "#F8F8F8" : "#242424"}}) +
        FocusRule(light) +
        AppStyleFormatter::create("QPushButton:pressed", Rule{{"border-style", "offset"}, {"border-width", "4px"}}));

    m_form->buttonPreview->setStyleSheet(
        AppStyleFormatter::create("QPushButton", Rule{{"background-color", light ? "#575757" : "#cccccc"},
                                                      {"border-radius", "12px"},
                                                      {"color", light ? "#F8F8F8" : "#000000"}}) +
        AppStyleFormatter::create("QPushButton:hover", Rule{{"background-color", light ? "#242424" : "#F8F8F8"},
                                                            {"color", light ? "#FFFFFF" : "#000000"}}) +
        FocusRule(light));

    const QString headerBackground = light ? "#cccccc" : "#000000";
    m_form->tableBomInfo->horizontalHeader()->setStyleSheet(
        AppStyleFormatter::create("QHeaderView::section", Rule{{"background-color", headerBackground},
                                                               {"border", "0px solid " + headerBackground},
                                                               {"color", light ? "#575757" : "#aaaaaa"},
                                                               {"font-size", "14px"}}));

    m_form->tableBomInfo->setStyleSheet(
        AppStyleFormatter::create("QTableView", Rule{{"background-color", light ? "#F8F8F8" : "#242424"},
                                                     {"border", "none"},
                                                     {"color", light ? "#575757" : "#aaaaaa"},
                                                     {"font-size", "14px"},
                                                     {"gridline-color", light ? "#cccccc" : "#000000"}}));

    // This rule reaches the page's child widgets too, but a widget's own sheet wins over an
    // inherited one, so the buttons, header and table keep the colours set above.
    setStyleSheet(AppStyleFormatter::create("QWidget", Rule{{"background-color", light ? "#F8F8F8" : "#242424"}}));
}

} // namespace orvale
