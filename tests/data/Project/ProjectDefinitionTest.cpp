/*
 * Checks how the project document keeps its file name, modified flag and recent file list in step
 * while it is saved, loaded, cleared and edited, and what the array export writes. SignalLog
 * records the document's events, and most tests compare that record with the exact sequence
 * expected, so an extra event fails as surely as a missing one. Edits reach the flag by two paths:
 * commands through the undo stack, and settings changed directly on the document. Each take()
 * empties the record, so the order of actions and takes decides which events a check covers.
 */
#include "Nodes/ArrayNodesTestSupport.h"
#include "support/ProjectFixture.h"

#include "src/data/Commands/GenericFunctorCommand.h"
#include "src/data/Nodes/QuadNode.h"
#include "src/data/Project/ProjectSettings.h"
#include "support/LogCapture.h"
#include "support/ReadOnlyFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace orvale;
using orvale::project_test::ProjectFixture;

namespace {

// Records the document's events, in order.
class SignalLog
{
public:
    // The functions store into this object, so it must stay at its address and alive while
    // connected. They run directly within the emitting call, which puts the names in the order of
    // emission.
    explicit SignalLog(ProjectDefinition* d)
    {
        QObject::connect(d, &ProjectDefinition::fileNameChanged, [this] { names.push_back("name"); });
        QObject::connect(d, &ProjectDefinition::fileModifiedChanged, [this] { names.push_back("modified"); });
        QObject::connect(d, &ProjectDefinition::recentFilesChanged, [this] { names.push_back("recent"); });
    }
    // Removes all connections from the document's signals and not just the three made here, so a
    // test should keep one log at a time. It also prevents a later event from writing into a
    // destroyed log.
    ~SignalLog() { QObject::disconnect(ProjectDefinition::instance(), nullptr, nullptr, nullptr); }

    // Swapping leaves the record empty, so the next call returns only what happened in between.
    std::vector<std::string> take()
    {
        std::vector<std::string> out;
        out.swap(names);
        return out;
    }

    std::vector<std::string> names;
};

using Names = std::vector<std::string>;

// An undoable edit that names a surface.
void Rename(const std::shared_ptr<QuadNode>& quad, const std::string& name)
{
    // The old name is read before the command runs, since undo needs it. Both functions hold the
    // shared pointer, so the surface lives as long as the command that refers to it.
    const std::string old = quad->name();
    CommandProcessor::Instance()->Execute(GenericFunctorCommand(
        "Rename", [quad, name] { quad->setName(name); }, [quad, old] { quad->setName(old); }));
}

std::shared_ptr<QuadNode> MakeQuad(const std::string& name)
{
    return std::make_shared<QuadNode>(name, math::Vec3(0, 0, 0), math::Vec3(1, 0, 0), math::Vec3(1, 1, 0),
                                      math::Vec3(0, 1, 0), QColor(1, 2, 3, 255), 1.0, 0.0);
}

// A beam-steering array of one module of the sample catalogue, for the export entry.
std::shared_ptr<Node> MakeArray(const std::string& name)
{
    return nodes_test::NewArray(name, 1);
}

} // namespace

TEST_F(ProjectFixture, SavingTakesThePathOnlyOnceTheFileIsWritten)
{
    SignalLog events(document());
    document()->projectSettings()->setDesigner("Ada");
    EXPECT_TRUE(document()->fileModified());
    EXPECT_EQ(events.take(), (Names{"modified"}));

    const QString file = path("hall.at");
    ASSERT_TRUE(document()->Save(file));
    EXPECT_EQ(events.take(), (Names{"name", "modified", "recent"}));
    EXPECT_EQ(document()->fileName(), file);
    EXPECT_FALSE(document()->fileModified());
    EXPECT_EQ(ProjectDefinition::recentFileList(), QStringList{file});
    // Kept to show later that failed saves leave the file's bytes alone.
    const QByteArray saved = readFile(file);

    // A save that cannot write leaves the document modified, its file name and the
    // old file as they were.
    document()->projectSettings()->setDesigner("Bea");
    // Discards the event of the designer change, so the check for no events further down covers
    // the failed saves alone.
    events.take();
    // The parent folder does not exist, and the save is expected to fail instead of creating it.
    const QString elsewhere = path("missing folder/hall.at");
    EXPECT_FALSE(document()->Save(elsewhere));
    EXPECT_TRUE(document()->fileModified());
    EXPECT_EQ(document()->fileName(), file);
    EXPECT_FALSE(QFileInfo::exists(elsewhere));
    {
        test::ReadOnlyFolder readOnly(folder());
        // Where the folder cannot be made read-only the two checks are left out. The inner block
        // ends the restriction before the later save that has to succeed in the same folder.
        if (readOnly.isReadOnly())
        {
            EXPECT_FALSE(document()->Save());
            EXPECT_FALSE(document()->Save(path("new.at")));
        }
    }
    EXPECT_TRUE(document()->fileModified());
    EXPECT_EQ(document()->fileName(), file);
    EXPECT_EQ(readFile(file), saved);
    EXPECT_TRUE(events.take().empty());
    EXPECT_EQ(ProjectDefinition::recentFileList(), QStringList{file});

    ASSERT_TRUE(document()->Save());
    EXPECT_FALSE(document()->fileModified());
    // The file now holds the designer "Bea" where the kept bytes have "Ada", which proves that the
    // save without a path really wrote.
    EXPECT_NE(readFile(file), saved);

    // An untitled project has nowhere to go.
    document()->clear(true);
    EXPECT_FALSE(document()->Save());
    EXPECT_TRUE(document()->fileModified());
}

