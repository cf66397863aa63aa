#include "src/views/GridControl/IconRenderer.h"

#include "src/data/Logging/DuskwingLogger.h"
#include "src/views/GridControl/IconPropertyImpl.h"

#include <QFile>
#include <QPixmap>

#include <stdexcept>

// The icon images are generated into a resource of the static application library;
// nothing else references its initialiser, so it is pulled in here.
static void InitIconResources()
{
    Q_INIT_RESOURCE(Icons);
}

namespace orvale {

namespace {

const char* const SourceFile = "../../src/views/GridControl/IconRenderer";

const char* const kFolder = ":/Resources/Icons/";

const std::map<int, const char*> kTypeStems = {
    {IconRenderer::AddSurface, "AddSurface_"},
    {IconRenderer::DuplicateSurface, "DuplicateSurface_"},
    {IconRenderer::AddSpeaker, "AddSpeaker_"},
    {IconRenderer::DuplicateSpeaker, "DuplicateSpeaker_"},
    {IconRenderer::Undo, "Undo_"},
    {IconRenderer::Redo, "Redo_"},
    {IconRenderer::RemoveEntity, "RemoveEntity_"},
    {IconRenderer::LinkViews, "LinkViews_"},
    {IconRenderer::ZoomToFit, "ZoomToFit_"},
    {IconRenderer::ColorPicker, "ColorPicker_"},
    {IconRenderer::TransparentEntity, "TransparentEntity_"},
    {IconRenderer::VisibleEntity, "VisibleEntity_"},
    {IconRenderer::MuteSpeaker, "MuteSpeaker_"},
    {IconRenderer::LockEntity, "LockEntity_"},
    {IconRenderer::Hamburger, "Hamburger_"}};

const std::map<int, const char*> kThemeStems = {{UiTypes::Day, "Light_"}, {UiTypes::Night, "Dark_"}};

const std::map<int, const char*> kModeStems = {
    {QIcon::Normal, "Normal_"}, {QIcon::Disabled, "Disabled_"}, {QIcon::Active, "Active_"}, {QIcon::Selected, "Selected_"}};

const std::map<int, const char*> kStateStems = {{QIcon::On, "On.png"}, {QIcon::Off, "Off.png"}};

QString stem(const std::map<int, const char*>& table, int value)
{
    const auto it = table.find(value);
    return it == table.end() ? QString() : QString::fromLatin1(it->second);
}

[[noreturn]] void fail(const std::string& text, int line)
{
    const std::logic_error error(text);
    DuskwingLogger::instance()->logStdEx(error, SourceFile, "addFile", line);
    throw error;
}

} // namespace

IconRenderer::IconRenderer()
{
    static const bool initialised = [] {
        InitIconResources();
        return true;
    }();
    (void)initialised;
}

IconRenderer::~IconRenderer() = default;

QString IconRenderer::resourcePath(IconType type, UiTypes::UiTheme theme, QIcon::Mode mode, QIcon::State state)
{
    return QString::fromLatin1(kFolder) + stem(kTypeStems, type) + stem(kThemeStems, theme) + stem(kModeStems, mode)
           + stem(kStateStems, state);
}

void IconRenderer::addFile(IconType type, const UiTypes::UiTheme& theme, QIcon::Mode mode, QIcon::State state)
{
    const QString path = resourcePath(type, theme, mode, state);
    if (!QFile::exists(path))
        fail(path.toStdString() + " Icon filename specified was not found", __LINE__);
    // The image is read as a pixmap, not through a file-backed QIcon, whose pixmaps for
    // the disabled and active modes would be the style's greyed or tinted versions.
    const QPixmap pixmap(path);
    if (pixmap.isNull())
        fail("Icon filename was invalid", __LINE__);
    m_icons[theme].addPixmap(pixmap, mode, state);
}

void IconRenderer::drawIcon(IconPropertyImpl* button, QIcon::Mode mode, QIcon::State state) const
{
    if (button == nullptr || m_icons.empty())
        return;
    const auto it = m_icons.find(m_theme);
    if (it == m_icons.end())
        return;
    const QList<QSize> sizes = it->second.availableSizes(QIcon::Normal, QIcon::Off);
    if (sizes.isEmpty())
        return;
    const QSize size = sizes.first();
    const QPixmap pixmap = it->second.pixmap(size, mode, state);
    // The button paints its icon in the mode of its own state (a disabled button asks
    // for the Disabled mode): giving the chosen image for every mode and state keeps
    // the style from altering it.
    QIcon icon;
    for (QIcon::Mode m : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected})
        for (QIcon::State s : {QIcon::On, QIcon::Off})
            icon.addPixmap(pixmap, m, s);
    button->setFixedSize(size);
    button->setIcon(icon);
    button->setIconSize(size);
}

bool IconRenderer::hasDefinitions() const
{
    return m_icons.count(UiTypes::Day) > 0 && m_icons.count(UiTypes::Night) > 0;
}

void IconRenderer::onAppThemeChanged(const UiTypes::UiTheme& theme)
{
    m_theme = theme;
}

} // namespace orvale
