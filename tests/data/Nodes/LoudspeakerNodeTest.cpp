/*
 * Checks single loudspeaker modules from the catalogue to the saved map and back. The factory
 * looks a model up by name and gives each node its own definition, from which the node reads its
 * physical data. Saving stores the model name, and reading uses that name to look the model up
 * again, so a map can be restored only while the catalogue has the model. The last test covers the
 * step before that, in which data files that cannot be loaded are recorded and logged.
 */
#include "NodesTestSupport.h"
#include "SampleCatalogueSupport.h"

#include "acoustics/loudspeakers/LoudspeakerFactory.h"
#include "src/data/Nodes/LoudspeakerNode.h"
#include "src/data/Nodes/LoudspeakerNodeFactory.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <string>

using namespace orvale;
using orvale::nodes_test::CountLinesEndingWith;
using orvale::test::LogCapture;

namespace {

// Compares whole names, including upper and lower case.
bool Contains(const std::list<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

Node::PropertyMap SavedModule(const std::string& model)
{
    // An unknown model gives no node, and the map then stays empty.
    auto node = LoudspeakerNodeFactory::instance().getLoudspeaker(model);
    Node::PropertyMap map;
    if (node)
        node->ToPropertyMap(map);
    return map;
}

} // namespace

TEST(LoudspeakerNodeFactoryTest, ListsTheCatalogueByFamily)
{
    REQUIRE_SAMPLE_CATALOGUE();
    auto& factory = LoudspeakerNodeFactory::instance();
    EXPECT_TRUE(Contains(factory.getNames(), "QLA40"));
    EXPECT_TRUE(Contains(factory.getNames(), "PS8"));
    EXPECT_TRUE(Contains(factory.getFamilyNames(), "QLA"));
    EXPECT_TRUE(Contains(factory.getFamilyNames(), "Point Source"));
    EXPECT_TRUE(Contains(factory.getNamesByFamily("Point Source"), "PS8"));
    EXPECT_FALSE(Contains(factory.getNamesByFamily("Point Source"), "QLA40"));
    // An unknown family gives an empty list rather than an error.
    EXPECT_TRUE(factory.getNamesByFamily("No such family").empty());
}

// Two requests for one model must not share state: definitions and ids both differ.
TEST(LoudspeakerNodeFactoryTest, EveryNodeGetsADefinitionOfItsOwn)
{
    REQUIRE_SAMPLE_CATALOGUE();
    auto& factory = LoudspeakerNodeFactory::instance();
    auto first = factory.getLoudspeaker("QLA40");
    auto second = factory.getLoudspeaker("QLA40");
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->definition(), second->definition());
    EXPECT_NE(first->id(), second->id());
    // The node is owned by a shared pointer that knows it, so it can take children.
    EXPECT_EQ(first->weak_from_this().lock(), first);

    EXPECT_EQ(factory.getLoudspeaker(""), nullptr);
    // The lookup respects case, so the lower-case spelling finds nothing.
    EXPECT_EQ(factory.getLoudspeaker("qla40"), nullptr);
    EXPECT_EQ(factory.getLoudspeaker("No such model"), nullptr);
}

TEST(LoudspeakerNodeTest, ReadsTheModelFromItsDefinition)
{
    REQUIRE_SAMPLE_CATALOGUE();
    auto node = LoudspeakerNodeFactory::instance().getLoudspeaker("QLA40");
    ASSERT_TRUE(node);
    // The values the sample data file was written with.
    EXPECT_EQ(node->getName(), "QLA40");
    EXPECT_EQ(node->getFamily(), "QLA");
    EXPECT_EQ(node->getDescription(), "Beam-steering column array module, 12 drivers");
    EXPECT_NEAR(node->getWeight(), 14.5, 1e-6);
    EXPECT_NEAR(node->getHeight(), 0.984, 1e-6);
    EXPECT_NEAR(node->getWidth(), 0.18, 1e-6);
    EXPECT_NEAR(node->getDepth(), 0.15, 1e-6);
    // Height runs along z, so the extent of the bounds in z has to equal the height above.
    EXPECT_NEAR(node->getBounds().Max().z - node->getBounds().Min().z, 0.984, 1e-6);
    EXPECT_FALSE(node->getDXFFaces().empty());
    ASSERT_EQ(node->getConnections().size(), 1u);
    EXPECT_GT(node->getBOM().getNumItems(), 0u);
    EXPECT_EQ(node->TypeName(), "LoudspeakerNode");

    // An unmounted module sits at the origin of its cluster.
    EXPECT_DOUBLE_EQ(node->getLocation().z, 0.0);
    // The inverse is checked by multiplying: the product must be the identity, with ones on the
    // diagonal and zeros elsewhere.
    const math::Mat4 product = node->getTransform() * node->getTransformInv();
    for (std::size_t r = 0; r < 4; ++r)
        for (std::size_t c = 0; c < 4; ++c)
            EXPECT_NEAR(product(r, c), r == c ? 1.0 : 0.0, 1e-12);

    // Never a target of picking.
    EXPECT_EQ(node->HitTest(math::Ray(math::Vec3(-5, 0, 0), math::Vec3(1, 0, 0)), math::Mat4(), math::Mat4()),
              nullptr);
}

TEST(LoudspeakerNodeTest, RefusesAnEmptyDefinition)
{
    // A node cannot exist without a definition, so the constructor throws on a null pointer. No
    // catalogue is needed for this.
    EXPECT_THROW(LoudspeakerNode(std::shared_ptr<acoustics::Loudspeaker>()), std::bad_alloc);
}