TEST_F(ProjectFixture, TheRecentFileListKeepsTheLastFiveNewestFirst)
{
    QStringList files;
    // One file more than the list keeps, saved in order, so project1.at, which is files[0], drops
    // out.
    for (int i = 1; i <= 6; ++i)
    {
        files.append(path(QString("project%1.at").arg(i)));
        ASSERT_TRUE(document()->Save(files.back()));
    }
    const QStringList lastFive = {files[5], files[4], files[3], files[2], files[1]};
    EXPECT_EQ(ProjectDefinition::recentFileList(), lastFive);

    ASSERT_TRUE(document()->Save(files[2]));
    // Saving a file that is already listed moves it to the front without a second entry: the third
    // place is vacated, the others keep their order, and files[1] stays as the fifth.
    EXPECT_EQ(ProjectDefinition::recentFileList(), (QStringList{files[2], files[5], files[4], files[3], files[1]}));

    // A loaded file moves to the front as well.
    ASSERT_TRUE(document()->Load(files[1]));
    EXPECT_EQ(ProjectDefinition::recentFileList().front(), files[1]);

    // A deleted file is not offered, but stays in the store until pruned.
    ASSERT_TRUE(QFile::remove(files[4]));
    EXPECT_EQ(ProjectDefinition::recentFileList(), (QStringList{files[1], files[2], files[5], files[3]}));
    // The offered list leaves out files that do not exist, while the stored one still counts the
    // deleted file.
    EXPECT_EQ(StoredRecentFiles().size(), 5);

    // A file that fails to load leaves the list.
    SignalLog events(document());
    {
        // The inner block closes the file, and thereby flushes it, before the load reads it.
        QFile broken(files[5]);
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
        broken.write("not a project");
    }
    EXPECT_FALSE(document()->Load(files[5]));
    EXPECT_FALSE(StoredRecentFiles().contains(files[5]));
    EXPECT_EQ(ProjectDefinition::recentFileList(), (QStringList{files[1], files[2], files[3]}));
    // No "modified" event, because the document was clean before the failed load and is clean
    // after it. The name changes since the failure clears the one taken from files[1].
    EXPECT_EQ(events.take(), (Names{"name", "recent"}));
}

TEST_F(ProjectFixture, TheModifiedFlagFollowsUndoRedoAndSettings)
{
    auto quad = MakeQuad("Stage");
    root()->AddChild(quad);
    // Created after the surface is added, so the record starts with the first rename.
    SignalLog events(document());

    Rename(quad, "Main stage");
    EXPECT_TRUE(document()->fileModified());
    CommandProcessor::Instance()->GetUndoStack()->undo();
    EXPECT_FALSE(document()->fileModified());
    CommandProcessor::Instance()->GetUndoStack()->redo();
    EXPECT_TRUE(document()->fileModified());
    // One event for each turn of the flag: the edit sets it, undo returns to the clean state, redo
    // leaves it again.
    EXPECT_EQ(events.take(), (Names{"modified", "modified", "modified"}));

    const QString file = path("stage.at");
    ASSERT_TRUE(document()->Save(file));
    EXPECT_FALSE(document()->fileModified());
    CommandProcessor::Instance()->GetUndoStack()->undo(); // back behind the saved state
    EXPECT_TRUE(document()->fileModified());
    CommandProcessor::Instance()->GetUndoStack()->redo();
    EXPECT_FALSE(document()->fileModified());

    // A settings change marks the project modified until the next save; an SPL
    // display setting that emits nothing does not.
    document()->projectSettings()->setSplLowValue(70.0);
    EXPECT_FALSE(document()->fileModified());
    document()->projectSettings()->setTemperature(18.0);
    EXPECT_TRUE(document()->fileModified());
    CommandProcessor::Instance()->GetUndoStack()->undo();
    CommandProcessor::Instance()->GetUndoStack()->redo();
    EXPECT_FALSE(document()->fileModified()); // the undo stack is clean again

    // Loading runs every settings setter and still leaves a clean project.
    document()->projectSettings()->setTemperature(30.0);
    ASSERT_TRUE(document()->Save(file));
    // Puts the document in the opposite state before loading: marked modified and with its
    // settings reset. The clean flag and the temperature of 30 can then only be the work of the
    // load.
    document()->clear(true);
    ASSERT_TRUE(document()->Load(file));
    EXPECT_FALSE(document()->fileModified());
    EXPECT_DOUBLE_EQ(document()->projectSettings()->temperature(), 30.0);
}

