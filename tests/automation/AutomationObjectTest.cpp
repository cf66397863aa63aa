// The automation object as the GUI-test tool meets it: its name, its method table with
// parameter names and defaults, the error replies, the undo-stack methods and the test
// command on the application's real command processor and undo stack.
#include "automation/AutomationTestSupport.h"

#include "src/automation/TestCommand.h"
#include "src/data/Commands/CommandProcessor.h"
#include "support/LogCapture.h"

#include <QJsonParseError>
#include <QMetaMethod>
#include <QSettings>
#include <QStandardPaths>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace orvale::automation_test {
namespace {

QUndoStack* Stack()
{
    return CommandProcessor::Instance()->GetUndoStack();
}

struct MethodRow
{
    const char* name;
    std::vector<const char*> parameters;
    const char* result;
};

// The external interface: every method, its parameter names (all QString) and its result.
const std::vector<MethodRow> kMethodTable = {
    {"getAppDataLocation", {}, "QString"},
    {"clearRecentProjectFiles", {}, "void"},
    {"canUndo", {}, "bool"},
    {"canRedo", {}, "bool"},
    {"undo", {}, "bool"},
    {"redo", {}, "bool"},
    {"getUndoStackSize", {}, "int"},
    {"clearUndoStack", {}, "bool"},
    {"worldToRealCordinates", {"view3dObjectName", "jsonVectorStr"}, "QString"},
    {"realToWorldCordinates", {"view3dObjectName", "jsonPosStr"}, "QString"},
    {"getCameraPos", {"view3dObjectName"}, "QString"},
    {"setCameraPos", {"view3dObjectName", "jsonVectorStr"}, "QString"},
    {"getView3dObj", {"view3dObjectName"}, "QString"},
    {"getSplMap", {}, "QString"},
    {"rectFor3DView", {"view3dObjectName"}, "QString"},
    {"startTest", {"testName"}, "void"},
    {"finishTest", {"result"}, "void"},
    {"addTestHtmlComment", {"html"}, "void"},
    {"clearTestHtmlComment", {}, "void"},
    {"getTestMsg", {}, "QString"},
    {"test", {"msg"}, "bool"},
};

std::string Signature(const MethodRow& row, std::size_t arguments)
{
    std::string signature = std::string(row.name) + "(";
    for (std::size_t i = 0; i < arguments; ++i)
        signature += i == 0 ? "QString" : ",QString";
    return signature + ")";
}

using AutomationObjectTest = AutomationFixture;

TEST_F(AutomationObjectTest, OffersExactlyTheMethodTableWithEveryTrailingArgumentOptional)
{
    EXPECT_EQ(processor->objectName(), QStringLiteral("SquishCommandProcessor"));
    EXPECT_EQ(window->findChild<QObject*>(QStringLiteral("SquishCommandProcessor")), processor);

    const QMetaObject* meta = processor->metaObject();
    // Invokable methods only: no signals, slots or properties of its own.
    EXPECT_EQ(meta->propertyCount(), meta->propertyOffset());
    int expectedEntries = 0;
    for (const MethodRow& row : kMethodTable) {
        SCOPED_TRACE(row.name);
        // One entry per number of leading arguments given.
        for (std::size_t given = 0; given <= row.parameters.size(); ++given) {
            const std::string signature = Signature(row, given);
            const int index = meta->indexOfMethod(signature.c_str());
            ASSERT_GE(index, meta->methodOffset()) << signature;
            const QMetaMethod method = meta->method(index);
            EXPECT_EQ(method.methodType(), QMetaMethod::Method) << signature;
            EXPECT_EQ(method.access(), QMetaMethod::Public) << signature;
            EXPECT_STREQ(method.typeName(), row.result) << signature;
            ++expectedEntries;
            if (given == row.parameters.size()) {
                const QList<QByteArray> names = method.parameterNames();
                ASSERT_EQ(std::size_t(names.size()), row.parameters.size());
                for (std::size_t i = 0; i < row.parameters.size(); ++i)
                    EXPECT_EQ(names[int(i)], QByteArray(row.parameters[i]));
            }
        }
    }
    EXPECT_EQ(meta->methodCount() - meta->methodOffset(), expectedEntries);
}

TEST_F(AutomationObjectTest, LeftOutArgumentsTakeTheirDefaults)
{
    // Calls without trailing arguments against the same calls with the defaults spelt out.
    struct Row
    {
        const char* method;
        std::function<QString()> shortCall;
        std::function<QString()> fullCall;
    };
    const std::vector<Row> rows = {
        {"worldToRealCordinates", [this] { return Text("worldToRealCordinates", "openGLPlan"); },
         [this] { return Text("worldToRealCordinates", "openGLPlan", "{\"x\":0.0,\"y\":0.0,\"z\":0.0}"); }},
        {"realToWorldCordinates", [this] { return Text("realToWorldCordinates", "openGLSide"); },
         [this] { return Text("realToWorldCordinates", "openGLSide", "{\"x\":0.0,\"y\":0.0}"); }},
        {"getCameraPos", [this] { return Text("getCameraPos"); }, [this] { return Text("getCameraPos", ""); }},
        {"getView3dObj", [this] { return Text("getView3dObj"); }, [this] { return Text("getView3dObj", ""); }},
        {"rectFor3DView", [this] { return Text("rectFor3DView"); }, [this] { return Text("rectFor3DView", ""); }},
        {"setCameraPos", [this] { return Text("setCameraPos", "openGLPlanSpkr"); },
         [this] { return Text("setCameraPos", "openGLSideSpkr", "{\"x\":0.0,\"y\":0.0,\"z\":0.0}"); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.method);
        const QString shortReply = row.shortCall();
        EXPECT_FALSE(shortReply.isEmpty());
        if (std::string(row.method) == "setCameraPos") {
            // Moves the plan camera of the speaker tab to 0 across the view, like the
            // side camera of that tab with the explicit zero object.
            EXPECT_EQ(shortReply, QStringLiteral("{\"ppm\":50,\"x\":0,\"y\":0,\"z\":5000}"));
            EXPECT_EQ(row.fullCall(), QStringLiteral("{\"ppm\":20,\"x\":0,\"y\":-5000,\"z\":0}"));
            continue;
        }
        EXPECT_EQ(shortReply, row.fullCall());
    }
    // The view name defaults to the empty name, which no view carries.
    EXPECT_EQ(Text("getCameraPos"), NotFound(""));
    // The pixel of the world origin in the plan view is the widget's centre.
    EXPECT_EQ(Text("worldToRealCordinates", "openGLPlan"), QStringLiteral("{\"x\":400,\"y\":300}"));
    CallVoid(processor, "startTest");
    CallVoid(processor, "finishTest");
    CallVoid(processor, "addTestHtmlComment");
    CallVoid(processor, "clearTestHtmlComment");
    CallVoid(processor, "startTest", "a test");
}

TEST_F(AutomationObjectTest, ErrorRepliesNameTheViewOrTheBadArgument)
{
    // The parser's own message for a text that is not JSON.
    QJsonParseError parse;
    QJsonDocument::fromJson("not json", &parse);
    const QString parserText = parse.errorString();
    ASSERT_FALSE(parserText.isEmpty());

    struct Row
    {
        std::vector<QString> call; // method, then the arguments
        QString reply;
    };
    const QString vectorError = QStringLiteral("{\"error\":\"jsonVectorStr was not valid json: %1\"}").arg(parserText);
    const QString posError = QStringLiteral("{\"error\":\"jsonPosStr was not valid json: %1\"}").arg(parserText);
    const std::vector<Row> rows = {
        {{"getCameraPos", "openGLTop"}, NotFound("openGLTop")},
        {{"getView3dObj", "opengl plan"}, NotFound("opengl plan")},
        {{"rectFor3DView", "OpenGLPlan"}, NotFound("OpenGLPlan")},
        {{"setCameraPos", "nowhere", "{\"x\":1}"}, NotFound("nowhere")},
        {{"worldToRealCordinates", "nowhere", "{}"}, NotFound("nowhere")},
        {{"realToWorldCordinates", "", "{\"x\":1,\"y\":2}"}, NotFound("")},
        // A null name from the tool is the empty name, not "any view".
        {{"getCameraPos", QString()}, NotFound("")},
        {{"getView3dObj", QString()}, NotFound("")},
        {{"worldToRealCordinates", "openGLPlan", "not json"}, vectorError},
        {{"setCameraPos", "openGLSide", "not json"}, vectorError},
        {{"realToWorldCordinates", "openGLPlan", "not json"}, posError},
        // A bad argument is reported before a bad view name.
        {{"worldToRealCordinates", "nowhere", "not json"}, vectorError},
        {{"realToWorldCordinates", "nowhere", "not json"}, posError},
    };
    for (const Row& row : rows) {
        QString reply;
        const QByteArray method = row.call[0].toLatin1();
        if (row.call.size() == 2)
            reply = Text(method.constData(), row.call[1]);
        else
            reply = Text(method.constData(), row.call[1], row.call[2]);
        EXPECT_EQ(reply, row.reply) << method.constData();
    }
    // Other texts that are not an object or an array: the reply carries the parser's message.
    for (const char* bad : {"", "42", "\"text\"", "{\"x\":", "{x:1}"}) {
        const QJsonObject reply = Parse(Text("setCameraPos", "openGLPlan", bad));
        ASSERT_EQ(reply.size(), 1) << bad;
        const QString error = reply.value("error").toString();
        EXPECT_TRUE(error.startsWith("jsonVectorStr was not valid json: ")) << bad;
        EXPECT_GT(error.size(), int(strlen("jsonVectorStr was not valid json: "))) << bad;
    }
    // Nothing moved.
    EXPECT_EQ(Text("getCameraPos", "openGLPlan"), QStringLiteral("{\"ppm\":50,\"x\":0,\"y\":0,\"z\":5000}"));
    EXPECT_EQ(Text("getCameraPos", "openGLSide"), QStringLiteral("{\"ppm\":20,\"x\":0,\"y\":-5000,\"z\":0}"));
}

TEST_F(AutomationObjectTest, ViewsAreFoundOnlyUnderTheMainWindow)
{
    // A view in another top-level widget is not found; an unnamed view matches the empty name.
    QWidget other;
    auto* stray = new view::VenueView3D(&other);
    stray->setObjectName("openGLStray");
    EXPECT_EQ(Text("getCameraPos", "openGLStray"), NotFound("openGLStray"));
    auto* unnamed = new view::VenueView3D(window->centralWidget());
    unnamed->viewport().camera().setPosition(math::Vec3(7, 8, 9));
    EXPECT_EQ(Parse(Text("getCameraPos", "")).value("x").toDouble(), 7.0);
    EXPECT_EQ(Parse(Text("getCameraPos")).value("z").toDouble(), 9.0);

    // Without any main window no view is found, and the SPL map answers nothing.
    SquishCommandProcessor orphan;
    window.reset();
    EXPECT_EQ(Call<QString>(&orphan, "getCameraPos", "openGLPlan"), NotFound("openGLPlan"));
    EXPECT_EQ(Call<QString>(&orphan, "getSplMap"), QString());
}

TEST_F(AutomationObjectTest, TestCommandSetsTheMessageThroughTheUndoStack)
{
    // First run of a test command in this process.
    EXPECT_EQ(Text("getTestMsg"), QStringLiteral("orig"));
    EXPECT_FALSE(Call<bool>(processor, "undo"));
    EXPECT_FALSE(Call<bool>(processor, "redo"));
    EXPECT_FALSE(Call<bool>(processor, "clearUndoStack"));
    EXPECT_FALSE(Call<bool>(processor, "canUndo"));
    EXPECT_EQ(Call<int>(processor, "getUndoStackSize"), 0);

    EXPECT_TRUE(Call<bool>(processor, "test", "abc"));
    EXPECT_EQ(Text("getTestMsg"), QStringLiteral("abc"));
    EXPECT_EQ(Call<int>(processor, "getUndoStackSize"), 1);
    EXPECT_EQ(Stack()->text(0), QStringLiteral("test"));
    EXPECT_TRUE(Call<bool>(processor, "canUndo"));
    EXPECT_FALSE(Call<bool>(processor, "canRedo"));

    EXPECT_TRUE(Call<bool>(processor, "test", "second"));
    EXPECT_EQ(Call<int>(processor, "getUndoStackSize"), 2);
    EXPECT_TRUE(Call<bool>(processor, "undo"));
    EXPECT_EQ(Text("getTestMsg"), QStringLiteral("abc"));
    EXPECT_TRUE(Call<bool>(processor, "undo"));
    EXPECT_EQ(Text("getTestMsg"), QStringLiteral("orig"));
    EXPECT_FALSE(Call<bool>(processor, "undo"));
    // Undone commands still count.
    EXPECT_EQ(Call<int>(processor, "getUndoStackSize"), 2);
    EXPECT_TRUE(Call<bool>(processor, "canRedo"));
    EXPECT_TRUE(Call<bool>(processor, "redo"));
    EXPECT_EQ(Text("getTestMsg"), QStringLiteral("abc"));
    EXPECT_TRUE(Call<bool>(processor, "redo"));
    EXPECT_EQ(Text("getTestMsg"), QStringLiteral("second"));
    EXPECT_FALSE(Call<bool>(processor, "redo"));

    // No argument: the empty message.
    EXPECT_TRUE(Call<bool>(processor, "test"));
    EXPECT_EQ(Text("getTestMsg"), QString(""));
    EXPECT_EQ(Call<int>(processor, "getUndoStackSize"), 3);

    EXPECT_TRUE(Call<bool>(processor, "clearUndoStack"));
    EXPECT_EQ(Call<int>(processor, "getUndoStackSize"), 0);
    EXPECT_FALSE(Call<bool>(processor, "canUndo"));
    EXPECT_EQ(Text("getTestMsg"), QString(""));
}

TEST_F(AutomationObjectTest, AFailingTestCommandIsLoggedAndLeavesNothingBehind)
{
    ASSERT_TRUE(Call<bool>(processor, "test", "kept"));
    for (const char* die : {"die", "DIE", "dIe"}) {
        SCOPED_TRACE(die);
        test::LogCapture log;
        const int size = Call<int>(processor, "getUndoStackSize");
        EXPECT_FALSE(Call<bool>(processor, "test", die));
        EXPECT_EQ(Text("getTestMsg"), QStringLiteral("kept"));
        EXPECT_EQ(Call<int>(processor, "getUndoStackSize"), size);
        int failures = 0;
        for (const std::string& line : log.lines())
            if (line.find("Error: SquishCommandProcessor failed to execute command") != std::string::npos) {
                ++failures;
                EXPECT_NE(line.find("TestCommand"), std::string::npos) << line;
                EXPECT_NE(line.find("(E)"), std::string::npos) << line;
            }
        EXPECT_EQ(failures, 1);
    }
    // Words that only contain "die" are messages like any other.
    EXPECT_TRUE(Call<bool>(processor, "test", "died"));
    EXPECT_EQ(Text("getTestMsg"), QStringLiteral("died"));
}

TEST_F(AutomationObjectTest, ClearingTheUndoStackNeverMakesUnsavedChangesLookSaved)
{
    // Steps before the clear, and whether the project has unsaved changes after it.
    struct Row
    {
        const char* steps;
        std::vector<const char*> before; // "save" marks the stack saved; others are test messages
        bool modifiedAfter;
    };
    const std::vector<Row> rows = {
        {"one edit", {"a"}, true},
        {"edit, save", {"a", "save"}, false},
        {"edit, save, edit", {"a", "save", "b"}, true},
        {"edit, save, edit, undo", {"a", "save", "b", "undo"}, false},
        {"edit, save, undo", {"a", "save", "undo"}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.steps);
        project_test::ResetDocument();
        ASSERT_FALSE(document()->fileModified());
        for (const std::string step : row.before) {
            if (step == "save")
                Stack()->setClean(); // what a successful save does to the stack
            else if (step == "undo")
                ASSERT_TRUE(Call<bool>(processor, "undo"));
            else
                ASSERT_TRUE(Call<bool>(processor, "test", step.c_str()));
        }
        ASSERT_TRUE(Call<bool>(processor, "clearUndoStack"));
        EXPECT_EQ(document()->fileModified(), row.modifiedAfter);
        // Later edits and their undo never reach a state that counts as saved unless the
        // cleared state was the saved one.
        Call<bool>(processor, "test", "later");
        EXPECT_TRUE(document()->fileModified());
        Call<bool>(processor, "undo");
        EXPECT_EQ(document()->fileModified(), row.modifiedAfter);
    }
}

TEST_F(AutomationObjectTest, SettingsMethodsUseTheApplicationDataFolderAndTheRecentFileStore)
{
    EXPECT_EQ(Text("getAppDataLocation"), folder());
    EXPECT_EQ(Text("getAppDataLocation"), QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));

    QSettings(QStringLiteral("Orvale Audio"), QStringLiteral("Halvard"))
        .setValue(QStringLiteral("RecentFileList"), QStringList{path("a.at"), path("b.at")});
    ASSERT_EQ(StoredRecentFiles().size(), 2);
    CallVoid(processor, "clearRecentProjectFiles");
    // Stored empty: a later start finds no recent projects.
    EXPECT_TRUE(StoredRecentFiles().isEmpty());
    EXPECT_TRUE(QSettings(QStringLiteral("Orvale Audio"), QStringLiteral("Halvard"))
                    .contains(QStringLiteral("RecentFileList")));
    EXPECT_TRUE(ProjectDefinition::recentFileList().isEmpty());
}

} // namespace
} // namespace orvale::automation_test
