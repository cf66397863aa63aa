#pragma once

#include "src/views/Adapters/AdapterBase.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

class QTableView;

namespace orvale {

class BOMTableModel;

// The report's controller: collects the bill of materials of every loudspeaker in
// the project's venue into the table's model and exports the report as text on the
// clipboard or as an HTML page opened in the default browser.
//
// Its Qt parent must be the report's QTableView, whose model must be a BOMTableModel;
// the adapter owns neither (the view owns the adapter). UI thread only.
class BillOfMaterialsAdapter : public AdapterBase
{
    Q_OBJECT

public:
    // Throws std::logic_error "Expected resource not created or set properly" (logged)
    // when parent is not a table view with a BOMTableModel.
    explicit BillOfMaterialsAdapter(QObject* parent);
    ~BillOfMaterialsAdapter() override;

    // Collects the bill of materials of the venue's loudspeakers in tree order into
    // the model and refreshes the report's title and project texts. A line met again
    // adds its quantity to the line met first. Without a venue root the report stays
    // as it was (logged).
    void load();

    // Reloads, then puts the report on the clipboard as tab-separated text.
    void buttonCopyClicked();
    // Reloads, then writes the report as "Report Preview.html" into a private
    // temporary folder and opens it with the desktop's handler for local files; a
    // page that cannot be written is reported through the warning box.
    void buttonPreviewClicked();

    // The report page (UTF-8) from the model and texts as they stand, without reloading.
    QByteArray formatAsHtml() const;
    // The text with "&", "<" and ">" replaced by their character references.
    static QByteArray convertStringToHtml(const QByteArray& text);

private:
    QString clipboardText() const;

    QPointer<QTableView> m_view;
    QPointer<BOMTableModel> m_model;
    QString m_title;
    QString m_designer;
    QString m_version;
    QString m_venue;
    QString m_notes;
};

} // namespace orvale