TEST_F(ProjectFixture, ClearResetsNameAndSettingsButNotTheNodes)
{
    root()->AddChild(MakeQuad("Stage"));
    ASSERT_TRUE(document()->Save(path("a.at")));
    document()->projectSettings()->setVenue("Hall");
    SignalLog events(document());

    document()->clear(true);
    EXPECT_TRUE(document()->fileName().isEmpty());
    EXPECT_TRUE(document()->fileModified());
    // isNull is stricter than isEmpty: it holds for a string that was never given a value and
    // would fail for an empty but assigned one.
    EXPECT_TRUE(document()->projectSettings()->venue().isNull());
    EXPECT_EQ(root()->children().size(), 1u);
    // Was modified, became clean, then modified again.
    EXPECT_EQ(events.take(), (Names{"name", "modified", "modified"}));

    document()->clear(false);
    EXPECT_FALSE(document()->fileModified());
    // No "name" event this time, as the name was already empty; only the flag turns.
    EXPECT_EQ(events.take(), (Names{"modified"}));
    EXPECT_EQ(root()->children().size(), 1u);

    // markDirty tells nobody; a following setFileModified(true) has nothing to change.
    document()->markDirty();
    EXPECT_TRUE(document()->fileModified());
    document()->setFileModified(true);
    EXPECT_TRUE(events.take().empty());
    // Shows that the silent mark did set the flag: turning it off is a real change and is
    // reported.
    document()->setFileModified(false);
    EXPECT_EQ(events.take(), (Names{"modified"}));
}

TEST_F(ProjectFixture, TheEaseExportWritesOneFilePerArrayDirectlyUnderTheRoot)
{
    REQUIRE_SAMPLE_CATALOGUE();
    const QString out = path("export");
    ASSERT_TRUE(QDir().mkpath(out));
    // With no array under the root the export reports failure, both for an empty venue and for one
    // with just a surface, and in the second case leaves the folder empty.
    EXPECT_FALSE(document()->ExportEaseData(out, "Show"));

    root()->AddChild(MakeQuad("Floor"));
    EXPECT_FALSE(document()->ExportEaseData(out, "Show"));
    EXPECT_TRUE(QDir(out).isEmpty());

    root()->AddChild(MakeArray("Left"));
    auto nested = MakeArray("Nested");
    // Hung under the floor, so it is an array in the venue but not a direct child of the root, and
    // no file is expected for it.
    root()->children().front()->AddChild(nested);
    root()->AddChild(MakeArray("Right"));
    // Gives a clean, unnamed document that keeps its nodes, so the checks after the export can
    // show that exporting changes neither the flag nor the name.
    document()->clear(false);
    // The extra "/./" must not alter where the files land. Their names join the given prefix and
    // the array's name, as in Show-Left.xglc.
    EXPECT_TRUE(document()->ExportEaseData(out + "/./", "Show"));
    EXPECT_EQ(QDir(out).entryList(QDir::Files), (QStringList{"Show-Left.xglc", "Show-Right.xglc"}));
    EXPECT_FALSE(document()->fileModified());
    EXPECT_TRUE(document()->fileName().isEmpty());

    // Every array is attempted; one failure fails the export.
    ASSERT_TRUE(QFile::remove(out + "/Show-Left.xglc"));
    // Both earlier results are removed, so finding Show-Right.xglc at the end proves that the
    // failing export went on past the first array.
    ASSERT_TRUE(QFile::remove(out + "/Show-Right.xglc"));
    ASSERT_TRUE(QDir(out).mkdir("Show-Left.xglc")); // a folder in the way of the first file
    EXPECT_FALSE(document()->ExportEaseData(out, "Show"));
    // QDir::Files leaves out the blocking folder, although its name looks like an export file.
    EXPECT_EQ(QDir(out).entryList(QDir::Files), QStringList{"Show-Right.xglc"});
}
