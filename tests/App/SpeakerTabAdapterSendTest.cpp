// The speakers tab's send slot under the program's application object: the beam
// document goes to a listener standing in for the DSP software, and only in debug mode
// is it also saved as "beamInfo.xml" in the application data folder, with one line end,
// making that folder when it is missing.
#include "data/Nodes/ArrayNodesTestSupport.h"
#include "support/ProjectFixture.h"

#include "src/data/App/OrvaleApp.h"
#include "src/data/Settings/AppSettings.h"
#include "src/export/BeamXmlGenerator.h"
#include "src/views/Adapters/SpeakerTabAdapter.h"
#include "src/views/Render/VenueView3D.h"
#include "src/views/Tabs/BaseComponents/EntitySelectionControl.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace orvale;

namespace {

// Upper limit in milliseconds for each wait; a wait ends as soon as its condition is met.
constexpr int kWaitMs = 20000;

// Runs the adapter against a local TCP server. The bytes of its connections gather in m_received,
// and m_closed turns true once the sender has finished, so a test can compare the whole transfer.
class SpeakerTabAdapterSendTest : public project_test::ProjectFixture
{
protected:
    void SetUp() override
    {
        project_test::ProjectFixture::SetUp();
        ASSERT_TRUE(nodes_test::LoadSampleCatalogue());
        ASSERT_NE(OrvaleApp::Get(), nullptr);
        // Port 0 lets the system choose a free port, which is read back below for the settings.
        ASSERT_TRUE(m_server.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, &m_server,
                                 [this, socket] { m_received += socket->readAll(); });
                QObject::connect(socket, &QTcpSocket::readChannelFinished, &m_server, [this, socket] {
                    // Bytes still buffered at the close are taken before the flag is set, so
                    // whoever sees m_closed has the complete document.
                    m_received += socket->readAll();
                    m_closed = true;
                });
            }
        });
        AppSettings::Instance()->SetDspPort(m_server.serverPort());

        // The list, the views and the adapter are created with this page as parent, so m_adapter
        // is a plain pointer that must not be used after the page is reset.
        m_page = std::make_unique<QWidget>();
        auto* list = new EntitySelectionControl(TabUtil::SpeakerTab, "SpeakerTab", m_page.get());
        auto* plan = new view::VenueView3D(m_page.get());
        auto* side = new view::VenueView3D(m_page.get());
        m_adapter = new SpeakerTabAdapter(list, m_page.get());
        m_adapter->AddPlanView(plan);
        m_adapter->AddSideView(side);
        m_adapter->Clean(true);
    }

    void TearDown() override
    {
        // The flag lives on the shared application object and would otherwise carry over into
        // later tests.
        OrvaleApp::Get()->debugMode = false;
        m_page.reset();
        project_test::ProjectFixture::TearDown();
    }

    // Sends the one array and waits for the listener to see the close.
    QString Send()
    {
        auto array = nodes_test::NewArray("Main & Fill", 2);
        m_adapter->AddNode(array, false, true, true, ModelAdapter::GroupPos::Single);
        QString document;
        BeamXmlGenerator::writeBeamDocument(document, array);
        // The spy has to exist before the click, or a completion signalled early would be missed.
        QSignalSpy spy(m_adapter, &SpeakerTabAdapter::vtxTransferCompleted);
        m_received.clear();
        m_closed = false;
        m_adapter->handleSendToVTXClicked();
        EXPECT_TRUE(spy.wait(kWaitMs));
        // The adapter's completion and the listener's view of the close are separate events, so
        // both are awaited before the bytes are compared.
        EXPECT_TRUE(QTest::qWaitFor([this] { return m_closed; }, kWaitMs));
        EXPECT_EQ(m_received, document.toUtf8());
        // Taking the array out again lets a test call Send() twice with just one array in the
        // scene each time.
        m_adapter->RemoveNodeFromScene(array, false, true, true, ModelAdapter::GroupPos::Single);
        return document;
    }

    QString CopyPath() const { return QDir(folder()).filePath(QStringLiteral("beamInfo.xml")); }

    QTcpServer m_server;
    QByteArray m_received;
    bool m_closed = false;
    std::unique_ptr<QWidget> m_page;
    SpeakerTabAdapter* m_adapter = nullptr;
};

TEST_F(SpeakerTabAdapterSendTest, DebugModeAlsoSavesTheSentDocumentWithOneLineEnd)
{
    OrvaleApp::Get()->debugMode = false;
    Send();
    EXPECT_FALSE(QFile::exists(CopyPath()));

    // A longer file from before is replaced, not overwritten in part.
    {
        // The inner scope closes the file, and so flushes it, before the next send writes to the
        // same path.
        QFile old(CopyPath());
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(100000, 'x'));
    }
    OrvaleApp::Get()->debugMode = true;
    const QString document = Send();
    QFile copy(CopyPath());
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    // The copy ends in a line feed that the bytes sent do not have; any leftover "x" from the old
    // file would also fail this comparison.
    EXPECT_EQ(copy.readAll(), document.toUtf8() + "\n");
}

TEST_F(SpeakerTabAdapterSendTest, TheDebugCopyMakesTheApplicationDataFolderWhenThereIsNone)
{
    // The folder is removed only after SetUp, so the copy can be opened below only if the send has
    // made the folder again.
    ASSERT_TRUE(QDir(folder()).removeRecursively());
    OrvaleApp::Get()->debugMode = true;
    const QString document = Send();
    QFile copy(CopyPath());
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), document.toUtf8() + "\n");
}

} // namespace
