#pragma once

#include "src/views/Adapters/IAppThemeListener.h"

#include <QFileInfo>
#include <QFrame>
#include <QString>

#include <memory>

namespace orvale {

// One square tile of the start page: the OPEN tile, which asks for a project file, or a
// recent-project tile showing a file's base name and how long ago it was last changed.
// The inner proxy button is the only clickable part: a mouse press, Return, Enter or
// Space on an active tile clicks it 50 ms later (the tile shrinks a little meanwhile),
// and its click emits onOpenFileButtonClicked. A tile is active while its focus policy
// is not no-focus: the OPEN tile always, a recent tile while it shows a file. Belongs
// to the start page's form; UI thread only.
class OpenFileButton : public QFrame, public IAppThemeListener
{
    Q_OBJECT

public:
    enum ButtonType : int
    {
        OpenFile = 0,
        RecentFile = 1
    };
    Q_ENUM(ButtonType)

    explicit OpenFileButton(QWidget* parent = nullptr);
    ~OpenFileButton() override;

    // Clears both labels; an OPEN tile then reads "OPEN" / "saved" and is active, a
    // recent tile stays inactive until it is given a file. Does not restyle.
    void setButtonType(ButtonType const& type);
    ButtonType buttonType() const { return m_buttonType; }

    // Shows the file on a recent tile (an empty file blanks and disables the tile);
    // ignored on the OPEN tile.
    void setRecentFile(QFileInfo const& file);
    QFileInfo recentFile() const { return m_file; }

    // The age text of a day count: "today", "yesterday", "%1 days ago", ... "%1 months
    // ago". A negative count (a file dated in the future) reads "today".
    static QString formatTime(int days);

    // Restyles for the stored theme and hover state, the tile's activity and the focus
    // state given.
    void handleApplyingAppTheme(bool hasFocus);

    void onAppThemeChanged(UiTypes::UiTheme const& theme) override;

    QString recentFileLabelText() const;
    QString timeLabelText() const;

signals:
    void onOpenFileButtonClicked(OpenFileButton::ButtonType const& t, QFileInfo const& fileToOpen);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool isActive() const { return focusPolicy() != Qt::NoFocus; }
    void scheduleClick();
    void showPressed();

    struct Form;
    std::unique_ptr<Form> m_form;
    bool m_light = false;
    ButtonType m_buttonType = OpenFile;
    QFileInfo m_file;
    bool m_hover = false;
};

} // namespace orvale
