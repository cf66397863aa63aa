#include "src/data/File/HierarchicalFile.h"
#include "support/LogCapture.h"
#include "support/ReadOnlyFolder.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

using namespace orvale;
using orvale::test::LogCapture;

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A chain of `levels` elements, each the only child of the one before.
QByteArray nested(int levels)
{
    return QByteArray("<a>").repeated(levels) + QByteArray("</a>").repeated(levels);
}

std::shared_ptr<HierarchicalFile> versionedDocument()
{
    auto file = std::make_shared<HierarchicalFile>();
    auto root = file->CreateChildElement("Settings");
    EXPECT_TRUE(root);
    root->AddAttribute("Version", "1");
    root->CreateChildElement("LogFilesToKeep")->SetValue("4");
    return file;
}

} // namespace

TEST(HierarchicalFileTest, StoreWritesIndentedUtf8WithoutDeclaration)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.path() + "/out.xml";
    auto file = versionedDocument();
    file->GetTopLevelElement()->CreateChildElement("Units")->CreateChildElement("Name")->SetValue(
        QString::fromUtf8("Gr\xC3\xB6\xC3\x9F" "e & <m\xC2\xB2>"));
    ASSERT_TRUE(file->Store(path));

    const QByteArray expected = "<Settings Version=\"1\">\n"
                                "    <LogFilesToKeep>4</LogFilesToKeep>\n"
                                "    <Units>\n"
                                "        <Name>Gr\xC3\xB6\xC3\x9F" "e &amp; &lt;m\xC2\xB2></Name>\n"
                                "    </Units>\n"
                                "</Settings>\n";
    EXPECT_EQ(readAll(path), expected);
    EXPECT_EQ(file->ToString().toUtf8(), expected);

    // Read back: the text survives the round trip.
    auto loaded = HierarchicalFile::CreateFromFile(path);
    ASSERT_TRUE(loaded);
    auto root = loaded->GetTopLevelElement();
    EXPECT_EQ(root->GetName(), "Settings");
    EXPECT_EQ(root->GetAttribute("Version"), "1");
    EXPECT_EQ(root->GetFirstChild("Units")->GetFirstChild("Name")->GetValue(),
              QString::fromUtf8("Gr\xC3\xB6\xC3\x9F" "e & <m\xC2\xB2>"));
}

TEST(HierarchicalFileTest, StoreReplacesAnExistingFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.path() + "/out.xml";
    writeAll(path, QByteArray(5000, 'x'));
    ASSERT_TRUE(versionedDocument()->Store(path));
    EXPECT_TRUE(readAll(path).startsWith("<Settings Version=\"1\">\n"));
    EXPECT_FALSE(readAll(path).contains('x'));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1); // no temporary left behind
}

TEST(HierarchicalFileTest, FailedStoreLeavesOldFileIntact)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.path() + "/Settings.xml";
    const QByteArray old = "<Settings Version=\"1\"/>\n";
    writeAll(path, old);

    LogCapture capture;
    {
        test::ReadOnlyFolder readOnly(dir.path());
        if (!readOnly.isReadOnly())
            GTEST_SKIP() << "cannot make a folder read-only here";
        EXPECT_FALSE(versionedDocument()->Store(path));
    }
    EXPECT_EQ(readAll(path), old);
    EXPECT_TRUE(capture.contains("(E): Unable to open " + path.toStdString() + " for writing"));
}

TEST(HierarchicalFileTest, StoreIntoMissingFolderOrOntoFolderFails)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    LogCapture capture;
    EXPECT_FALSE(versionedDocument()->Store(dir.path() + "/missing/out.xml"));
    EXPECT_TRUE(capture.contains("Unable to open " + dir.path().toStdString() + "/missing/out.xml for writing"));

    ASSERT_TRUE(QDir(dir.path()).mkdir("taken"));
    writeAll(dir.path() + "/taken/keep.txt", "keep");
    EXPECT_FALSE(versionedDocument()->Store(dir.path() + "/taken"));
    EXPECT_EQ(readAll(dir.path() + "/taken/keep.txt"), "keep");
}