// Model name and display name are separate: "PS8" selects the catalogue entry, while "Fill left"
// is free text.
TEST(LoudspeakerNodeTest, WritesModelAndFamilyAndReadsThemBack)
{
    REQUIRE_SAMPLE_CATALOGUE();
    auto node = LoudspeakerNodeFactory::instance().getLoudspeaker("PS8");
    ASSERT_TRUE(node);
    node->setName("Fill left");
    node->setTransform(math::Mat4::Translation(math::Vec3(1.5, -2.0, 3.25)));
    Node::PropertyMap map;
    node->ToPropertyMap(map);
    EXPECT_EQ(map.at("LoudspeakerName"), "PS8");
    EXPECT_EQ(map.at("LoudspeakerFamily"), "Point Source");
    EXPECT_EQ(map.at("Name"), "Fill left");
    // Model, family, name and transform are the complete record. A new key would have to be added
    // to this count.
    EXPECT_EQ(map.size(), 4u);

    auto read = std::dynamic_pointer_cast<LoudspeakerNode>(LoudspeakerNode::FromPropertyMap(map));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->getName(), "PS8");
    EXPECT_EQ(read->name(), "Fill left");
    EXPECT_DOUBLE_EQ(read->transform()(2, 3), 3.25);
    // Reading builds a new definition from the catalogue and does not reuse the saved node's.
    EXPECT_NE(read->definition(), node->definition());
    EXPECT_EQ(read->weak_from_this().lock(), read);
}

TEST(LoudspeakerNodeTest, FamilyInTheFileIsNotReadButWrittenFromTheCatalogue)
{
    REQUIRE_SAMPLE_CATALOGUE();
    Node::PropertyMap map = SavedModule("QLA40");
    // Makes the family contradict the model on purpose. The model name decides, and the next save
    // writes the family the catalogue gives for it.
    map["LoudspeakerFamily"] = "Point Source";
    auto read = std::dynamic_pointer_cast<LoudspeakerNode>(LoudspeakerNode::FromPropertyMap(map));
    ASSERT_TRUE(read);
    Node::PropertyMap again;
    read->ToPropertyMap(again);
    EXPECT_EQ(again.at("LoudspeakerFamily"), "QLA");
}

TEST(LoudspeakerNodeTest, UnreadableMapsGiveNoNodeAndSayWhy)
{
    REQUIRE_SAMPLE_CATALOGUE();
    const Node::PropertyMap saved = SavedModule("QLA40");
    // One capture serves the three cases. That works because each check counts its own message, so
    // earlier lines do not disturb it.
    LogCapture log;

    Node::PropertyMap noModel = saved;
    noModel.erase("LoudspeakerName");
    EXPECT_EQ(LoudspeakerNode::FromPropertyMap(noModel), nullptr);
    EXPECT_EQ(CountLinesEndingWith(log, "Unable to read property LoudspeakerName"), 1);

    Node::PropertyMap unknown = saved;
    // The key is present and readable here; only the catalogue lookup fails, which has a message
    // of its own with the model name in it.
    unknown["LoudspeakerName"] = "QLA99";
    EXPECT_EQ(LoudspeakerNode::FromPropertyMap(unknown), nullptr);
    EXPECT_EQ(CountLinesEndingWith(log, "Loudspeaker model QLA99 is not in the catalogue"), 1);

    Node::PropertyMap noTransform = saved;
    noTransform.erase("Transform");
    EXPECT_EQ(LoudspeakerNode::FromPropertyMap(noTransform), nullptr);
    EXPECT_EQ(CountLinesEndingWith(log, "Unable to read property Transform"), 1);
}

// Loads a folder holding two unusable files. Each must appear in the catalogue's error list and in
// the log with the same reason.
TEST(LoudspeakerNodeFactoryTest, LogsEveryRefusedDataFileWithItsReason)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString broken = folder.filePath(QStringLiteral("Broken.orv"));
    {
        // The inner block closes the file at its end, so its contents are written out before the
        // folder is loaded.
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("this is not a zip archive");
    }
    const QString empty = folder.filePath(QStringLiteral("Empty.orv"));
    {
        QFile file(empty);
        // Opening for writing and closing again leaves a file of zero length.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    auto& catalogue = acoustics::LoudspeakerFactory::instance();
    // The catalogue is one shared instance and its error list grows with each load, so only
    // entries from this position onwards belong to this test.
    const std::size_t before = catalogue.getLoadErrors().size();
    LogCapture log;
    LoudspeakerNodeFactory::LoadCatalogue(folder.path().toUtf8().toStdString());

    const auto& errors = catalogue.getLoadErrors();
    ASSERT_EQ(errors.size(), before + 2);
    for (std::size_t i = before; i < errors.size(); ++i) {
        // With an empty reason the log check below could still match, so the reason is checked
        // first.
        ASSERT_FALSE(errors[i].reason.empty());
        EXPECT_EQ(CountLinesEndingWith(log, "Unable to load loudspeaker file " + errors[i].path + ": "
                                                + errors[i].reason),
                  1);
    }
    // Only this load's refusals are reported.
    const auto lines = log.lines();
    // Counts the messages over the whole capture. Reporting the full error list again would give
    // more than two if earlier loads had left entries.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("Unable to load loudspeaker file") != std::string::npos; }),
              2);
}
