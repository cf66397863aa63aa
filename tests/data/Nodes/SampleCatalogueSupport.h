#pragma once

// The sample loudspeaker catalogue ("QLA40" of family "QLA", "PS8" of family
// "Point Source"), written by the build into the build folder's "catalogue" folder,
// loaded once into the process-wide catalogue for the tests that place modules.
#include "src/data/Nodes/LoudspeakerNodeFactory.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

namespace orvale::nodes_test {

inline QString SampleCatalogueFolder()
{
    return QDir(QStringLiteral(HALVARD_BINARY_DIR)).filePath(QStringLiteral("catalogue"));
}

// True when the sample models are in the catalogue. The first call loads them.
inline bool LoadSampleCatalogue()
{
    static const bool loaded = [] {
        const QString folder = SampleCatalogueFolder();
        if (!QFileInfo::exists(QDir(folder).filePath(QStringLiteral("QLA40.orv"))))
            return false;
        LoudspeakerNodeFactory::LoadCatalogue(folder.toUtf8().toStdString());
        return !LoudspeakerNodeFactory::instance().getNamesByFamily("QLA").empty();
    }();
    return loaded;
}

// Use as the first statement of a test that needs the sample models.
#define REQUIRE_SAMPLE_CATALOGUE()                                                                                     \
    ASSERT_TRUE(::orvale::nodes_test::LoadSampleCatalogue())                                                           \
        << "the sample catalogue is missing from " << ::orvale::nodes_test::SampleCatalogueFolder().toStdString()      \
        << "; build the sample_catalogue target"

} // namespace orvale::nodes_test
