#pragma once

// A stand-in for the main window as the automation object sees it: a top-level
// QMainWindow holding the four named views (two per tab page, one level down), with the
// automation object as the window's child, the way the main window creates it. Methods
// are called by name through the meta-object system, as the GUI-test tool calls them.
// The views are not shown (no GL context offscreen): their viewports get the size a
// resize would give them, and the cameras look the way the editing tabs set them.

#include "src/automation/SquishCommandProcessor.h"
#include "src/views/Render/VenueView3D.h"
#include "support/ProjectFixture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMainWindow>
#include <QMetaObject>
#include <QMetaType>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace orvale::automation_test {

// Calls the method by name with string arguments and returns its result.
template <typename R, typename... Args>
R Call(QObject* target, const char* method, const Args&... args)
{
    R result{};
    const bool invoked =
        QMetaObject::invokeMethod(target, method, Qt::DirectConnection,
                                  QReturnArgument<R>(QMetaType::typeName(qMetaTypeId<R>()), result),
                                  QArgument<QString>("QString", QString(args))...);
    EXPECT_TRUE(invoked) << method;
    return result;
}

template <typename... Args>
void CallVoid(QObject* target, const char* method, const Args&... args)
{
    const bool invoked = QMetaObject::invokeMethod(target, method, Qt::DirectConnection,
                                                   QArgument<QString>("QString", QString(args))...);
    EXPECT_TRUE(invoked) << method;
}

inline QJsonObject Parse(const QString& reply)
{
    return QJsonDocument::fromJson(reply.toUtf8()).object();
}

inline QString NotFound(const QString& name)
{
    return QStringLiteral("{\"error\":\"could not find VenueView3D using object name: %1\"}").arg(name);
}

// Plan views look straight down (right +x, up +y); side views look along +y (right +x,
// up +z), as the editing tabs set them up.
inline void LookDown(view::VenueView3D& view)
{
    view.viewport().camera().lookAt(math::Vec3(0, 0, 5000), math::Vec3(), math::Vec3(0, 1, 0));
}

inline void LookAlongY(view::VenueView3D& view)
{
    view.viewport().camera().lookAt(math::Vec3(0, -5000, 0), math::Vec3(), math::Vec3(0, 0, 1));
}

class AutomationFixture : public project_test::ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        window = std::make_unique<QMainWindow>();
        auto* central = new QWidget(window.get());
        auto* layout = new QVBoxLayout(central);
        auto* venueTab = new QWidget(central);
        auto* speakerTab = new QWidget(central);
        layout->addWidget(venueTab);
        layout->addWidget(speakerTab);
        window->setCentralWidget(central);
        plan = MakeView(venueTab, "openGLPlan", 800, 600, 50.0);
        side = MakeView(venueTab, "openGLSide", 600, 400, 20.0);
        planSpkr = MakeView(speakerTab, "openGLPlanSpkr", 800, 600, 50.0);
        sideSpkr = MakeView(speakerTab, "openGLSideSpkr", 600, 400, 20.0);
        LookDown(*plan);
        LookAlongY(*side);
        LookDown(*planSpkr);
        LookAlongY(*sideSpkr);
        processor = new SquishCommandProcessor(window.get());
    }

    void TearDown() override
    {
        window.reset();
        ProjectFixture::TearDown();
    }

    static view::VenueView3D* MakeView(QWidget* parent, const char* name, int width, int height, double ppm)
    {
        auto* view = new view::VenueView3D(parent);
        view->setObjectName(QString::fromLatin1(name));
        view->viewport().setPixelsPerMeter(ppm);
        view->viewport().Resize(width, height);
        return view;
    }

    template <typename... Args>
    QString Text(const char* method, const Args&... args)
    {
        return Call<QString>(processor, method, args...);
    }

    std::unique_ptr<QMainWindow> window;
    view::VenueView3D* plan = nullptr;
    view::VenueView3D* side = nullptr;
    view::VenueView3D* planSpkr = nullptr;
    view::VenueView3D* sideSpkr = nullptr;
    SquishCommandProcessor* processor = nullptr;
};

} // namespace orvale::automation_test