TEST(HierarchicalFileTest, LoadFailuresAreLoggedAndGiveNull)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    LogCapture capture;

    const QString missing = dir.path() + "/none.xml";
    EXPECT_EQ(HierarchicalFile::CreateFromFile(missing), nullptr);
    EXPECT_TRUE(capture.contains("(E): Unable to open " + missing.toStdString() + " for reading"));

    const QString empty = dir.path() + "/empty.xml";
    writeAll(empty, "");
    EXPECT_EQ(HierarchicalFile::CreateFromFile(empty), nullptr);
    EXPECT_TRUE(capture.contains("(E): Unable to parse " + empty.toStdString() + " - "));

    const QString broken = dir.path() + "/broken.xml";
    writeAll(broken, "<Settings>\n  <UI>\n</Settings>\n");
    EXPECT_EQ(HierarchicalFile::CreateFromFile(broken), nullptr);
    const auto lines = capture.lines();
    ASSERT_FALSE(lines.empty());
    const std::string& last = lines.back();
    EXPECT_NE(last.find("Unable to parse " + broken.toStdString() + " - "), std::string::npos) << last;
    EXPECT_NE(last.find(" - line 3, col "), std::string::npos) << last;

    capture.clear();
    EXPECT_EQ(HierarchicalFile::CreateFromString("<a><b></a>"), nullptr);
    const auto parseLines = capture.lines();
    ASSERT_EQ(parseLines.size(), 1u);
    EXPECT_NE(parseLines[0].find("(E): Unable to parse XML - "), std::string::npos) << parseLines[0];
    EXPECT_NE(parseLines[0].find(" - line 1, col "), std::string::npos) << parseLines[0];
}

TEST(HierarchicalFileTest, EmptyDocumentHasNamelessRoot)
{
    HierarchicalFile file;
    auto root = file.GetTopLevelElement();
    ASSERT_TRUE(root);
    EXPECT_EQ(root->GetName(), "");
    EXPECT_TRUE(root->GetChildren().empty());
    EXPECT_EQ(root->GetFirstChild("x"), nullptr);
    EXPECT_EQ(root->CreateChildElement("x"), nullptr);
}

TEST(HierarchicalFileTest, ChildrenSkipTextAndComments)
{
    auto file = HierarchicalFile::CreateFromString("<r>text<!-- note --><a>1</a>more<b/><a>2</a></r>");
    ASSERT_TRUE(file);
    auto root = file->GetTopLevelElement();
    const auto children = root->GetChildren();
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(children[0]->GetName(), "a");
    EXPECT_EQ(children[1]->GetName(), "b");
    EXPECT_EQ(children[2]->GetName(), "a");
    EXPECT_EQ(root->GetFirstChild("a")->GetValue(), "1");
    EXPECT_EQ(root->GetFirstChild("A"), nullptr);
    EXPECT_EQ(root->GetValue(), "text1more2"); // all character data, comments excluded
    EXPECT_EQ(root->GetAttribute("missing"), "");
}

TEST(HierarchicalFileTest, SetValueReplacesTextButNeverChildElements)
{
    HierarchicalFile file;
    auto root = file.CreateChildElement("r");
    auto key = root->CreateChildElement("k");
    key->SetValue("first");
    key->SetValue("second");
    EXPECT_EQ(key->GetValue(), "second");

    auto holder = root->CreateChildElement("h");
    holder->CreateChildElement("inner")->SetValue("x");
    holder->SetValue("ignored");
    EXPECT_EQ(holder->GetValue(), "x");
    EXPECT_EQ(holder->GetChildren().size(), 1u);
    EXPECT_EQ(file.ToString(), "<r>\n    <k>second</k>\n    <h>\n        <inner>x</inner>\n    </h>\n</r>\n");
}

