#pragma once

#include <QDialog>
#include <QString>

#include <memory>

namespace orvale {

// The diagnostics window: the log lines of the running program, newest at the top, at
// most 5000 of them. The user can pause the list (lines arriving while paused are
// dropped), and while paused copy it to the clipboard or clear it. Fed by the logging
// facade's logEventRx, and only while visible; the lines arrive as queued calls on the
// UI thread. A top-level window that does not keep the application running. UI thread
// only.
class DiagnosticDialog : public QDialog
{
    Q_OBJECT

public:
    explicit DiagnosticDialog(QWidget* parent = nullptr);
    ~DiagnosticDialog() override;

    // Showing connects the window to the log feed (once, however often it is shown);
    // hiding disconnects it.
    void setVisible(bool visible) override;

private slots:
    void handleRxLogEvent(QString msg);
    void btnPauseClicked();
    void btnCopyClicked();
    void btnClearClicked();
    void btnCloseClicked();
    // True for paused: the pause button reads "Resume" and Copy and Clear are enabled.
    void enablePausedControls(bool isEnabled);

private:
    struct Form;
    std::unique_ptr<Form> m_form;
    int m_maxRowCount = 0;
};

} // namespace orvale
