/*
 * Puts the tree's node type on top of the process-wide acoustics catalogue. The factory itself
 * holds no data: its constructor fills the catalogue, and its queries go straight to it. Since
 * those queries need an instance, and only instance() can create one, the default folder has been
 * loaded before the first of them runs.
 */
#include "src/data/Nodes/LoudspeakerNodeFactory.h"

#include "acoustics/loudspeakers/Loudspeaker.h"
#include "acoustics/loudspeakers/LoudspeakerFactory.h"
#include "src/data/Logging/DuskwingLogger.h"
#include "src/data/Nodes/LoudspeakerNode.h"

#include <QDir>
#include <QStandardPaths>
#include <QString>

namespace orvale {

LoudspeakerNodeFactory& LoudspeakerNodeFactory::instance()
{
    // Built on the first call, once even if threads race. LoadCatalogue runs during that
    // construction, so it must not call instance() itself.
    static LoudspeakerNodeFactory factory;
    return factory;
}

LoudspeakerNodeFactory::LoudspeakerNodeFactory()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QDir::separator()
                           + QStringLiteral("Loudspeakers");
    LoadCatalogue(folder.toUtf8().toStdString());
}

void LoudspeakerNodeFactory::LoadCatalogue(const std::string& folder)
{
    acoustics::LoudspeakerFactory& catalogue = acoustics::LoudspeakerFactory::instance();
    // The catalogue keeps the refusals of every load; only this load's are new.
    const std::size_t known = catalogue.getLoadErrors().size();
    catalogue.initialize(folder);
    const auto& errors = catalogue.getLoadErrors();
    // With 2 refusals known before and 5 in the list now, entries 2, 3 and 4 are logged.
    for (std::size_t i = known; i < errors.size(); ++i) {
        DuskwingLogger::instance()->log(LogLevel::Error,
                                        QStringLiteral("Unable to load loudspeaker file %1: %2")
                                            .arg(QString::fromStdString(errors[i].path),
                                                 QString::fromStdString(errors[i].reason)));
    }
}

std::list<std::string> LoudspeakerNodeFactory::getNames() const
{
    return acoustics::LoudspeakerFactory::instance().getNames();
}

std::list<std::string> LoudspeakerNodeFactory::getFamilyNames() const
{
    return acoustics::LoudspeakerFactory::instance().getFamilyNames();
}

std::list<std::string> LoudspeakerNodeFactory::getNamesByFamily(const std::string& family) const
{
    return acoustics::LoudspeakerFactory::instance().getNamesByFamily(family);
}

std::shared_ptr<LoudspeakerNode> LoudspeakerNodeFactory::getLoudspeaker(const std::string& name) const
{
    // An unknown name must stop here, because the node's constructor throws on an empty
    // definition.
    std::shared_ptr<acoustics::Loudspeaker> definition = acoustics::LoudspeakerFactory::instance().getLoudspeaker(name);
    if (!definition)
        return nullptr;
    return std::make_shared<LoudspeakerNode>(definition);
}

} // namespace orvale