TEST(HierarchicalFileTest, ElementsOutliveFileAndMoveBetweenParents)
{
    std::shared_ptr<HierarchicalFileElement> root;
    {
        HierarchicalFile file;
        root = file.CreateChildElement("r");
        auto a = root->CreateChildElement("a");
        auto b = root->CreateChildElement("b");
        a->AddChild(*b); // b moves below a
        b->SetName("c");
        a->AddAttribute("n", "1");
        a->AddAttribute("n", "2");
    }
    const auto children = root->GetChildren();
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(children[0]->GetAttribute("n"), "2");
    ASSERT_EQ(children[0]->GetChildren().size(), 1u);
    EXPECT_EQ(children[0]->GetChildren()[0]->GetName(), "c");
}

TEST(HierarchicalFileTest, InvalidNamesAreRefused)
{
    HierarchicalFile file;
    EXPECT_EQ(file.CreateChildElement("1bad"), nullptr);
    EXPECT_EQ(file.CreateChildElement(""), nullptr);
    auto root = file.CreateChildElement("Settings");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->CreateChildElement("has space"), nullptr);
    EXPECT_EQ(root->CreateChildElement(""), nullptr);
    EXPECT_TRUE(root->CreateChildElement("orvale__MainWindow"));
    EXPECT_TRUE(root->GetChildren().size() == 1u);
    // The file stays readable.
    EXPECT_TRUE(HierarchicalFile::CreateFromString(file.ToString()));
}

// A file nested deeper than the wrapper allows is refused before any DOM is built,
// with the position of the first element too deep, whether it comes from a file or a
// string; 50,000 levels would overflow the stack of a recursive parser.
TEST(HierarchicalFileTest, RefusesNestingDeeperThanTheLimitBeforeParsing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case { int levels; bool loads; };
    const Case cases[] = {
        {HierarchicalFile::kMaxDepth, true},
        {HierarchicalFile::kMaxDepth + 1, false},
        {50000, false}, // about 350 KB; overflows the stack of a recursive parser
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.levels);
        const QByteArray xml = nested(c.levels);
        const QString file = dir.path() + "/deep.xml";
        writeAll(file, xml);
        LogCapture capture;
        EXPECT_EQ(HierarchicalFile::CreateFromFile(file) != nullptr, c.loads);
        EXPECT_EQ(HierarchicalFile::CreateFromString(QString::fromLatin1(xml)) != nullptr, c.loads);
        if (!c.loads)
        {
            // The reader stops right after the first start tag too deep: 3 x 501 characters in.
            const std::string where = " - elements nested deeper than 500 levels - line 1, col 1503";
            EXPECT_TRUE(capture.contains("(E): Unable to parse " + file.toStdString() + where));
            EXPECT_TRUE(capture.contains("(E): Unable to parse XML" + where));
        }
    }
}

// The reader compares each attribute's name with every one before it: a tag of more
// attributes than the bound is refused before it reaches the reader, at its '<'.
// Quoted words in a comment or in character data are no attributes.
TEST(HierarchicalFileTest, RefusesAnElementOfMoreAttributesThanTheLimit)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.path() + "/attributes.xml";
    const auto attributes = [](int count) {
        QByteArray text;
        for (int i = 0; i < count; ++i)
            text += " a" + QByteArray::number(i) + "='" + QByteArray::number(i) + "'";
        return text;
    };
    const int max = HierarchicalFile::kMaxAttributes;
    struct Case
    {
        const char* name;
        QByteArray element;
        bool loads;
    };
    const Case cases[] = {
        {"as many as allowed", "<e" + attributes(max) + "/>", true},
        {"one more", "<e" + attributes(max + 1) + "/>", false},
        {"quoted words in a comment and in character data",
         "<!--" + attributes(2 * max) + " --><e><![CDATA[" + attributes(2 * max) + "]]></e>", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const QByteArray xml = "<R>\n    " + c.element + "\n</R>\n";
        writeAll(file, xml);
        LogCapture capture;
        const auto fromFile = HierarchicalFile::CreateFromFile(file);
        const auto fromString = HierarchicalFile::CreateFromString(QString::fromLatin1(xml));
        ASSERT_EQ(fromFile != nullptr, c.loads);
        EXPECT_EQ(fromString != nullptr, c.loads);
        if (c.loads)
        {
            const auto element = fromFile->GetTopLevelElement()->GetFirstChild("e");
            ASSERT_TRUE(element);
            EXPECT_EQ(element->GetAttribute("a99"), c.element.startsWith("<e ") ? "99" : "");
            continue;
        }
        const std::string why = " - an element with more than 100 attributes - line 2, col 5";
        EXPECT_TRUE(capture.contains("(E): Unable to parse " + file.toStdString() + why));
        EXPECT_TRUE(capture.contains("(E): Unable to parse XML" + why));
    }
}

