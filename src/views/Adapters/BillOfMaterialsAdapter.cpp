/*
 * Collects the parts of all loudspeakers in the project into one bill of materials and offers it
 * as clipboard text or as an HTML preview. Both button handlers call load first, which fills the
 * table model and copies the project details into members. clipboardText and formatAsHtml then
 * read only the model and those members, so their output is as current as the last load.
 */
#include "src/views/Adapters/BillOfMaterialsAdapter.h"

#include "src/Utility/ApiChecker.h"
#include "src/Utility/BaseFileName.h"
#include "src/Utility/WarningMessageBox.h"
#include "src/data/BOMTableModel.h"
#include "src/data/File/SafeFileWriter.h"
#include "src/data/Logging/DuskwingLogger.h"
#include "src/data/Nodes/LoudspeakerNode.h"
#include "src/data/Nodes/TreeIterT.h"
#include "src/data/Nodes/Venue.h"
#include "src/data/Project/ProjectDefinition.h"
#include "src/data/Project/ProjectSettings.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace orvale {

namespace {

QString FromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.c_str());
}

// The folder of the report preview: private to this process and removed when it exits.
const QTemporaryDir& PreviewFolder()
{
    static const QTemporaryDir folder;
    return folder;
}

} // namespace

// The parent must be a QTableView that already has its BOMTableModel set. With another type, or
// with no model yet, qobject_cast yields null and that is what CheckAlloc receives.
BillOfMaterialsAdapter::BillOfMaterialsAdapter(QObject* parent) : AdapterBase(parent)
{
    auto* view = qobject_cast<QTableView*>(parent);
    CheckAlloc(view);
    auto* model = qobject_cast<BOMTableModel*>(view->model());
    CheckAlloc(model);
    m_view = view;
    m_model = model;
}

BillOfMaterialsAdapter::~BillOfMaterialsAdapter() = default;

void BillOfMaterialsAdapter::load()
{
    ProjectDefinition* project = ProjectDefinition::instance();
    const std::shared_ptr<Node> root = project->venue() ? project->venue()->root() : nullptr;
    // Leaving here keeps the table, title and project details of the previous load.
    if (!root)
    {
        DuskwingLogger::instance()->logStdEx(std::runtime_error("Venue Root Node was null"), __FILE__, "load",
                                             __LINE__);
        return;
    }

    // Quantities are summed: a model that lists a part twice needs two per module.
    std::vector<acoustics::BOMInfo> lines;
    for (TreeIterT<Node> it(root); !it.AtEnd(); ++it)
    {
        // The tree holds other kinds of node as well; the cast yields null for them and they are
        // passed over.
        const auto* loudspeaker = dynamic_cast<const LoudspeakerNode*>(it.current().get());
        if (!loudspeaker)
            continue;
        const acoustics::BOM bom = loudspeaker->getBOM();
        for (std::uint32_t i = 0; i < bom.getNumItems(); ++i)
        {
            const acoustics::BOMInfo& line = bom.getItemRef(i);
            // Lines are matched by the equality of BOMInfo. Two loudspeakers that each list the
            // same part with a count of 2 end up as one line with 4. The linear search keeps parts
            // in the order in which the tree first meets them.
            auto found = std::find(lines.begin(), lines.end(), line);
            if (found == lines.end())
                lines.push_back(line);
            else
                found->setCount(found->getCount() + line.getCount());
        }
    }
    acoustics::BOM collected;
    for (const acoustics::BOMInfo& line : lines)
        collected.addItem(line); // the lines are distinct, so each keeps its quantity
    if (m_model)
        m_model->load(collected);

    m_title = baseFileName(project->fileName());
    // Without a file name the title depends on whether the project has been changed:
    // "UntitledProject" if so, otherwise "Halvard".
    if (m_title.isEmpty())
        m_title = project->fileModified() ? tr("UntitledProject") : tr("Halvard");
    const ProjectSettings* settings = project->projectSettings();
    m_designer = settings->designer();
    m_venue = settings->venue();
    m_version = settings->version();
    m_notes = settings->notes();
}

// Tabs part the cells and line feeds the rows, so a spreadsheet can take the text over as columns.
// Without a model the text ends after the column headings.
QString BillOfMaterialsAdapter::clipboardText() const
{
    const QChar tab = QLatin1Char('\t');
    const QChar lineEnd = QLatin1Char('\n');
    QString text = m_title + lineEnd;
    text += tr("Venue:") + tab + m_venue + lineEnd;
    text += tr("Designer:") + tab + m_designer + lineEnd;
    text += tr("Version:") + tab + m_version + lineEnd;
    text += tr("Notes:") + tab + m_notes + lineEnd + lineEnd;
    text += QStringLiteral("ITEM\tSKU\tDESCRIPTION\tQUANTITY\n");
    if (!m_model)
        return text;
    for (unsigned i = 0; i < m_model->numberOfBomInfoObjects(); ++i)
    {
        const acoustics::BOMInfo& line = m_model->getBomInfo(i);
        text += FromUtf8(line.getName()) + tab + FromUtf8(line.getSKU()) + tab + FromUtf8(line.getDescription()) + tab
                + QString::number(line.getCount()) + lineEnd;
    }
    return text;
}

