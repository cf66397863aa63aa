#pragma once

// Shared pieces of the editor tests: a listener that records every report, and a
// shown, active window that hosts an editor so that keyboard focus really moves.

#include "src/views/GridControl/IBindablePropertyEventListener.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

namespace orvale::test {

struct Report
{
    BoundPropertyEvent event;
    QString name;
    QVariant value;
};

class EventRecorder : public IBindablePropertyEventListener
{
public:
    void onBoundPropertyChanged(BoundPropertyEvent event, const QString& name, const QVariant& value) override
    {
        reports.push_back({event, name, value});
    }

    // The kinds of the reports, in order.
    std::vector<BoundPropertyEvent> kinds() const
    {
        std::vector<BoundPropertyEvent> result;
        for (const auto& r : reports)
            result.push_back(r.event);
        return result;
    }

    std::vector<Report> reports;
};

// A window holding the editor and a plain line edit that can take the focus away.
class Host
{
public:
    explicit Host(QWidget* editor)
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(editor);
        other = new QLineEdit(&window);
        layout->addWidget(other);
        window.resize(300, 200);
        // Activation gives the focus child the focus; tests start away from the editor.
        other->setFocus();
        window.show();
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Runs the posted zero-delay single shots.
    static void settle()
    {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }

    QWidget window;
    QLineEdit* other = nullptr;
};

} // namespace orvale::test