// The depth counts the deepest branch wherever it lies: after shallow siblings, text
// and comments, and after a deep branch that has already closed.
TEST(HierarchicalFileTest, CountsTheDeepestBranchAmongSiblings)
{
    const int max = HierarchicalFile::kMaxDepth;
    struct Case { QByteArray body; bool loads; };
    // Each text is <r> plus the body: the levels are 1 + the deepest chain.
    const Case cases[] = {
        {"<x>text</x><!-- c -->" + nested(max - 1), true},
        {"<x>text</x><!-- c -->" + nested(max), false},
        {nested(max - 1) + "text" + nested(3), true},
        {nested(3) + nested(max - 1) + "<y/>", true},
        {nested(max - 1) + nested(max), false},
        {"<x><y>t</y></x>" + nested(max) + "<y/>", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.body.left(40).toStdString());
        const QByteArray xml = "<r>" + c.body + "</r>";
        LogCapture capture;
        EXPECT_EQ(HierarchicalFile::CreateFromString(QString::fromLatin1(xml)) != nullptr, c.loads);
        EXPECT_EQ(capture.contains("nested deeper than"), !c.loads);
    }
}

namespace {

// What Qt's own DOM builder makes of the text, as indented text; empty when it
// refuses the text.
template <typename Input>
QString builtByQt(const Input& xml)
{
    QDomDocument document;
    QXmlStreamReader reader(xml);
    return document.setContent(&reader, false) ? document.toString(4) : QString();
}

// The first error a plain stream reader finds in the bytes, as the log shows it.
std::string readerError(const QByteArray& xml)
{
    QXmlStreamReader reader(xml);
    while (!reader.atEnd())
        reader.readNext();
    return QStringLiteral("%1 - line %2, col %3")
        .arg(reader.errorString())
        .arg(reader.lineNumber())
        .arg(reader.columnNumber())
        .toStdString();
}

} // namespace