void BillOfMaterialsAdapter::buttonCopyClicked()
{
    // Exceptions end here in the log, so the caller gets no sign of a failed copy.
    try
    {
        load();
        QClipboard* clipboard = QGuiApplication::clipboard();
        CheckAlloc(clipboard);
        clipboard->setText(clipboardText(), QClipboard::Clipboard);
    }
    catch (const std::exception& e)
    {
        DuskwingLogger::instance()->logStdEx(e, __FILE__, "buttonCopyClicked", __LINE__);
    }
    catch (...)
    {
        DuskwingLogger::instance()->logUnkEx(__FILE__, "buttonCopyClicked", __LINE__);
    }
}

void BillOfMaterialsAdapter::buttonPreviewClicked()
{
    load();
    const QTemporaryDir& folder = PreviewFolder();
    // The file name is the same for each preview, so the folder does not fill up with reports. An
    // invalid folder gives an empty path, which serves below as the mark of failure.
    const QString path = folder.isValid() ? folder.path() + QDir::separator() + tr("Report Preview.html") : QString();
    QString reason = QStringLiteral("no temporary folder");
    // With an empty path the && skips the write, and the reason keeps its initial text for the
    // log. Otherwise the writer is handed the reason to fill in.
    const bool written = !path.isEmpty() && SafeFileWriter::Write(path, formatAsHtml(), &reason) ==
                                                SafeFileWriter::Outcome::Written;
    if (!written)
    {
        DuskwingLogger::instance()->log(LogLevel::Error,
                                        QStringLiteral("Report preview %1 not written: %2").arg(path, reason));
        showWarningMessageBox(tr("Failed to preview the Bill of Materials"), tr("Failed Preview"));
        return;
    }
    // Reached only after a complete write, so a failed attempt never opens an older report.
    openLocalFileOrWarn(path, tr("Failed Preview"));
}

QByteArray BillOfMaterialsAdapter::formatAsHtml() const
{
    // Goes through UTF-8, matching the charset declared in the page head.
    const auto escaped = [](const QString& text) { return convertStringToHtml(text.toUtf8()); };
    const auto projectLine = [&escaped](const QString& label, const QString& value) {
        return "<span>" + label.toUtf8() + "</span> &nbsp;" + escaped(value) + "<br/>\n";
    };

    QByteArray page = "<!doctype html>\n";
    page += "<html> <head> <meta charset='utf-8'> </head> <body  style='font-family: \"Montserrat\", Montserrat, "
            "serif'>\n";
    page += "<h1 style='text-align: center'> " + escaped(m_title) + "</h1>\n";
    page += "<br/>\n";
    page += projectLine(tr("Venue:"), m_venue);
    page += projectLine(tr("Designer:"), m_designer);
    page += projectLine(tr("Version:"), m_version);
    page += projectLine(tr("Notes:"), m_notes);
    page += "<br/>\n";
    page += "<table style='border-collapse: collapse; border: 1px solid black; width: 99%;'>\n";

    // One opening tag per column, in the order name, SKU, description, quantity that the rows
    // below follow. A further column needs an entry here, a higher loop limit and a cell in each
    // row.
    static const char* const kHeaderCells[] = {"<th style='border: 1px solid black; width: 100px;'>",
                                               "<th style='border: 1px solid black; width: 100px;'>",
                                               "<th style='border: 1px solid black;'>",
                                               "<th style='border: 1px solid black; width: 50px;'>"};
    page += "<tr style='background-color: black; color: white;'>";
    for (int column = 0; column < 4; ++column)
    {
        // Without a model the headings are empty, but the four cells are still written and the
        // table keeps its shape.
        const QString header = m_model ? m_model->headerData(column, Qt::Horizontal).toString() : QString();
        page += kHeaderCells[column] + escaped(header) + "</th>";
    }
    page += "</tr>\n";

    const unsigned count = m_model ? m_model->numberOfBomInfoObjects() : 0;
    for (unsigned i = 0; i < count; ++i)
    {
        // The three texts are escaped because they may contain markup characters; the quantity is
        // a plain number and needs none.
        const acoustics::BOMInfo& line = m_model->getBomInfo(i);
        page += "<tr>";
        page += "<td style='border: 1px solid black; width: 100px;'>" + escaped(FromUtf8(line.getName())) + "</td>";
        page += "<td style='border: 1px solid black; width: 150px'>" + escaped(FromUtf8(line.getSKU())) + "</td>";
        page += "<td style='border: 1px solid black;'>" + escaped(FromUtf8(line.getDescription())) + "</td>";
        page += "<td style='text-align: center; border: 1px solid black; width: 50px;'>"
                + QByteArray::number(line.getCount()) + "</td>";
        page += "</tr>\n";
    }
    page += "</table>\n";
    page += "</body> </html>\n";
    return page;
}

// Works in a single pass, so the ampersand of a replacement is not escaped again: "A<B & C"
// becomes "A&lt;B &amp; C". Going byte by byte does not harm UTF-8, whose multi-byte characters
// contain no ASCII bytes. Quotation marks stay as they are, so the result suits element text, not
// attribute values.
QByteArray BillOfMaterialsAdapter::convertStringToHtml(const QByteArray& text)
{
    QByteArray out;
    // A lower bound only; the array grows when characters are replaced.
    out.reserve(text.size());
    for (const char c : text)
    {
        switch (c)
        {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace orvale
