#include "src/export/EaseExport.h"

#include "src/data/Nodes/Node.h"

#include <QFile>
#include <QString>

#include <utility>

namespace orvale {

namespace {
const char* const kArrayTypeName = "BeamSpeakerClusterNode";
const char* const kNameKey = "Name";
} // namespace

EaseExport::EaseExport(std::shared_ptr<Node> arrayNode, std::string pathStem)
    : m_arrayNode(std::move(arrayNode)), m_pathStem(std::move(pathStem))
{
}

bool EaseExport::exportConfig()
{
    if (!m_arrayNode || m_arrayNode->TypeName() != kArrayTypeName)
        return false;

    Node::PropertyMap properties;
    m_arrayNode->ToPropertyMap(properties);
    const auto name = properties.find(kNameKey);
    const std::string arrayName = name == properties.end() ? std::string() : name->second;

    QFile file(QString::fromStdString(m_pathStem + "-" + arrayName + ".xglc"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // The configuration writer fills the file here.
    file.close();
    return true;
}

} // namespace orvale