// Files are read in one pass, without the blanks that stand alone between markup;
// the document must be the one Qt's own builder makes of the file as it is, for
// files as this class writes them and for everything else XML allows.
TEST(HierarchicalFileTest, ReadsEveryFileAsQtsOwnBuilderDoes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray cases[] = {
        // As written here: indented by 4 blanks per level.
        "<Project Version=\"1\">\n    <Venue>\n        <Node>\n            <Name>Venue root</Name>\n"
        "        </Node>\n    </Venue>\n</Project>\n",
        // Blanks that are part of text.
        "<r>\n    <a>  lead and trail  </a>\n    <b>\t</b>\n    <c> x <d/> </c>\n    y\n</r>",
        // Blanks and '>' inside markup: attribute values, comments, CDATA, instructions.
        "<r a='x>  y' b=\"  \" c='\">'>\n  <!-- a >  < b -->\n  <![CDATA[ >  < ]]>\n  <![CDATA[   ]]>\n"
        "  <?pi  > data  ?>\n  <e>1 &gt;  <f/>  2</e>\n</r>",
        // Text blank only by Unicode's measure or through references.
        "<r>\n  &#160;\n  <a>&#32;&#32;</a>\n  <b> &#xA; </b>\n  <c>\xC2\xA0</c>\n  <![CDATA[]]>\n"
        "  <![CDATA[\xC2\xA0]]><d><![CDATA[ x ]]></d>\n</r>",
        // A declaration, and markup before and after the root.
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<!-- c -->\n<?pi d?>\n<r/>\n<!-- after -->\n",
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<r>\n    <a>Gr\xF6\xDF" "e</a>\n</r>\n",
        // A byte-order mark, line ends of two bytes, tabs, blanks before the root.
        "\xEF\xBB\xBF<r>\r\n    <a>1</a>\r\n</r>\r\n",
        "  \n<r>\n\t<a/>\n\t\t<b x=\"1\"   y='2'\n\t/>\n</r>\n",
        // Name spaces, kept as plain prefixed names.
        "<r xmlns=\"urn:a\" xmlns:p=\"urn:p\" p:x=\"1\">\n  <p:e p:y=\"2\">t</p:e>\n</r>",
        // A document type with an entity of its own.
        "<!DOCTYPE r [\n  <!ENTITY e \"ent  ity\">\n]>\n<r>\n  <a>&e;</a>\n</r>",
        // UTF-16 with its byte-order mark.
        QByteArray("\xFF\xFE<\0r\0>\0\n\0 \0 \0<\0a\0/\0>\0\n\0<\0/\0r\0>\0", 32),
    };
    for (const QByteArray& xml : cases)
    {
        SCOPED_TRACE(xml.left(60).toStdString());
        const QString expected = builtByQt(xml);
        ASSERT_FALSE(expected.isEmpty());
        const QString path = dir.path() + "/case.xml";
        writeAll(path, xml);
        const auto file = HierarchicalFile::CreateFromFile(path);
        ASSERT_TRUE(file);
        EXPECT_EQ(file->ToString(), expected);

        const QString text = xml.startsWith("\xFF\xFE") ? QString() : QString::fromUtf8(xml);
        if (text.isEmpty() || xml.contains("ISO-8859-1"))
            continue;
        const auto fromText = HierarchicalFile::CreateFromString(text);
        ASSERT_TRUE(fromText);
        EXPECT_EQ(fromText->ToString(), builtByQt(text));
    }
}

// A refused file is reported with the reader's message and the position in the file
// as it is, blanks and all.
TEST(HierarchicalFileTest, ReportsErrorsAtTheirPlaceInTheIndentedFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray cases[] = {
        "<r>\n    <a>\n        <b>\n    </a>\n</r>\n",
        "<r>\n    <a x=1/>\n</r>\n",
        "<r>\n    <a/>\n    <!-- \n</r>\n",
        "<r>\n    <a>&undefined;</a>\n</r>\n",
        "<r>\n    <a/>\n</r>\n    <r/>\n",
        "<r>\n    <a/>\n",
    };
    for (const QByteArray& xml : cases)
    {
        SCOPED_TRACE(xml.toStdString());
        const QString path = dir.path() + "/broken.xml";
        writeAll(path, xml);
        LogCapture capture;
        EXPECT_EQ(HierarchicalFile::CreateFromFile(path), nullptr);
        EXPECT_TRUE(capture.contains("(E): Unable to parse " + path.toStdString() + " - " + readerError(xml)));
    }

    // Too deep: one element a line, each indented by 4 blanks a level. The 501st
    // start tag ends 4 x 500 + 3 characters into line 501.
    QByteArray deep;
    for (int level = 0; level <= HierarchicalFile::kMaxDepth; ++level)
        deep += QByteArray(4 * level, ' ') + "<a>\n";
    const QString path = dir.path() + "/deep.xml";
    writeAll(path, deep);
    LogCapture capture;
    EXPECT_EQ(HierarchicalFile::CreateFromFile(path), nullptr);
    EXPECT_TRUE(capture.contains("(E): Unable to parse " + path.toStdString()
                                 + " - elements nested deeper than 500 levels - line 501, col 2003"));
}
