#pragma once

#include "src/views/Adapters/IAppThemeListener.h"

#include <QWidget>

#include <memory>

namespace orvale {

class BillOfMaterialsAdapter;
class BOMTableModel;

// The report page: "Copy to Clipboard" and "Preview" above a read-only table of the
// project's bill of materials. It owns the form, the table's model (a Qt child) and the
// adapter, which does all the report work; the main window calls adapter()->load() when
// the page is opened. Restyles itself on theme changes. UI thread only.
class BillOfMaterialsTab : public QWidget, public IAppThemeListener
{
    Q_OBJECT

public:
    // Logs a failure of any building step and throws it again.
    explicit BillOfMaterialsTab(QWidget* parent = nullptr);
    ~BillOfMaterialsTab() override;

    // Rebuilds every style sheet of the page: light for the day theme, dark otherwise.
    void onAppThemeChanged(const UiTypes::UiTheme& theme) override;

    BillOfMaterialsAdapter* adapter() const { return m_adapter; }

private:
    struct Form;

    std::unique_ptr<Form> m_form;
    BOMTableModel* m_model = nullptr;
    BillOfMaterialsAdapter* m_adapter = nullptr;
};

} // namespace orvale
